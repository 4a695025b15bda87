/*
 * Asks the host for its language lists and hands it the interface language to keep. Both list
 * reads share languageList, which turns the host's tags into locales, while a save goes the other
 * way and turns a locale into a tag. Every call passes through invoke, so host failures are
 * translated in one place.
 */
#include "app/channels/host_ui_language_adapter.h"

#include "app/learner_language/learner_language_service.h"
#include "engine/channel_names.h"

namespace kelmora {

HostUiLanguageAdapter::HostUiLanguageAdapter(engine::Messenger& messenger)
    : channel_(messenger, channels::ui_language::channel)
{
}

QCoro::Task<QList<Locale>> HostUiLanguageAdapter::systemLanguages()
{
    return languageList(channels::ui_language::systemLanguages);
}

QCoro::Task<QList<Locale>> HostUiLanguageAdapter::preferredLanguages()
{
    return languageList(channels::ui_language::preferredLanguages);
}

QCoro::Task<void> HostUiLanguageAdapter::savePreferredLanguage(Locale locale)
{
    // Named before the co_await (GCC 12, see docs/architecture.md).
    engine::ChannelMap arguments;
    arguments.insert(QStringLiteral("tag"), tagFor(locale));
    QCoro::Task<engine::ChannelValue> saving
        = invoke(channels::ui_language::savePreferredLanguage, QStringLiteral("save"), std::move(arguments));
    // The answer's value is dropped; awaiting is what lets a failed save reach the caller.
    co_await saving;
}

QString HostUiLanguageAdapter::tagFor(const Locale& locale)
{
    const QString& language = locale.languageCode();
    // Only the country PT gives European Portuguese: "pt" with no country, or with AO, becomes
    // "pt-BR".
    if (language == u"pt")
        return locale.countryCode() == u"PT" ? QStringLiteral("pt-PT") : QStringLiteral("pt-BR");
    // The script alone decides here, so a "zh" locale without a script code becomes "zh-Hans"
    // whatever its country.
    if (language == u"zh")
        return locale.scriptCode() == u"Hant" ? QStringLiteral("zh-Hant") : QStringLiteral("zh-Hans");
    return language;
}

QCoro::Task<QList<Locale>> HostUiLanguageAdapter::languageList(QString method)
{
    // The method name doubles as the operation, so a failed read names the method in front of the
    // error code.
    const engine::ChannelValue answer = co_await invoke(method, method);
    QList<Locale> locales;
    if (answer.isNull())
        co_return locales;
    if (!answer.isList())
        throw FormatError(QStringLiteral("Native ") + method + QStringLiteral(" must be a list."));
    for (const engine::ChannelValue& element : answer.toList()) {
        // Host order is kept and nothing is deduplicated.
        if (element.isString() && !element.toString().isEmpty())
            locales.append(LearnerLanguageService::localeFromTag(element.toString()));
    }
    co_return locales;
}

QCoro::Task<engine::ChannelValue> HostUiLanguageAdapter::invoke(QString method, QString operation,
                                                                engine::ChannelValue arguments)
{
    try {
        // Awaited inside the try: handing back the channel's task unawaited would let its errors
        // bypass these handlers.
        co_return co_await channel_.invoke(std::move(method), std::move(arguments));
    } catch (const engine::ChannelError& error) {
        throw UiLanguagePlatformFailure(operation + u':' + error.code());
    } catch (const engine::MissingChannelHandler&) {
        throw UiLanguagePlatformFailure(operation + QStringLiteral(":missing_plugin"));
    }
}

} // namespace kelmora
