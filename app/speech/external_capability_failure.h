#pragma once

#include "app/core/errors.h"
#include "app/speech/speech_recognition_attempt_record.h"
#include "engine/channel_errors.h"

#include <QList>
#include <chrono>
#include <optional>

namespace kelmora {

// A host capability failed. The code is the host's error code, or one the library makes
// itself (then there is no cause). Text form "ExternalCapabilityFailure(<code>)".
class ExternalCapabilityFailure : public Error {
public:
    explicit ExternalCapabilityFailure(QString code, std::optional<engine::ChannelError> cause = std::nullopt);

    const QString& code() const noexcept { return code_; }
    // The host's error, with its message and details.
    const std::optional<engine::ChannelError>& cause() const noexcept { return cause_; }
    bool hasCode(const QString& code) const { return code_ == code; }

private:
    QString code_;
    std::optional<engine::ChannelError> cause_;
};

// A bounded recognition step did not complete in time; the code is
// "speech_recognition_timeout." followed by the reason word.
class SpeechRecognitionTimeout : public ExternalCapabilityFailure {
public:
    SpeechRecognitionTimeout(const QString& reason, std::chrono::microseconds waited);

    static inline const QString codePrefix = QStringLiteral("speech_recognition_timeout.");

    std::chrono::microseconds waited() const noexcept { return waited_; }

private:
    std::chrono::microseconds waited_;
};

// A recognition stop failed on a native attempt, after the host replayed earlier ones.
class SpeechRecognitionAttemptFailure : public ExternalCapabilityFailure {
public:
    SpeechRecognitionAttemptFailure(engine::ChannelError cause, qint64 attempt,
        QList<SpeechRecognitionAttemptRecord> retryAttempts);

    qint64 attempt() const noexcept { return attempt_; }
    const QList<SpeechRecognitionAttemptRecord>& retryAttempts() const noexcept { return retryAttempts_; }

private:
    qint64 attempt_;
    QList<SpeechRecognitionAttemptRecord> retryAttempts_;
};

} // namespace kelmora
