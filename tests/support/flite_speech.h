#pragma once

#include <QString>
#include <QtGlobal>

#include <optional>
#include <vector>

namespace kelmora {

// The sentence spoken by flite's US female voice ("slt"), resampled to 16 kHz mono 16-bit
// samples; none when flite is not installed or fails.
std::optional<std::vector<qint16>> spokenByFlite(const QString& sentence);

} // namespace kelmora
