/*
 * Checks a diagnostics writer that first asks the host whether handoff events are wanted and then
 * sends, keeps or drops them. begin() starts that question, record() adds handoff events, and
 * complete() ends them; selection records take no part in the question and are sent whatever its
 * answer. Both kinds of write go through one queue, so the tests hold or fail a call at the
 * FakeHost and then compare the order of the recorded calls. The writes return nothing to wait
 * for, which is why each check follows runPendingEvents.
 */
#include "app/channels/host_voice_catalog_handoff_diagnostics_adapter.h"
#include "engine/channel_names.h"
#include "engine/messenger.h"
#include "tests/app/channels/host_answer_cases.h"
#include "tests/support/fake_host.h"
#include "tests/support/pending_events.h"
#include "tests/support/qt_printers.h"

#include <gtest/gtest.h>

namespace kelmora::test {
namespace {

using engine::ChannelValue;

const QString channel = QString(channels::system_voice_catalog::channel);
const QString enabledMethod = QStringLiteral("isCatalogDiagnosticEnabled");
const QString handoffMethod = QStringLiteral("recordVoiceHandoffDiagnostic");
const QString selectionMethod = QStringLiteral("recordVoiceSelectionDiagnostic");

class HostVoiceCatalogHandoffDiagnosticsAdapterTest : public ::testing::Test {
protected:
    // Answers both writing methods with no value. A test that wants one of them to fail or to stay
    // unserved scripts it on its own.
    void serveWrites()
    {
        host.answer(channel, handoffMethod);
        host.answer(channel, selectionMethod);
    }

    // Picks the arguments of one method from the recorded calls in the order they were made. Calls
    // that the host failed or did not serve are among them, as FailedWritesDoNotHoldUpTheNext
    // relies on.
    QList<ChannelValue> sent(const QString& method) const
    {
        QList<ChannelValue> arguments;
        for (const FakeHost::Call& call : host.calls()) {
            if (call.method == method)
                arguments.append(call.arguments);
        }
        return arguments;
    }

