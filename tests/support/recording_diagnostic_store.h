#pragma once

#include "app/conversation/diagnostics/speech_recognition_failure_diagnostic_store.h"
#include "base/file_error.h"

#include <QList>

namespace kelmora {

// Keeps every speech recognition failure diagnostic it is given, or fails every save.
class RecordingDiagnosticStore final : public SpeechRecognitionFailureDiagnosticStore {
public:
    QCoro::Task<void> save(SpeechRecognitionFailureDiagnostic diagnostic) override
    {
        if (failing)
            throw FileError({.code = QStringLiteral("file_write_failed"),
                             .path = QStringLiteral("diagnostic.jsonl"),
                             .osMessage = QStringLiteral("No space left on device")});
        saved.append(diagnostic);
        co_return;
    }

    QList<SpeechRecognitionFailureDiagnostic> saved;
    bool failing = false;
};

} // namespace kelmora
