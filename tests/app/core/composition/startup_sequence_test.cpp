/*
 * Checks that the startup sequence runs its steps in a fixed order, hands the resolved modes on,
 * and stops at the first failure with one report. LoggedSteps supplies fake steps that write their
 * names to a shared log and throw at the step named in failingStep. The tests then compare the log
 * with everyStep, or with its beginning followed by the report.
 */
#include "app/core/composition/startup_sequence.h"
#include "base/errors.h"
#include "tests/support/run_coroutine.h"

#include <gtest/gtest.h>

#include <stdexcept>

namespace kelmora::test {
namespace {

// Steps that log their names and fail where the test says.
class LoggedSteps {
public:
    // The lambdas capture this, so the object must outlive the sequence that runs them.
    StartupSteps steps()
    {
        return {
            .loadSharedTexts = [this] { return asyncStep("texts"); },
            .installErrorHooks = [this] { step("hooks"); },
            .startErrorJournal = [this] { step("journal"); },
            .resolveWindowMode = [this] { return windowMode(); },
            .chooseLearnerLanguage = [this] { return asyncStep("learner language"); },
            .resolvePersistentDataMode = [this] { return dataMode(); },
            .compose = [this](PersistentDataMode mode) { return compose(mode); },
            .reportFailure = [this](std::exception_ptr failure) { return report(failure); },
        };
    }

    QStringList log;
    // Left unset it matches no step name, and every step succeeds.
    QString failingStep;
    int reports = 0;

private:
    void step(const char* name)
    {
        // The name is logged before the throw, so the failing step is the last one in the log
        // ahead of the report.
        log.append(QString::fromLatin1(name));
        if (failingStep == log.back())
            throw StateError(QStringLiteral("Shared English texts are missing."));
    }
    // The throw happens inside the coroutine and comes out when the task is awaited, while a plain
    // step() throws straight from the call.
    QCoro::Task<void> asyncStep(const char* name)
    {
        step(name);
        co_return;
    }
    QCoro::Task<ui::ProductWindowMode> windowMode()
    {
        step("window mode");
        co_return ui::ProductWindowMode::fixed;
    }
    QCoro::Task<PersistentDataMode> dataMode()
    {
        step("data mode");
        co_return PersistentDataMode::personal;
    }
    QCoro::Task<void> compose(PersistentDataMode mode)
    {
        step("composition");
        // Proves that the mode returned by dataMode() is the one handed to composition.
        EXPECT_EQ(mode, PersistentDataMode::personal);
        co_return;
    }
    QCoro::Task<void> report(std::exception_ptr failure)
    {
        // Logged directly and not through step(), so reporting cannot be made to fail.
        log.append(QStringLiteral("report"));
        ++reports;
        EXPECT_TRUE(failure);
        co_return;
    }
};

const QStringList everyStep{"texts", "hooks", "journal", "window mode", "learner language", "data mode", "composition"};

TEST(StartupSequence, RunsEveryStepInOrderAndCarriesTheModes)
{
    LoggedSteps logged;
    const StartupOutcome outcome = runCoroutine(runStartupSequence(logged.steps()));
    EXPECT_EQ(logged.log, everyStep);
    EXPECT_EQ(outcome.windowMode, ui::ProductWindowMode::fixed);
    EXPECT_EQ(outcome.persistentDataMode, PersistentDataMode::personal);
    EXPECT_FALSE(outcome.failure);
    EXPECT_EQ(logged.reports, 0);
}

TEST(StartupSequence, TheFirstFailingStepEndsItAndIsReportedOnce)
{
    for (qsizetype failing = 0; failing < everyStep.size(); ++failing) {
        SCOPED_TRACE(everyStep[failing].toStdString());
        LoggedSteps logged;
        logged.failingStep = everyStep[failing];
        const StartupOutcome outcome = runCoroutine(runStartupSequence(logged.steps()));
        // With failing at 2, mid(0, 3) gives texts, hooks and journal, and the log must be those
        // three followed by report.
        EXPECT_EQ(logged.log, everyStep.mid(0, failing + 1) + QStringList{"report"});
        EXPECT_EQ(logged.reports, 1);
        EXPECT_EQ(outcome.failure, QStringLiteral("Shared English texts are missing."));
    }
}

} // namespace
} // namespace kelmora::test
