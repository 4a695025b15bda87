/*
 * Scales float samples by 32767 on both sides of zero, so -1 becomes -32767 and -32768 never
 * occurs.
 */
#include "host/platform/audio_capture/pcm16.h"

#include <algorithm>
#include <cmath>

namespace kelmora::platform {

std::vector<qint16> toPcm16(std::span<const float> samples)
{
    std::vector<qint16> converted(samples.size());
    std::ranges::transform(samples, converted.begin(), [](float sample) {
        // std::clamp lets NaN through, and rounding NaN gives no usable number.
        const float clipped = std::isfinite(sample) ? std::clamp(sample, -1.0f, 1.0f) : 0.0f;
        return qint16(std::lround(clipped * 32767.0f));
    });
    return converted;
}

} // namespace kelmora::platform
