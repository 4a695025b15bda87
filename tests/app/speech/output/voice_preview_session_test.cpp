/*
 * Drives a voice preview session over a fake host, from the request for a sample to its end. The
 * fixture scripts the host's answers, starts a session from the speech output service and records
 * the last attempt at each change the session signals. A test requests a sample, runs the pending
 * events so that the host's answer arrives, and then lets the host report the end or stops the
 * sample. Tests that need a sample stuck between request and start hold back the host's answer to
 * the preview call.
 */
#include "app/channels/contracts/external_capability_failure.h"
#include "app/speech/output/speech_output_service.h"
#include "app/speech/output/voice_preview_session.h"
#include "engine/channel_names.h"
#include "tests/support/pending_events.h"
#include "tests/support/qt_printers.h"
#include "tests/support/run_coroutine.h"
#include "tests/support/shared_english_texts_loaded.h"
#include "tests/support/speech_output_over_fake_host.h"
#include "tests/support/task_probe.h"

#include <gtest/gtest.h>

namespace kelmora::test {
namespace {

using engine::ChannelValue;

const QString channel = QString(channels::speech_synthesis::channel);

SystemVoice voiceWithId(const char* id)
{
    return SystemVoice{QString::fromUtf8(id), QStringLiteral("Ava"), QStringLiteral("en-US"), TutorVoiceGender::female,
                       VoiceQuality::premium};
}

// The fake host and the speech output come from the second base class, which is built before the
// members, so the session can be created in a member initializer. The constructor body runs after
// that and can connect to the finished session.
class VoicePreviewSessionTest : public ::testing::Test, protected SpeechOutputOverFakeHost {
protected:
    VoicePreviewSessionTest()
    {
        loadAppSharedEnglishTexts();
        host.answer(channel, QStringLiteral("preview"));
        host.answer(channel, QStringLiteral("stop"));
        host.answer(channel, QStringLiteral("mark"));
        // The handler captures a plain pointer, not the shared one. A captured shared pointer
        // would keep the session alive through its own connection, and the test that waits for the
        // session to expire could not pass.
        QObject::connect(session.get(), &VoicePreviewSession::changed, [this, watched = session.get()] {
            ++notifications;
            // The last attempt is written down at each notification, also when something else
            // changed, so the same entry can appear more than once. The tests therefore look at
            // the first or last entry or search the list, and do not compare it whole.
            if (watched->lastAttempt())
                outcomes.append(memberName(watched->lastAttempt()->outcome) + u':' + watched->lastAttempt()->voiceId);
        });
    }

    QList<ChannelValue> previewCalls() const
    {
        QList<ChannelValue> calls;
        for (const FakeHost::Call& call : host.calls()) {
            if (call.method == u"preview")
                calls.append(call.arguments);
        }
        return calls;
    }

    // Plays the host's part at the end of a sample: it sends back the previewId taken from the
    // recorded call, which ties the message to that sample. The events run afterwards so that the
    // waiting preview can finish before the test goes on.
    void hostFinishes(const ChannelValue& previewCall)
    {
        runCoroutine(host.callLibrary(channel, QStringLiteral("voicePreviewFinished"),
                                      ChannelValue{{"previewId", previewCall.value(QStringLiteral("previewId"))}}));
        runPendingEvents();
    }

