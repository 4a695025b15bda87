#pragma once

#include <QByteArray>

namespace kelmora::test {

// What a program's error output says on kelmora.startup (debug): the line it writes once its first
// frame is painted, and the destination it showed last before that frame (empty when it named none).
inline constexpr char firstFramePaintedLine[] = "kelmora.startup: first frame painted";
QByteArray destinationOfFirstFrame(const QByteArray& output);

} // namespace kelmora::test
