/*
 * Supplies the product's versions of the start-up steps and keeps what they produce. The callbacks
 * from steps() work on this object's members: loadTexts and chooseLearnerLanguage must have run
 * before compose, which throws a StateError otherwise. loadApplicationData follows the steps and
 * loads the store, including the check that compose added to it. Two shared completions stand for
 * work that runs beside the steps, the opening of the error journal and the loading of the prompt
 * tables, so that later code can wait for either.
 */
#include "app/core/composition/product_startup.h"

#include "app/conversation/prompts/prompt_tables_loader.h"
#include "app/core/composition/startup_mode_queries.h"
#include "app/core/diagnostics/product_error_reporter.h"
#include "app/core/state/application_state_store.h"
#include "app/learner_language/learner_language_source.h"
#include "app/texts/shared_english_texts_loader.h"
#include "base/detached_task.h"
#include "base/error_description.h"
#include "base/errors.h"

#include <QDebug>

namespace kelmora {

ProductStartup::ProductStartup(Services services)
    : services_(std::move(services))
{
}

// Defined here because the header only declares LearnerLanguageSource, and destroying its
// unique_ptr needs the complete type.
ProductStartup::~ProductStartup() = default;

StartupSteps ProductStartup::steps()
{
    return {
        .loadSharedTexts = [this] { return loadTexts(); },
        .installErrorHooks = [this] { services_.reporter->installAsDetachedErrorSink(); },
        .startErrorJournal = [this] { startJournal(); },
        .resolveWindowMode = [this] { return resolveProductWindowMode(*services_.messenger); },
        .chooseLearnerLanguage = [this] { return chooseLearnerLanguage(); },
        .resolvePersistentDataMode = [this] { return resolvePersistentDataMode(*services_.messenger); },
        .compose = [this](PersistentDataMode mode) { return compose(mode); },
        .reportFailure = [this](std::exception_ptr failure) { return reportFailure(std::move(failure)); },
    };
}

QCoro::Task<void> ProductStartup::loadTexts()
{
    co_await loadSharedEnglishTexts(services_.bundle);
    // The prompt tables read the shared texts. Only a request to the model needs them, so they
    // load beside the start rather than before the first screen; the store's check after its load
    // waits for them, so their failure ends the start (see compose).
    promptTablesLoad_ = share(loadPromptTables(services_.bundle));
}

void ProductStartup::startJournal()
{
    // The journal step, compose and reportFailure all call this. A filled optional means that
    // opening has begun, not that it has finished; whoever needs an open journal awaits the
    // completion.
    if (journalOpened_)
        return;
    // Must come before the lambda, which copies the completion out of the optional.
    journalOpened_.emplace();
    auto open = [reporter = services_.reporter, clock = services_.clock,
                 opened = *journalOpened_]() mutable -> QCoro::Task<void> {
        co_await reporter->initialize(*clock);
        opened.complete();
    };
    // The coroutine reads its captures through the closure, so the closure itself is handed over
    // and not just the task it returns.
    runDetached(std::move(open), QStringLiteral("startup.errorJournal"));
}

QCoro::Task<void> ProductStartup::chooseLearnerLanguage()
{
    ProductErrorReporter* reporter = services_.reporter;
    LearnerLanguageChoice::ErrorRecorder recordError
        = [reporter](std::exception_ptr error) { reporter->record(error); };
    LearnerLanguageStart start = co_await LearnerLanguageStart::read(*services_.uiLanguage, std::move(recordError));
    learnerLanguage_.emplace(std::move(start));
    // Built from the kept member, since the local start has been moved from.
    learnerLanguageSource_ = std::make_unique<LearnerLanguageSource>(learnerLanguage_->learnerLanguage);
}

QCoro::Task<void> ProductStartup::compose(PersistentDataMode mode)
{
    if (composition_)
        throw StateError(QStringLiteral("The application is composed once."));
    if (!learnerLanguageSource_)
        throw StateError(QStringLiteral("The learner language is chosen before the composition."));
    if (!promptTablesLoad_)
        throw StateError(QStringLiteral("The texts are loaded before the composition."));
    ApplicationCompositionRequest request{.messenger = services_.messenger,
                                          .persistentDataMode = mode,
                                          .supportFolder = services_.supportFolder,
                                          .serviceBaseUrl = services_.serviceBaseUrl,
                                          .reporter = services_.reporter,
                                          .clock = services_.clock};
    // Held locally until the check is added, so composition() stays null if anything before that
    // throws.
    std::unique_ptr<ApplicationDependencyFactory> composed
        = co_await ApplicationDependencyFactory::createForHost(std::move(request));
    // composition_ is declared after learnerLanguageSource_ and is therefore destroyed before the
    // source it reads.
    composed->useLearnerLanguageSource(*learnerLanguageSource_);
    // Guarantees that journalOpened_ holds a completion for the capture below, even if the journal
    // step has not run.
    startJournal();
    composed->store().addLoadCheck(
        [promptTables = *promptTablesLoad_, journalOpened = *journalOpened_]() mutable -> QCoro::Task<void> {
            // C++ allows no co_await inside a catch handler, so the exception is kept and the
            // journal awaited after it.
            std::exception_ptr failure;
            try {
                co_await promptTables;
            } catch (...) {
                failure = std::current_exception();
            }
            if (!failure)
                co_return;
            // The failure reaches the journal through the error sink: it must be open by then, or
            // the line is lost.
            co_await journalOpened;
            std::rethrow_exception(failure);
        });
    composition_ = std::move(composed);
}

QCoro::Task<std::optional<QString>> ProductStartup::loadApplicationData()
{
    if (!composition_)
        throw StateError(QStringLiteral("The application data is loaded after the composition."));
    std::exception_ptr failure;
    try {
        co_await composition_->store().load();
    } catch (...) {
        failure = std::current_exception();
    }
    if (!failure) {
        // Before any screen: the first destination waits for this load.
        const std::optional<json::Json> launchDebug = co_await resolveLaunchDebug(*services_.messenger);
        if (launchDebug)
            composition_->store().setLaunchDebug(*launchDebug);
        co_return std::nullopt;
    }
    // The store's failure is handled here and returned as text, so the caller gets an answer
    // instead of an exception.
    co_await reportFailure(failure);
    co_return ErrorDescription::of(failure).error;
}

QCoro::Task<void> ProductStartup::reportFailure(std::exception_ptr failure)
{
    try {
        // When loadSharedTexts fails, the sequence never reaches its journal step, so the opening
        // has to begin here; otherwise this call changes nothing.
        startJournal();
        const SharedCompletion<void> opened = *journalOpened_;
        co_await opened;
        services_.reporter->record(failure, QStringLiteral("startup"));
        qCritical().noquote() << QStringLiteral("Kelmora could not start: ") + ErrorDescription::of(failure).error;
    } catch (...) {
        // Reporting a failed start must not fail it again.
    }
}

} // namespace kelmora
