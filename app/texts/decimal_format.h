#pragma once

#include <QString>

namespace kelmora {

// A whole number in the decimal pattern of a locale: ASCII digits grouped as the locale groups
// them (threes; Hindi a three, then twos) with its grouping separator, grouping always on.
// ICU's minimum grouping digits would otherwise leave 9000 ungrouped in Polish or Spanish.
QString formatGroupedDecimal(qint64 value, const QString& canonicalLocale);

} // namespace kelmora
