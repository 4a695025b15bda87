/*
 * Trims and tests text against one fixed set of UTF-16 units, and maps case through QString. The
 * trimming functions share two scans, one from each end, which give the bounds of the kept part;
 * the result is a new string, and units inside the text are untouched.
 */
#include "base/text.h"

namespace kelmora::text {

bool isTrimmable(char16_t unit)
{
    switch (unit) {
    case 0x0009:
    case 0x000A:
    case 0x000B:
    case 0x000C:
    case 0x000D:
    case 0x0020:
    case 0x0085:
    case 0x00A0:
    case 0x1680:
    case 0x2028:
    case 0x2029:
    case 0x202F:
    case 0x205F:
    case 0x3000:
    case 0xFEFF:
        return true;
    default:
        return unit >= 0x2000 && unit <= 0x200A;
    }
}

namespace {

qsizetype firstKept(QStringView value)
{
    qsizetype start = 0;
    while (start < value.size() && isTrimmable(value[start].unicode()))
        ++start;
    return start;
}

qsizetype endOfKept(QStringView value, qsizetype start)
{
    // Stopping at start keeps the length from going negative: for three spaces, start and end are
    // both 3 and trim() returns an empty string. For " a " they are 1 and 2.
    qsizetype end = value.size();
    while (end > start && isTrimmable(value[end - 1].unicode()))
        --end;
    return end;
}

} // namespace

QString trim(QStringView value)
{
    const qsizetype start = firstKept(value);
    return value.mid(start, endOfKept(value, start) - start).toString();
}

QString trimLeft(QStringView value)
{
    return value.mid(firstKept(value)).toString();
}

QString trimRight(QStringView value)
{
    return value.left(endOfKept(value, 0)).toString();
}

bool isBlank(QStringView value)
{
    return firstKept(value) == value.size();
}

QString toLower(QStringView value)
{
    return value.toString().toLower();
}

QString toUpper(QStringView value)
{
    return value.toString().toUpper();
}

} // namespace kelmora::text
