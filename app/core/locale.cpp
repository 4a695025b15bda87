#include "app/core/locale.h"

#include <QHash>

namespace kelmora {

namespace {

// Deprecated subtags of the IANA Language Subtag Registry that platforms still report,
// with their preferred values.
QString canonicalLanguage(const QString& code)
{
    static const QHash<QString, QString> preferred{
        {QStringLiteral("in"), QStringLiteral("id")},
        {QStringLiteral("iw"), QStringLiteral("he")},
        {QStringLiteral("ji"), QStringLiteral("yi")},
        {QStringLiteral("jw"), QStringLiteral("jv")},
        {QStringLiteral("mo"), QStringLiteral("ro")},
    };
    return preferred.value(code, code);
}

QString canonicalRegion(const QString& code)
{
    static const QHash<QString, QString> preferred{
        {QStringLiteral("BU"), QStringLiteral("MM")},
        {QStringLiteral("DD"), QStringLiteral("DE")},
        {QStringLiteral("FX"), QStringLiteral("FR")},
        {QStringLiteral("TP"), QStringLiteral("TL")},
        {QStringLiteral("YD"), QStringLiteral("YE")},
        {QStringLiteral("ZR"), QStringLiteral("CD")},
    };
    return preferred.value(code, code);
}

// An empty subtag is no subtag.
std::optional<QString> present(const std::optional<QString>& code)
{
    if (code && !code->isEmpty())
        return code;
    return std::nullopt;
}

} // namespace

Locale::Locale(const QString& languageCode, const std::optional<QString>& scriptCode,
    const std::optional<QString>& countryCode)
    : languageCode_(canonicalLanguage(languageCode))
    , scriptCode_(present(scriptCode))
    , countryCode_(present(countryCode))
{
    if (countryCode_)
        countryCode_ = canonicalRegion(*countryCode_);
}

Locale Locale::withCountry(const QString& languageCode, const QString& countryCode)
{
    return Locale(languageCode, std::nullopt, countryCode);
}

Locale Locale::withScript(const QString& languageCode, const QString& scriptCode)
{
    return Locale(languageCode, scriptCode, std::nullopt);
}

QString Locale::toString() const
{
    QString text = languageCode_;
    if (scriptCode_)
        text += u'_' + *scriptCode_;
    if (countryCode_)
        text += u'_' + *countryCode_;
    return text;
}

} // namespace kelmora
