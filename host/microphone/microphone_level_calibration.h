#pragma once

#include <span>

namespace kelmora::host {

// One buffer's level from 0 to 1: 0 up to an RMS of 0.002 (silence and room noise), rising
// linearly to 1 at an RMS of 0.015.
double microphoneLevel(std::span<const float> samples);

} // namespace kelmora::host
