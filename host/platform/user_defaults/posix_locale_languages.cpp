/*
 * Parses POSIX locale names into language tags with one anchored pattern and builds the ordered
 * list of message languages from environment variables. The message locale is parsed first and
 * decides the rest: LANGUAGE is read just when that locale gives a tag, and its entries go through
 * the same parser.
 */
#include "host/platform/user_defaults/posix_locale_languages.h"

#include <QRegularExpression>

namespace kelmora::platform {

namespace {

// language[_territory][.codeset][@modifier]
const QRegularExpression& posixLocalePattern()
{
    // "C" is too short and "POSIX" too long for the language part, so neither matches, nor does
    // "C.UTF-8". Static, so the pattern is built once.
    static const QRegularExpression pattern(
        QStringLiteral("^([A-Za-z]{2,3})(?:_([A-Za-z]{2}|[0-9]{3}))?(?:\\.[A-Za-z0-9_-]+)?(?:@([A-Za-z]+))?$"));
    return pattern;
}

// The locale modifiers that name a script.
QString scriptOfModifier(const QString& modifier)
{
    if (modifier == u"latin")
        return QStringLiteral("Latn");
    if (modifier == u"cyrillic")
        return QStringLiteral("Cyrl");
    if (modifier == u"devanagari")
        return QStringLiteral("Deva");
    // Other modifiers add no script: de_DE@euro becomes de-DE.
    return {};
}

QString messageLocale(const QProcessEnvironment& environment)
{
    for (const char* name : {"LC_ALL", "LC_MESSAGES", "LANG"}) {
        const QString value = environment.value(QString::fromLatin1(name));
        // A variable set to an empty string counts as unset, so LC_ALL="" falls through to the
        // next name.
        if (!value.isEmpty())
            return value;
    }
    return {};
}

} // namespace

std::optional<QString> languageTagOfPosixLocale(QStringView locale)
{
    const auto match = posixLocalePattern().match(locale);
    if (!match.hasMatch())
        return std::nullopt;
    QStringList subtags{match.captured(1).toLower()};
    // The script goes in before the territory, the order a language tag requires.
    if (const QString script = scriptOfModifier(match.captured(3)); !script.isEmpty())
        subtags << script;
    if (match.hasCaptured(2) && !match.captured(2).isEmpty())
        subtags << match.captured(2).toUpper();
    return subtags.join(u'-');
}

QStringList languagesOfEnvironment(const QProcessEnvironment& environment)
{
    const std::optional<QString> localeTag = languageTagOfPosixLocale(messageLocale(environment));
    if (!localeTag)
        return {}; // the C locale: gettext ignores LANGUAGE too

    QStringList tags;
    for (const QString& entry : environment.value(QStringLiteral("LANGUAGE")).split(u':', Qt::SkipEmptyParts)) {
        const std::optional<QString> tag = languageTagOfPosixLocale(entry);
        // Compared after conversion, so de_AT:de:de_AT.UTF-8 gives de-AT, de. Entries that do not
        // parse are skipped.
        if (tag && !tags.contains(*tag))
            tags << *tag;
    }
    return tags.isEmpty() ? QStringList{*localeTag} : tags;
}

} // namespace kelmora::platform
