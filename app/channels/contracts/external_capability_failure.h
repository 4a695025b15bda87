#pragma once

#include "app/channels/contracts/speech_recognition_attempt_record.h"
#include "base/errors.h"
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

// The codes the library makes itself, for failures with no host error behind them.
namespace LibraryFailureCode {
// The host's answer is not one of the four permission status names (no answer included).
inline const QString audioPermissionStatusMissing = QStringLiteral("audio_permission_status_missing");
// The host answered an authorisation request with no boolean.
inline const QString audioPermissionResultMissing = QStringLiteral("audio_permission_result_missing");
// The host answered a voice list load with no list.
inline const QString systemVoiceCatalogMissing = QStringLiteral("system_voice_catalog_missing");
// An entry of the voice list is not a valid voice, or an id repeats.
inline const QString systemVoiceCatalogInvalid = QStringLiteral("system_voice_catalog_invalid");
// A voice change event is not one of the two known triggers.
inline const QString systemVoiceCatalogInvalidChange = QStringLiteral("system_voice_catalog_invalid_change");
} // namespace LibraryFailureCode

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
