#pragma once

#include "app/channels/contracts/speech_recognition_failure.h"
#include "base/json_lines_journal.h"

#include <QCoro/QCoroTask>

#include <chrono>
#include <optional>

namespace kelmora {

class ExternalCapabilityFailure;
class QualityEventSink;

// One speech recognition failure, with the native attempt and the bound that expired when known.
struct SpeechRecognitionFailureDiagnostic {
    SpeechRecognitionFailure failure{};
    std::optional<qint64> attempt{};
    std::optional<std::chrono::microseconds> waited{};

    // The failure's code classified for the stage; the attempt only of a failed native attempt.
    static SpeechRecognitionFailureDiagnostic fromCapabilityFailure(const ExternalCapabilityFailure& failure,
                                                                    const QString& stage);

    // "domain", "code", "stage", "variant", then "reason", "waited_ms" and "attempt" only when known.
    json::Json toJson() const;
};

class SpeechRecognitionFailureDiagnosticStore {
public:
    virtual ~SpeechRecognitionFailureDiagnosticStore() = default;
    virtual QCoro::Task<void> save(SpeechRecognitionFailureDiagnostic diagnostic) = 0;
};

// "speech-recognition-failure-diagnostic.jsonl" in the folder, one record a line.
class FileSpeechRecognitionFailureDiagnosticStore final : public SpeechRecognitionFailureDiagnosticStore {
public:
    static inline const QString fileName = QStringLiteral("speech-recognition-failure-diagnostic.jsonl");

    explicit FileSpeechRecognitionFailureDiagnosticStore(QString folder);
    QCoro::Task<void> save(SpeechRecognitionFailureDiagnostic diagnostic) override;

private:
    JsonLinesJournal journal_;
};

// Saves through the store, then reports a quality event named by the failure's kind. A failed
// save reports nothing.
class ReportingSpeechRecognitionFailureDiagnosticStore final : public SpeechRecognitionFailureDiagnosticStore {
public:
    // Both must outlive this store.
    ReportingSpeechRecognitionFailureDiagnosticStore(SpeechRecognitionFailureDiagnosticStore& store,
                                                     QualityEventSink& qualityEvents);
    QCoro::Task<void> save(SpeechRecognitionFailureDiagnostic diagnostic) override;

private:
    SpeechRecognitionFailureDiagnosticStore* store_;
    QualityEventSink* qualityEvents_;
};

} // namespace kelmora
