/*
 * Builds the capability failures, whose message text and code both derive from one code string.
 */
#include "app/channels/contracts/external_capability_failure.h"

namespace kelmora {

// The base is initialised before the members, so the message has copied the code by the time it is
// moved.
ExternalCapabilityFailure::ExternalCapabilityFailure(QString code, std::optional<engine::ChannelError> cause)
    : Error(QStringLiteral("ExternalCapabilityFailure(") + code + u')')
    , code_(std::move(code))
    , cause_(std::move(cause))
{
}

SpeechRecognitionTimeout::SpeechRecognitionTimeout(const QString& reason, std::chrono::microseconds waited)
    : ExternalCapabilityFailure(codePrefix + reason)
    , waited_(waited)
{
}

// The cause is copied, not moved, because the same argument list also reads its code and the
// evaluation order is unspecified.
SpeechRecognitionAttemptFailure::SpeechRecognitionAttemptFailure(engine::ChannelError cause, qint64 attempt,
                                                                 QList<SpeechRecognitionAttemptRecord> retryAttempts)
    : ExternalCapabilityFailure(cause.code(), cause)
    , attempt_(attempt)
    , retryAttempts_(std::move(retryAttempts))
{
}

} // namespace kelmora
