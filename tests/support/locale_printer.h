#pragma once

#include "base/locale.h"

#include <ostream>

namespace kelmora {

// GoogleTest prints locales as "zh_Hant_TW" through this.
inline void PrintTo(const Locale& locale, std::ostream* out)
{
    *out << locale.toString().toStdString();
}

} // namespace kelmora
