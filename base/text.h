#pragma once

#include <QString>
#include <QStringView>

namespace kelmora::text {

// Unicode White_Space, plus U+FEFF which editors and pasted text leave behind.
bool isTrimmable(char16_t unit);

// Without leading and trailing trimmable units; QString::trimmed() would keep U+FEFF.
QString trim(QStringView value);
QString trimLeft(QStringView value);
QString trimRight(QStringView value);

// Empty after trimming.
bool isBlank(QStringView value);

// Locale-independent Unicode default case mappings.
QString toLower(QStringView value);
QString toUpper(QStringView value);

} // namespace kelmora::text
