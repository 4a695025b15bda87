#pragma once

#include <QByteArray>

namespace kelmora::test {

// A valid data file whose one tutor, "yaoshen", holds `turns` exchanges of about 900 bytes each.
QByteArray dataFileWithTurns(int turns);

} // namespace kelmora::test
