#pragma once

#include "base/locale.h"

#include <QString>

namespace kelmora {

// What joins two sentences of one notice: nothing in Japanese and Chinese (any script or
// country), one space in every other language.
QString sentenceSeparatorFor(const Locale& locale);

} // namespace kelmora
