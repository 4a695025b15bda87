#include "app/texts/learner_language_autonyms.h"

#include "base/errors.h"
#include "base/text.h"

namespace kelmora {

namespace {

Locale splitLocale(const QString& text, QChar separator)
{
    const QStringList parts = text.split(separator);
    std::optional<QString> script;
    std::optional<QString> country;
    for (qsizetype index = 1; index < parts.size(); ++index)
        (parts[index].size() == 4 ? script : country) = parts[index];
    return Locale(parts.first(), script, country);
}

} // namespace

Locale LearnerLanguageAutonym::locale() const
{
    return splitLocale(code, u'_');
}

Locale LearnerLanguageAutonym::typesetLocale() const
{
    return splitLocale(typesetTag, u'-');
}

QString LearnerLanguageAutonym::slug() const
{
    return text::toLower(code).replace(u'_', u'-');
}

const QList<LearnerLanguageAutonym>& LearnerLanguageAutonyms::all()
{
    static const QList<LearnerLanguageAutonym> autonyms{
        {QStringLiteral("id"), QStringLiteral("Bahasa Indonesia"), QStringLiteral("id")},
        {QStringLiteral("ms"), QStringLiteral("Bahasa Melayu"), QStringLiteral("ms")},
        {QStringLiteral("cs"), QStringLiteral("Čeština"), QStringLiteral("cs")},
        {QStringLiteral("da"), QStringLiteral("Dansk"), QStringLiteral("da")},
        {QStringLiteral("de"), QStringLiteral("Deutsch"), QStringLiteral("de")},
        {QStringLiteral("en"), QStringLiteral("English"), QStringLiteral("en")},
        {QStringLiteral("es"), QStringLiteral("Español"), QStringLiteral("es")},
        {QStringLiteral("fr"), QStringLiteral("Français"), QStringLiteral("fr")},
        {QStringLiteral("hr"), QStringLiteral("Hrvatski"), QStringLiteral("hr")},
        {QStringLiteral("it"), QStringLiteral("Italiano"), QStringLiteral("it")},
        {QStringLiteral("hu"), QStringLiteral("Magyar"), QStringLiteral("hu")},
        {QStringLiteral("nl"), QStringLiteral("Nederlands"), QStringLiteral("nl")},
        {QStringLiteral("nb"), QStringLiteral("Norsk bokmål"), QStringLiteral("nb")},
        {QStringLiteral("pl"), QStringLiteral("Polski"), QStringLiteral("pl")},
        {QStringLiteral("pt"), QStringLiteral("Português (Brasil)"), QStringLiteral("pt-BR")},
        {QStringLiteral("pt_PT"), QStringLiteral("Português (Portugal)"), QStringLiteral("pt-PT")},
        {QStringLiteral("ro"), QStringLiteral("Română"), QStringLiteral("ro")},
        {QStringLiteral("sk"), QStringLiteral("Slovenčina"), QStringLiteral("sk")},
        {QStringLiteral("fi"), QStringLiteral("Suomi"), QStringLiteral("fi")},
        {QStringLiteral("sv"), QStringLiteral("Svenska"), QStringLiteral("sv")},
        {QStringLiteral("vi"), QStringLiteral("Tiếng Việt"), QStringLiteral("vi")},
        {QStringLiteral("tr"), QStringLiteral("Türkçe"), QStringLiteral("tr")},
        {QStringLiteral("el"), QStringLiteral("Ελληνικά"), QStringLiteral("el")},
        {QStringLiteral("ru"), QStringLiteral("Русский"), QStringLiteral("ru")},
        {QStringLiteral("uk"), QStringLiteral("Українська"), QStringLiteral("uk")},
        {QStringLiteral("hi"), QStringLiteral("हिन्दी"), QStringLiteral("hi")},
        {QStringLiteral("th"), QStringLiteral("ไทย"), QStringLiteral("th")},
        {QStringLiteral("ja"), QStringLiteral("日本語"), QStringLiteral("ja")},
        {QStringLiteral("ko"), QStringLiteral("한국어"), QStringLiteral("ko")},
        {QStringLiteral("zh"), QStringLiteral("简体中文"), QStringLiteral("zh-Hans")},
        {QStringLiteral("zh_Hant"), QStringLiteral("繁體中文"), QStringLiteral("zh-Hant")},
    };
    return autonyms;
}

const LearnerLanguageAutonym& LearnerLanguageAutonyms::of(const QString& tag)
{
    for (const LearnerLanguageAutonym& entry : all()) {
        if (entry.code == tag)
            return entry;
    }
    throw StateError(QStringLiteral("No element"));
}

} // namespace kelmora
