#include "app/learner_language/learner_language_names.h"

#include "base/errors.h"

#include <QHash>

namespace kelmora::LearnerLanguageNames {

namespace {

struct LanguageName {
    QString english;
    std::optional<QString> script;
};

const QHash<QString, LanguageName>& namesByTag()
{
    static const QHash<QString, LanguageName> names{
        {QStringLiteral("pl"), {QStringLiteral("Polish"), std::nullopt}},
        {QStringLiteral("en"), {QStringLiteral("English"), std::nullopt}},
        {QStringLiteral("de"), {QStringLiteral("German"), std::nullopt}},
        {QStringLiteral("fr"), {QStringLiteral("French"), std::nullopt}},
        {QStringLiteral("es"), {QStringLiteral("Spanish"), std::nullopt}},
        {QStringLiteral("it"), {QStringLiteral("Italian"), std::nullopt}},
        {QStringLiteral("nl"), {QStringLiteral("Dutch"), std::nullopt}},
        {QStringLiteral("sv"), {QStringLiteral("Swedish"), std::nullopt}},
        {QStringLiteral("da"), {QStringLiteral("Danish"), std::nullopt}},
        {QStringLiteral("nb"), {QStringLiteral("Norwegian Bokmål"), std::nullopt}},
        {QStringLiteral("fi"), {QStringLiteral("Finnish"), std::nullopt}},
        {QStringLiteral("cs"), {QStringLiteral("Czech"), std::nullopt}},
        {QStringLiteral("sk"), {QStringLiteral("Slovak"), std::nullopt}},
        {QStringLiteral("hu"), {QStringLiteral("Hungarian"), std::nullopt}},
        {QStringLiteral("ro"), {QStringLiteral("Romanian"), std::nullopt}},
        {QStringLiteral("hr"), {QStringLiteral("Croatian"), std::nullopt}},
        {QStringLiteral("tr"), {QStringLiteral("Turkish"), std::nullopt}},
        {QStringLiteral("id"), {QStringLiteral("Indonesian"), std::nullopt}},
        {QStringLiteral("ms"), {QStringLiteral("Malay"), std::nullopt}},
        {QStringLiteral("vi"), {QStringLiteral("Vietnamese"), std::nullopt}},
        {QStringLiteral("pt"), {QStringLiteral("Brazilian Portuguese"), std::nullopt}},
        {QStringLiteral("pt_PT"), {QStringLiteral("European Portuguese"), std::nullopt}},
        {QStringLiteral("el"), {QStringLiteral("Greek"), QStringLiteral("the Greek script")}},
        {QStringLiteral("uk"), {QStringLiteral("Ukrainian"), QStringLiteral("the Cyrillic script")}},
        {QStringLiteral("ru"), {QStringLiteral("Russian"), QStringLiteral("the Cyrillic script")}},
        {QStringLiteral("ja"),
         {QStringLiteral("Japanese"), QStringLiteral("Japanese script (kanji, hiragana and katakana)")}},
        {QStringLiteral("ko"), {QStringLiteral("Korean"), QStringLiteral("Hangul")}},
        {QStringLiteral("zh"), {QStringLiteral("Simplified Chinese"), QStringLiteral("Simplified Chinese characters")}},
        {QStringLiteral("zh_Hant"),
         {QStringLiteral("Traditional Chinese"), QStringLiteral("Traditional Chinese characters")}},
        {QStringLiteral("th"), {QStringLiteral("Thai"), QStringLiteral("the Thai script")}},
        {QStringLiteral("hi"), {QStringLiteral("Hindi"), QStringLiteral("the Devanagari script")}},
    };
    return names;
}

const LanguageName& nameOf(const Locale& locale)
{
    const QString tag = tagOf(locale);
    const auto found = namesByTag().constFind(tag);
    if (found == namesByTag().constEnd())
        throw StateError(QStringLiteral("No model language name for ") + tag);
    return *found;
}

} // namespace

QString tagOf(const Locale& locale)
{
    if (locale.scriptCode())
        return locale.languageCode() + u'_' + *locale.scriptCode();
    if (locale.countryCode())
        return locale.languageCode() + u'_' + *locale.countryCode();
    return locale.languageCode();
}

QString englishName(const Locale& locale)
{
    return nameOf(locale).english;
}

std::optional<QString> scriptName(const Locale& locale)
{
    return nameOf(locale).script;
}

} // namespace kelmora::LearnerLanguageNames
