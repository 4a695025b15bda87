#pragma once

#include "host/platform/audio_capture/native_error.h"

#include <QString>

#include <array>

namespace kelmora::host {

// Which recogniser failures are worth replaying the recording for, and how a recogniser's
// failure becomes a channel code.
struct SpeechRecognitionRetryPolicy {
    // The recogniser service's own domain; its codes 203, 1101 and 1107 are transient.
    static inline const QString appleErrorDomain = QStringLiteral("kAFAssistantErrorDomain");
    static constexpr std::array<qint64, 3> transientAppleCodes{203, 1101, 1107};

    static bool isTransient(const platform::NativeError& error);
    // "speech_native_error." + the sanitised domain + "." + the code.
    static QString nativeErrorCode(const platform::NativeError& error);
};

} // namespace kelmora::host