    engine::Messenger messenger;
    FakeHost host{messenger};
    HostVoiceCatalogHandoffDiagnosticsAdapter adapter{messenger};
};

TEST_F(HostVoiceCatalogHandoffDiagnosticsAdapterTest, EventsBeforeBeginAreNeitherSentNorKept)
{
    host.answer(channel, enabledMethod, true);
    serveWrites();
    adapter.record(QStringLiteral("sync_enter"));
    runPendingEvents();
    EXPECT_TRUE(host.calls().isEmpty());

    adapter.begin();
    runPendingEvents();
    // begin() sends "speech_continue" itself. The earlier "sync_enter" is missing, so it was
    // dropped and not stored for later.
    EXPECT_EQ(sent(handoffMethod), QList<ChannelValue>{"speech_continue"});
}

TEST_F(HostVoiceCatalogHandoffDiagnosticsAdapterTest, WhilePendingTheFirstTwelveEventsWaitAndAreSentInOrder)
{
    host.answer(channel, enabledMethod, true);
    // Holding the answer keeps the adapter undecided, so the events recorded below have to wait.
    host.hold(channel, enabledMethod);
    serveWrites();
    adapter.begin();
    for (int event = 1; event <= 14; ++event)
        adapter.record(QStringLiteral("event_%1").arg(event));
    runPendingEvents();
    EXPECT_TRUE(sent(handoffMethod).isEmpty());

    host.release(channel, enabledMethod);
    runPendingEvents();
    QList<ChannelValue> expected{"speech_continue"};
    // Twelve events are kept, and begin's own "speech_continue" takes the first place, so event_1
    // to event_11 fit (1 + 11 = 12) and event_12 to event_14 are dropped. The oldest are kept, not
    // the newest.
    for (int event = 1; event <= 11; ++event)
        expected.append(QStringLiteral("event_%1").arg(event));
    EXPECT_EQ(sent(handoffMethod), expected);

    adapter.record(QStringLiteral("terminal_list"));
    // Ends the recording: "terminal_list", recorded before it, is still sent, and "after_complete"
    // is not.
    adapter.complete();
    adapter.record(QStringLiteral("after_complete"));
    runPendingEvents();
    EXPECT_EQ(sent(handoffMethod).last(), ChannelValue("terminal_list"));
    // The host's answer is remembered, so later events do not ask again.
    EXPECT_EQ(host.methods(channel).count(enabledMethod), 1);
}

class HostVoiceCatalogDisabledTest : public HostVoiceCatalogHandoffDiagnosticsAdapterTest,
                                     public ::testing::WithParamInterface<HostAnswerCase> { };

TEST_P(HostVoiceCatalogDisabledTest, DropsHandoffEventsButStillSendsSelectionRecords)
{
    // Scripts the answer to the enabling question for this case. Anything but the boolean true
    // turns the handoff events off, the text "true" and an unserved channel included.
    GetParam().script(host, channel, enabledMethod);
    adapter.initialize();
    adapter.begin();
    adapter.record(QStringLiteral("sync_enter"));
    runPendingEvents();
    // The writes are served only now, so a channel left unserved stays so while checking.
    serveWrites();
    adapter.record(QStringLiteral("flow_created"));
    // Sent although the diagnostic is off, and with just the two fields given here.
    adapter.recordVoiceSelection({.event = QStringLiteral("catalog_available"), .catalogCount = 3});
    runPendingEvents();

    EXPECT_TRUE(sent(handoffMethod).isEmpty());
    EXPECT_EQ(sent(selectionMethod),
              (QList<ChannelValue>{ChannelValue{{"event", "catalog_available"}, {"catalog_count", 3}}}));
}

INSTANTIATE_TEST_SUITE_P(Answers, HostVoiceCatalogDisabledTest,
                         ::testing::Values(HostAnswerCase::value("false", false),
                                           HostAnswerCase::value("no answer", ChannelValue()),
                                           HostAnswerCase::value("text true", "true"),
                                           HostAnswerCase::error("error", "diagnostics_failed"),
                                           HostAnswerCase::notImplemented(), HostAnswerCase::unserved()));

// Fields left unset are absent from the map and not sent as null. The second record sets all six
// and so fixes their full order.
TEST_F(HostVoiceCatalogHandoffDiagnosticsAdapterTest, SelectionRecordsCarryOnlyTheGivenKeysInOrder)
{
    serveWrites();
    adapter.recordVoiceSelection(
        {.event = QStringLiteral("voice_selected"), .voiceId = QStringLiteral("voice.ava"), .catalogCount = 4});
    adapter.recordVoiceSelection({.event = QStringLiteral("voice_preview"),
                                  .voiceId = QStringLiteral("voice.ava"),
                                  .attempt = 1,
                                  .catalogCount = 4,
                                  .outcome = QStringLiteral("failed"),
                                  .errorCode = QStringLiteral("speech_synthesis_did_not_start")});
    runPendingEvents();

    const QList<ChannelValue> records = sent(selectionMethod);
    ASSERT_EQ(records.size(), 2);
    EXPECT_EQ(records[0], (ChannelValue{{"event", "voice_selected"}, {"voice_id", "voice.ava"}, {"catalog_count", 4}}));
    EXPECT_EQ(records[1].toMap().keys(),
              (QStringList{"event", "voice_id", "attempt", "catalog_count", "outcome", "error_code"}));
}

TEST_F(HostVoiceCatalogHandoffDiagnosticsAdapterTest, WritesReachTheHostOneAtATimeInCallOrder)
{
    host.answer(channel, enabledMethod, true);
    serveWrites();
    // The held first write blocks the queue, so the order in which the later ones start can be
    // seen.
    host.hold(channel, handoffMethod);
    adapter.begin();
    runPendingEvents();
    adapter.recordVoiceSelection({.event = QStringLiteral("catalog_error")});
    adapter.record(QStringLiteral("terminal_error"));
    runPendingEvents();
    // The selection record and "terminal_error" are already recorded but must not reach the host
    // while "speech_continue" is unanswered. Both kinds wait in the same queue.
    EXPECT_EQ(host.methods(channel), (QStringList{enabledMethod, handoffMethod}));

    host.release(channel, handoffMethod);
    runPendingEvents();
    EXPECT_EQ(host.methods(channel), (QStringList{enabledMethod, handoffMethod, selectionMethod, handoffMethod}));
}

TEST_F(HostVoiceCatalogHandoffDiagnosticsAdapterTest, FailedWritesDoNotHoldUpTheNext)
{
    host.answer(channel, enabledMethod, true);
    host.answerError(channel, handoffMethod, QStringLiteral("system_voice_catalog_invalid_handoff_diagnostic"));
    adapter.begin();
    // Nothing answers the selection method yet, so this write fails as the handoff write before it
    // did. The host still records the call, which gives the two counted at the end.
    adapter.recordVoiceSelection({.event = QStringLiteral("catalog_error")});
    runPendingEvents();
    host.answer(channel, selectionMethod);
    adapter.recordVoiceSelection({.event = QStringLiteral("voice_selected")});
    runPendingEvents();

    EXPECT_EQ(sent(selectionMethod).size(), 2);
}

} // namespace
} // namespace kelmora::test