    std::shared_ptr<VoicePreviewSession> session = speechOutput.startVoicePreviewSession();
    int notifications = 0;
    QStringList outcomes;
};

TEST_F(VoicePreviewSessionTest, ASampleGoesFromRequestedToPreviewingToIdle)
{
    TaskProbe<void> previewing(session->preview(voiceWithId("voice.a")));
    // The request is visible at once, before any event has run, while the previewing voice is set
    // only after the host has answered.
    EXPECT_EQ(session->requestedVoiceId(), QStringLiteral("voice.a"));
    EXPECT_FALSE(session->previewingVoiceId());
    runPendingEvents();
    EXPECT_EQ(session->previewingVoiceId(), QStringLiteral("voice.a"));
    ASSERT_EQ(previewCalls().size(), 1);
    EXPECT_EQ(previewCalls()[0].value(QStringLiteral("text")),
              ChannelValue("Hello! This is how I sound. I'm looking forward to talking with you."));
    // The host's answer marks only the start. The task stays open until the host says that the
    // sample has finished.
    EXPECT_FALSE(previewing.isDone());

    hostFinishes(previewCalls()[0]);
    EXPECT_TRUE(previewing.succeeded());
    EXPECT_FALSE(session->previewingVoiceId());
    EXPECT_FALSE(session->requestedVoiceId());
    EXPECT_EQ(outcomes.first(), QStringLiteral("requested:voice.a"));
    // The end of a sample is not an outcome of its own, so "started" is still the last entry after
    // the voice ids have been cleared.
    EXPECT_EQ(outcomes.last(), QStringLiteral("started:voice.a"));
    EXPECT_FALSE(session->lastFailure());
}

TEST_F(VoicePreviewSessionTest, AVoiceTappedBeforeTheFirstStartedSupersedesItWithoutATrace)
{
    // Holding the answer keeps voice.a requested but not started, the state in which the second
    // tap has to arrive.
    host.hold(channel, QStringLiteral("preview"));
    TaskProbe<void> first(session->preview(voiceWithId("voice.a")));
    runPendingEvents();
    TaskProbe<void> second(session->preview(voiceWithId("voice.b")));
    runPendingEvents();
    // The first preview ends although the host's answer is still held back, so being superseded
    // does not wait for the host.
    EXPECT_TRUE(first.succeeded());
    host.release(channel, QStringLiteral("preview"));
    runPendingEvents();

    EXPECT_EQ(session->previewingVoiceId(), QStringLiteral("voice.b"));
    // Once voice.b has taken over, voice.a may count neither as started nor as failed, even after
    // the held answers are released.
    EXPECT_FALSE(outcomes.contains(QStringLiteral("started:voice.a")));
    EXPECT_FALSE(outcomes.contains(QStringLiteral("failed:voice.a")));
    EXPECT_EQ(outcomes.last(), QStringLiteral("started:voice.b"));
    EXPECT_FALSE(second.isDone());
}

// A host error code with the verdict expected from each of the two failure checks. Both flags can
// be false, as for a rejected request, which is neither a missing voice nor an unconfirmed start.
struct FailedStartCase {
    const char* code;
    bool unavailable;
    bool startConfirmationFailure;
};

class VoicePreviewFailedStartTest : public VoicePreviewSessionTest,
                                    public ::testing::WithParamInterface<FailedStartCase> { };

TEST_P(VoicePreviewFailedStartTest, BecomesTheLastFailedAttempt)
{
    // Replaces the successful answer set by the fixture, so the preview fails before it starts and
    // the coroutine can run to its end.
    host.answerError(channel, QStringLiteral("preview"), QString::fromUtf8(GetParam().code));
    runCoroutine(session->preview(voiceWithId("voice.a")));

    ASSERT_TRUE(session->lastAttempt());
    EXPECT_EQ(session->lastAttempt()->outcome, VoicePreviewAttemptOutcome::failed);
    EXPECT_EQ(session->lastAttempt()->attempt, 1);
    EXPECT_EQ(session->lastAttempt()->error, session->lastFailure());
    EXPECT_EQ(session->voiceUnavailable(), GetParam().unavailable);
    EXPECT_EQ(isVoicePermanentlyUnavailable(session->lastFailure()), GetParam().unavailable);
    EXPECT_EQ(isVoicePreviewStartConfirmationFailure(session->lastFailure()), GetParam().startConfirmationFailure);
    EXPECT_FALSE(session->previewingVoiceId());
    EXPECT_FALSE(session->requestedVoiceId());

    // The next request clears the failure.
    host.answer(channel, QStringLiteral("preview"));
    // No pending events are run before the checks below, so the old failure has to go when the
    // request is made, not when the host answers it.
    TaskProbe<void> again(session->preview(voiceWithId("voice.b")));
    EXPECT_FALSE(session->lastFailure());
    EXPECT_FALSE(session->voiceUnavailable());
}

INSTANTIATE_TEST_SUITE_P(Codes, VoicePreviewFailedStartTest,
                         ::testing::Values(FailedStartCase{"speech_synthesis_voice_unavailable", true, false},
                                           FailedStartCase{"speech_synthesis_did_not_start", false, true},
                                           FailedStartCase{"invalid_speech_preview_request", false, false}));

TEST_F(VoicePreviewSessionTest, StopAndClearWithNothingRequestedLeavesTheSpeechAlone)
{
    runCoroutine(session->stopAndClear());
    runPendingEvents();
    // No call at all means that no "stop" was sent either, which could have cut off speech that
    // does not belong to the session. The unchanged stop generation shows the same on the side of
    // the speech output.
    EXPECT_TRUE(host.calls().isEmpty());
    EXPECT_EQ(speechOutput.stopGeneration(), 0);
}

TEST_F(VoicePreviewSessionTest, StopAndClearEndsAPlayingSample)
{
    TaskProbe<void> previewing(session->preview(voiceWithId("voice.a")));
    runPendingEvents();
    runCoroutine(session->stopAndClear());
    runPendingEvents();
    EXPECT_TRUE(previewing.succeeded());
    EXPECT_FALSE(session->previewingVoiceId());
    EXPECT_FALSE(session->requestedVoiceId());
    EXPECT_EQ(host.methods(channel).count(QStringLiteral("stop")), 1);
}

TEST_F(VoicePreviewSessionTest, APreviewStoppedFromOutsideBeforeItStartedEndsWithoutAFailure)
{
    host.hold(channel, QStringLiteral("preview"));
    TaskProbe<void> previewing(session->preview(voiceWithId("voice.a")));
    runPendingEvents();
    // The stop goes to the speech output and not to the session, while the host still holds back
    // the answer to the preview.
    runCoroutine(speechOutput.stopAndClear());
    runPendingEvents();

    EXPECT_TRUE(previewing.succeeded());
    EXPECT_FALSE(session->requestedVoiceId());
    EXPECT_FALSE(session->lastFailure());
    // The attempt remains at "requested": it never started, and an outside stop is not recorded as
    // a failure.
    EXPECT_EQ(session->lastAttempt()->outcome, VoicePreviewAttemptOutcome::requested);
}

TEST_F(VoicePreviewSessionTest, AfterDisposeASampleThatEndsNotifiesNobody)
{
    TaskProbe<void> previewing(session->preview(voiceWithId("voice.a")));
    runPendingEvents();
    session->dispose();
    // Counted after dispose(), so that only notifications caused by the end of the sample could
    // change the number.
    const int before = notifications;
    hostFinishes(previewCalls()[0]);

    EXPECT_TRUE(previewing.succeeded());
    EXPECT_FALSE(session->previewingVoiceId());
    EXPECT_EQ(notifications, before);
}

TEST_F(VoicePreviewSessionTest, ARunningPreviewKeepsItsSessionAliveUntilItEnds)
{
    // A weak pointer observes the session without adding an owner, which the two expiry checks
    // depend on.
    const std::weak_ptr<VoicePreviewSession> watched = session;
    TaskProbe<void> previewing(session->preview(voiceWithId("voice.a")));
    runPendingEvents();
    // Gives up the fixture's own reference. That the session still exists afterwards shows that
    // the running preview holds one.
    session.reset();
    EXPECT_FALSE(watched.expired());

    hostFinishes(previewCalls()[0]);
    EXPECT_TRUE(previewing.succeeded());
    // The probe is still in scope here, so it is the end of the preview that released the session,
    // not the destruction of the task.
    EXPECT_TRUE(watched.expired());
}

} // namespace
} // namespace kelmora::test
