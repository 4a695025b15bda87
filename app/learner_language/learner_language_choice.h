#pragma once

#include "base/locale.h"

#include <QCoro/QCoroTask>
#include <QList>

#include <exception>
#include <functional>

namespace kelmora {

class LearnerLanguageSource;
class UiLanguagePlatform;

// Previews and confirms the learner's choice of interface language. A preview takes effect
// at once; a confirmation saves it for the next start and never fails its caller.
class LearnerLanguageChoice {
public:
    using ErrorRecorder = std::function<void(std::exception_ptr)>;

    LearnerLanguageChoice(LearnerLanguageSource& source, Locale suggestedSystemLanguage, UiLanguagePlatform& platform,
                          ErrorRecorder recordError);

    // The supported locale that the system's language list stands for.
    static Locale systemLanguageOf(const QList<Locale>& systemLanguages);

    const Locale& current() const;
    const Locale& suggestedSystemLanguage() const noexcept { return suggestedSystemLanguage_; }
    // The source a preview switches.
    LearnerLanguageSource& source() const noexcept { return *source_; }

    // Switches to the supported locale the given one stands for (English when none); saves nothing.
    void preview(const Locale& locale);
    // Saves the current language; a failure goes to the error recorder.
    QCoro::Task<void> confirm();
    QCoro::Task<void> choose(Locale locale);

private:
    LearnerLanguageSource* source_;
    Locale suggestedSystemLanguage_;
    UiLanguagePlatform* platform_;
    ErrorRecorder recordError_;
};

} // namespace kelmora
