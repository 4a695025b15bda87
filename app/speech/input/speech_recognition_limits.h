#pragma once

#include <chrono>

namespace kelmora {

// How much longer than the recording itself a stop may take: room for the host's replays of
// transient failures, each under its own ceiling and spaced apart.
struct SpeechRecognitionRetryAllowance {
    long long attempts = 3;
    std::chrono::microseconds spacing = std::chrono::seconds(2);
    double factor = 1.0;
    std::chrono::microseconds minimum = std::chrono::seconds(3);

    // attempts x (max(ceil(recording x factor), minimum) + spacing), in whole microseconds.
    std::chrono::microseconds forRecording(std::chrono::microseconds recording) const;
};

// The bounds of every recognition step.
struct SpeechRecognitionLimits {
    std::chrono::microseconds start = std::chrono::seconds(6);
    // Also the bound of releasing a host session that answered too late.
    std::chrono::microseconds cancel = std::chrono::seconds(4);
    std::chrono::microseconds finalizationBase = std::chrono::seconds(4);
    // Silencing the tutor before recording.
    std::chrono::microseconds speechHandoff = std::chrono::seconds(1);
    SpeechRecognitionRetryAllowance retryAllowance{};

    // The bound of a stop after that much recording: at least 19 s.
    std::chrono::microseconds finalizationFor(std::chrono::microseconds recording) const;
};

// The one set of limits the product uses.
inline constexpr SpeechRecognitionLimits speechRecognitionLimits{};

} // namespace kelmora
