#pragma once

#include "app/components/foundation/ui_environment.h"
#include "app/core/state/persistent_data_mode.h"

#include <QCoro/QCoroTask>
#include <QString>

#include <exception>
#include <functional>
#include <optional>

namespace kelmora {

// The steps of the library's start, each given by the caller, so their order is one thing that
// can be tested. The product's own steps are in ProductStartup.
struct StartupSteps {
    std::function<QCoro::Task<void>()> loadSharedTexts;
    // Routes every later unhandled error to the product error reporter.
    std::function<void()> installErrorHooks;
    // Starts opening the error journal; nobody waits for it.
    std::function<void()> startErrorJournal;
    std::function<QCoro::Task<ui::ProductWindowMode>()> resolveWindowMode;
    // Reads the learner language and keeps it where the caller needs it.
    std::function<QCoro::Task<void>()> chooseLearnerLanguage;
    std::function<QCoro::Task<PersistentDataMode>()> resolvePersistentDataMode;
    // Builds the application's services on the data file of the mode; the last step.
    std::function<QCoro::Task<void>(PersistentDataMode mode)> compose;
    // Makes a failure of any step known (journal, console); must not throw.
    std::function<QCoro::Task<void>(std::exception_ptr failure)> reportFailure;
};

struct StartupOutcome {
    ui::ProductWindowMode windowMode = ui::ProductWindowMode::fill;
    PersistentDataMode persistentDataMode = PersistentDataMode::defaultData;
    // The text of the step's failure, for the window; none when every step succeeded.
    std::optional<QString> failure{};
};

// Runs the steps in order: shared texts, error hooks, the journal (not awaited), window mode,
// learner language, persistent data mode, composition. The first failing step ends the sequence: it is
// reported and its text is the outcome's failure. Never fails itself.
QCoro::Task<StartupOutcome> runStartupSequence(StartupSteps steps);

} // namespace kelmora
