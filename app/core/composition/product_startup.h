#pragma once

#include "app/core/composition/application_dependency_factory.h"
#include "app/core/composition/startup_sequence.h"
#include "app/learner_language/learner_language_start.h"
#include "base/shared_completion.h"

#include <QDir>
#include <QUrl>

#include <memory>
#include <optional>

namespace kelmora::engine {
class Messenger;
}

namespace kelmora {

class Clock;
class LearnerLanguageSource;
class ProductErrorReporter;
class UiLanguagePlatform;

// The product's start-up steps: the texts from the bundle, the reporter as the sink of unhandled
// errors and its journal, the host's modes over the diagnostics channel and the learner language
// over the UI language channel, then the composition of every service. A failure is journalled (the journal is opened
// for it when the failing step came first) and printed to standard error. Everything given must outlive it.
class ProductStartup {
public:
    struct Services {
        engine::Messenger* messenger = nullptr;
        ProductErrorReporter* reporter = nullptr;
        std::shared_ptr<Clock> clock{};
        UiLanguagePlatform* uiLanguage = nullptr;
        QDir bundle{};
        // <app support>/Kelmora, where the composition keeps its files.
        QString supportFolder{};
        QUrl serviceBaseUrl{};
    };

    explicit ProductStartup(Services services);
    ~ProductStartup();

    // The steps refer to this object, which must outlive their run.
    StartupSteps steps();
    // After the steps: the stored state. A damaged file is reported like a failed step (and left
    // as it is); its text is the answer. Nothing when the state loaded. Prompt tables that fail to
    // load beside the start become the store's load error, as a damage its later check finds.
    QCoro::Task<std::optional<QString>> loadApplicationData();
    // Present once the learner-language step has run.
    std::optional<LearnerLanguageStart>& learnerLanguage() noexcept { return learnerLanguage_; }
    // Present once the learner-language step has run; the composition reads it.
    LearnerLanguageSource* learnerLanguageSource() const noexcept { return learnerLanguageSource_.get(); }
    // Present once the composition has completed.
    ApplicationDependencyFactory* composition() const noexcept { return composition_.get(); }

private:
    QCoro::Task<void> loadTexts();
    void startJournal();
    QCoro::Task<void> chooseLearnerLanguage();
    QCoro::Task<void> compose(PersistentDataMode mode);
    QCoro::Task<void> reportFailure(std::exception_ptr failure);

    Services services_;
    std::optional<SharedCompletion<void>> journalOpened_;
    std::optional<SharedCompletion<void>> promptTablesLoad_;
    std::optional<LearnerLanguageStart> learnerLanguage_;
    std::unique_ptr<LearnerLanguageSource> learnerLanguageSource_;
    std::unique_ptr<ApplicationDependencyFactory> composition_;
};

} // namespace kelmora
