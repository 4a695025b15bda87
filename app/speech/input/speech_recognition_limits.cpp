/*
 * Derives the time a stop may take from the length of the recording.
 */
#include "app/speech/input/speech_recognition_limits.h"

#include <algorithm>
#include <cmath>

namespace kelmora {

std::chrono::microseconds SpeechRecognitionRetryAllowance::forRecording(std::chrono::microseconds recording) const
{
    const auto scaled
        = std::chrono::microseconds(static_cast<long long>(std::ceil(double(recording.count()) * factor)));
    // A 10 s recording gives 3 x (10 + 2) = 36 s; an empty one gives 3 x (3 + 2) = 15 s.
    return attempts * (std::max(scaled, minimum) + spacing);
}

std::chrono::microseconds SpeechRecognitionLimits::finalizationFor(std::chrono::microseconds recording) const
{
    return finalizationBase + retryAllowance.forRecording(recording);
}

} // namespace kelmora
