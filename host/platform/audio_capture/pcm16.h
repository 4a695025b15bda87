#pragma once

#include <QtGlobal>

#include <span>
#include <vector>

namespace kelmora::platform {

// Float samples (-1 to 1; beyond is clipped, not finite is silence) as signed 16-bit samples,
// the form recognisers take and recordings keep.
std::vector<qint16> toPcm16(std::span<const float> samples);

} // namespace kelmora::platform
