#pragma once

#include "app/core/composition/startup_sequence.h"
#include "app/speech/learner_language/learner_language_start.h"
#include "base/shared_completion.h"

#include <QDir>

#include <optional>

namespace kelmora::engine {
class Messenger;
}

namespace kelmora {

class Clock;
class ProductErrorReporter;
class UiLanguagePlatform;

// The product's start-up steps: the texts from the bundle, the reporter as the sink of unhandled
// errors and its journal, the host's modes over the diagnostics channel and the learner language
// over the UI language channel. A failure is journalled (the journal is opened for it when the
// failing step came first) and printed to standard error. Everything given must outlive it.
class ProductStartup {
public:
    struct Services {
        engine::Messenger* messenger = nullptr;
        ProductErrorReporter* reporter = nullptr;
        const Clock* clock = nullptr;
        UiLanguagePlatform* uiLanguage = nullptr;
        QDir bundle{};
    };

    explicit ProductStartup(Services services);

    // The steps refer to this object, which must outlive their run.
    StartupSteps steps();
    // Present once the learner-language step has run.
    std::optional<LearnerLanguageStart>& learnerLanguage() noexcept { return learnerLanguage_; }

private:
    QCoro::Task<void> loadTexts();
    void startJournal();
    QCoro::Task<void> chooseLearnerLanguage();
    QCoro::Task<void> reportFailure(std::exception_ptr failure);

    Services services_;
    std::optional<SharedCompletion<void>> journalOpened_;
    std::optional<LearnerLanguageStart> learnerLanguage_;
};

} // namespace kelmora
