#pragma once

#include "app/channels/contracts/ui_language_platform.h"
#include "engine/method_channel.h"

namespace kelmora {

// The host's language lists and the saved interface language over kelmora/ui_language.
// Host errors become UiLanguagePlatformFailure "<operation>:<code>"; a channel without handler
// "<operation>:missing_plugin".
class HostUiLanguageAdapter : public UiLanguagePlatform {
public:
    explicit HostUiLanguageAdapter(engine::Messenger& messenger);

    // No answer is an empty list; elements that are not non-empty texts are skipped. An answer
    // of another kind is a FormatError.
    QCoro::Task<QList<Locale>> systemLanguages() override;
    QCoro::Task<QList<Locale>> preferredLanguages() override;
    QCoro::Task<void> savePreferredLanguage(Locale locale) override;

    // The tag that reads back as the same supported locale: "pt-PT" or "pt-BR", "zh-Hant" or
    // "zh-Hans", else the language code.
    static QString tagFor(const Locale& locale);

private:
    QCoro::Task<QList<Locale>> languageList(QString method);
    QCoro::Task<engine::ChannelValue> invoke(QString method, QString operation, engine::ChannelValue arguments = {});

    engine::MethodChannel channel_;
};

} // namespace kelmora
