#pragma once

#include <QString>
#include <QtGlobal>

#include <optional>
#include <vector>

namespace kelmora::test {

// Writes the sentence spoken by flite's US female voice ("slt") as a WAV file; false when flite
// is not installed or fails.
bool writeSpokenByFlite(const QString& sentence, const QString& wavPath);

// The same speech resampled to 16 kHz mono 16-bit samples; none without flite.
std::optional<std::vector<qint16>> spokenByFlite(const QString& sentence);

} // namespace kelmora::test
