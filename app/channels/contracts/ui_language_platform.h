#pragma once

#include "base/errors.h"
#include "base/locale.h"

#include <QCoro/QCoroTask>
#include <QList>

namespace kelmora {

// The host's language lists and the saved interface language.
class UiLanguagePlatform {
public:
    virtual ~UiLanguagePlatform() = default;

    virtual QCoro::Task<QList<Locale>> systemLanguages() = 0;
    virtual QCoro::Task<QList<Locale>> preferredLanguages() = 0;
    // Applied by the platform from the next start on.
    virtual QCoro::Task<void> savePreferredLanguage(Locale locale) = 0;
};

// A failure of the UI language channel; the code names the operation and the host's reason,
// for example "preferredLanguages:missing_plugin".
class UiLanguagePlatformFailure : public Error {
public:
    explicit UiLanguagePlatformFailure(const QString& code)
        : Error(QStringLiteral("UiLanguagePlatformFailure(") + code + u')')
        , code_(code)
    {
    }

    const QString& code() const noexcept { return code_; }

private:
    QString code_;
};

} // namespace kelmora
