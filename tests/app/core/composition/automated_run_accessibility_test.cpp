/*
 * Drives the coroutine that holds Qt's accessibility tree on for an automated run, with a fake
 * host supplying the answer to its query. A true answer puts a hold object beneath the root, and
 * the tree stays on until that root is destroyed. A recorder registered with Qt logs each switch,
 * so the tests compare whole sequences and not just the final state.
 */
#include "app/core/composition/automated_run_accessibility.h"
#include "engine/channel_names.h"
#include "engine/messenger.h"
#include "tests/support/fake_host.h"
#include "tests/support/run_coroutine.h"

#include <QAccessible>

#include <gtest/gtest.h>

#include <memory>

namespace kelmora::test {
namespace {

// Every switch of Qt's accessibility tree, in order.
class RecordedSwitches : public QAccessible::ActivationObserver {
public:
    // Qt keeps a plain pointer to the observer, so the destructor must remove it before this
    // object goes away.
    RecordedSwitches() { QAccessible::installActivationObserver(this); }
    ~RecordedSwitches() override { QAccessible::removeActivationObserver(this); }
    void accessibilityActiveChanged(bool active) override { switches.push_back(active); }

    std::vector<bool> switches;
};

class AutomatedRunAccessibilityTest : public ::testing::Test {
protected:
    const QString channel = QString(channels::diagnostics::channel);
    const QString method = QStringLiteral("e2eAccessibilityMode");
    engine::Messenger messenger;
    FakeHost host{messenger};
    RecordedSwitches recorded;
    // Declared last so it is destroyed first, while the recorder is still registered.
    std::unique_ptr<QObject> root = std::make_unique<QObject>();
};

TEST_F(AutomatedRunAccessibilityTest, AnAutomatedRunHasTheTreeOnWhileTheRootLives)
{
    host.answer(channel, method, engine::ChannelValue(true));
    runCoroutine(holdAccessibilityTreeForAutomatedRun(messenger, root.get()));
    EXPECT_EQ(recorded.switches, std::vector<bool>{true});
    EXPECT_NE(root->findChild<AccessibilityTreeHold*>(), nullptr);
    root.reset();
    EXPECT_EQ(recorded.switches, (std::vector<bool>{true, false}));
}

TEST_F(AutomatedRunAccessibilityTest, AnOrdinaryRunAFailedQueryOrAGoneRootSwitchNothing)
{
    host.answer(channel, method, engine::ChannelValue(false));
    runCoroutine(holdAccessibilityTreeForAutomatedRun(messenger, root.get()));
    host.answerError(channel, method, QStringLiteral("diagnostics_failed"));
    runCoroutine(holdAccessibilityTreeForAutomatedRun(messenger, root.get()));
    host.answerNotImplemented(channel, method);
    runCoroutine(holdAccessibilityTreeForAutomatedRun(messenger, root.get()));
    EXPECT_TRUE(recorded.switches.empty());

    host.answer(channel, method, engine::ChannelValue(true));
    // The task takes the raw root pointer while the root lives, then the root is destroyed before
    // the task is driven to its end. A true answer must then switch nothing.
    QCoro::Task<void> late = holdAccessibilityTreeForAutomatedRun(messenger, root.get());
    root.reset();
    runCoroutine(std::move(late));
    EXPECT_TRUE(recorded.switches.empty());
}

} // namespace
} // namespace kelmora::test
