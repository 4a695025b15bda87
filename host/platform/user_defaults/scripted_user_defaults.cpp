/*
 * Answers reads and saves from values in memory, with a settable failure checked first in each
 * coroutine. The throw happens inside the coroutine, so the caller meets it when awaiting the
 * task, as with a real failure.
 */
#include "host/platform/user_defaults/scripted_user_defaults.h"

#include "base/errors.h"

namespace kelmora::platform {

QStringList ScriptedUserDefaults::systemLanguages() const
{
    return systemLanguages_;
}

QCoro::Task<std::optional<QStringList>> ScriptedUserDefaults::applicationLanguages()
{
    if (readFailure_)
        throw Error(*readFailure_);
    co_return std::optional<QStringList>(applicationLanguages_); // a copy: co_return of a member would move it out
}

QCoro::Task<> ScriptedUserDefaults::saveApplicationLanguages(QStringList languages)
{
    // Checked before the assignment, so a failed save leaves the earlier list in place. The reason
    // is not used up: saves fail until it is cleared.
    if (saveFailure_)
        throw Error(*saveFailure_);
    applicationLanguages_ = std::move(languages);
    co_return;
}

void ScriptedUserDefaults::setSystemLanguages(QStringList languages)
{
    systemLanguages_ = std::move(languages);
}

void ScriptedUserDefaults::setApplicationLanguages(std::optional<QStringList> languages)
{
    applicationLanguages_ = std::move(languages);
}

void ScriptedUserDefaults::setSaveFailure(std::optional<QString> reason)
{
    saveFailure_ = std::move(reason);
}

void ScriptedUserDefaults::setReadFailure(std::optional<QString> reason)
{
    readFailure_ = std::move(reason);
}

} // namespace kelmora::platform
