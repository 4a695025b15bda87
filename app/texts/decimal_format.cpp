#include "app/texts/decimal_format.h"

#include <unicode/locid.h>
#include <unicode/numberformatter.h>

namespace kelmora {

QString formatGroupedDecimal(qint64 value, const QString& canonicalLocale)
{
    UErrorCode status = U_ZERO_ERROR;
    const QByteArray id = canonicalLocale.toUtf8();
    icu::Locale locale(id.constData());
    locale.setKeywordValue("numbers", "latn", status);
    const icu::UnicodeString formatted = icu::number::NumberFormatter::withLocale(locale)
                                             .grouping(UNUM_GROUPING_ON_ALIGNED)
                                             .formatInt(value, status)
                                             .toString(status);
    if (U_FAILURE(status))
        return QString::number(value);
    return QString(reinterpret_cast<const QChar*>(formatted.getBuffer()), formatted.length());
}

} // namespace kelmora
