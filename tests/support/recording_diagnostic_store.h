#pragma once

#include "app/speech/input/speech_recognition_failure_diagnostic_store.h"
#include "base/file_error.h"
#include "base/shared_completion.h"

#include <QList>

#include <optional>

namespace kelmora::test {

// Keeps every record it is given; every save fails while `failing` and waits while `held` is set.
template<typename Store, typename Record>
class RecordingStore : public Store {
public:
    QCoro::Task<void> save(Record record) override
    {
        if (held) {
            const SharedCompletion<void> release = *held;
            co_await release;
        }
        if (failing)
            throw FileError({.code = QStringLiteral("file_write_failed"),
                             .path = QStringLiteral("diagnostic.jsonl"),
                             .osMessage = QStringLiteral("No space left on device")});
        saved.append(std::move(record));
    }

    bool failing = false;
    std::optional<SharedCompletion<void>> held;
    QList<Record> saved;
};

using RecordingDiagnosticStore
    = RecordingStore<SpeechRecognitionFailureDiagnosticStore, SpeechRecognitionFailureDiagnostic>;

} // namespace kelmora::test
