#pragma once

#include "app/channels/contracts/ui_language_platform.h"

namespace kelmora::test {

// A UI-language platform with no system or preferred languages that records what it saves.
class RecordingUiLanguagePlatform : public UiLanguagePlatform {
public:
    QCoro::Task<QList<Locale>> systemLanguages() override { co_return QList<Locale>(system); }
    QCoro::Task<QList<Locale>> preferredLanguages() override { co_return QList<Locale>{}; }
    QCoro::Task<void> savePreferredLanguage(Locale locale) override
    {
        saved.append(locale);
        co_return;
    }
    QList<Locale> system;
    QList<Locale> saved;
};

} // namespace kelmora::test
