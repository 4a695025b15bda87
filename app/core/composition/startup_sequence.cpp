/*
 * Awaits the steps inside a single try, so the first exception skips all later ones.
 */
#include "app/core/composition/startup_sequence.h"

#include "base/error_description.h"

namespace kelmora {

QCoro::Task<StartupOutcome> runStartupSequence(StartupSteps steps)
{
    StartupOutcome outcome;
    // Kept for after the handler, where co_await is allowed.
    std::exception_ptr failure;
    try {
        co_await steps.loadSharedTexts();
        steps.installErrorHooks();
        steps.startErrorJournal();
        outcome.windowMode = co_await steps.resolveWindowMode();
        co_await steps.chooseLearnerLanguage();
        outcome.persistentDataMode = co_await steps.resolvePersistentDataMode();
        co_await steps.compose(outcome.persistentDataMode);
    } catch (...) {
        failure = std::current_exception();
    }
    // Modes resolved before the failure stay in the outcome: if compose throws, windowMode still
    // holds the host's answer.
    if (failure) {
        outcome.failure = ErrorDescription::of(failure).error;
        co_await steps.reportFailure(failure);
    }
    co_return StartupOutcome(outcome);
}

} // namespace kelmora
