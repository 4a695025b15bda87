#include "app/learner_language/learner_language_choice.h"

#include "app/channels/contracts/ui_language_platform.h"
#include "app/learner_language/learner_language_source.h"

namespace kelmora {

LearnerLanguageChoice::LearnerLanguageChoice(LearnerLanguageSource& source, Locale suggestedSystemLanguage,
                                             UiLanguagePlatform& platform, ErrorRecorder recordError)
    : source_(&source)
    , suggestedSystemLanguage_(std::move(suggestedSystemLanguage))
    , platform_(&platform)
    , recordError_(std::move(recordError))
{
}

Locale LearnerLanguageChoice::systemLanguageOf(const QList<Locale>& systemLanguages)
{
    return LearnerLanguageService::select(systemLanguages).locale();
}

const Locale& LearnerLanguageChoice::current() const
{
    return source_->locale();
}

void LearnerLanguageChoice::preview(const Locale& locale)
{
    source_->change(LearnerLanguageService::select({}, locale));
}

QCoro::Task<void> LearnerLanguageChoice::confirm()
{
    // The choice may be gone when the save answers: keep what the answer needs.
    const ErrorRecorder recordError = recordError_;
    try {
        co_await platform_->savePreferredLanguage(current());
    } catch (...) {
        recordError(std::current_exception());
    }
}

QCoro::Task<void> LearnerLanguageChoice::choose(Locale locale)
{
    preview(locale);
    co_await confirm();
}

} // namespace kelmora
