/*
 * Sorts recogniser failures by domain and code, and turns them into channel codes through the
 * shared native error helper.
 */
#include "host/speech_recognition/speech_recognition_retry_policy.h"

#include "host/microphone/native_error_code.h"

#include <algorithm>

namespace kelmora::host {

bool SpeechRecognitionRetryPolicy::isTransient(const platform::NativeError& error)
{
    // Both must match: code 203 from another domain is not transient.
    return error.domain == appleErrorDomain
        && std::ranges::find(transientAppleCodes, error.code) != transientAppleCodes.end();
}

QString SpeechRecognitionRetryPolicy::nativeErrorCode(const platform::NativeError& error)
{
    return host::nativeErrorCode(QStringLiteral("speech_native_error"), error);
}

} // namespace kelmora::host
