/*
 * Takes the composer through a dictation with a scripted recogniser: start, stop, transcript,
 * cancel and the length limit. The same microphone() call starts, cancels or stops, depending on
 * the composer mode at that moment. The recogniser can hold its starts and stops, which keeps the
 * short modes in between visible until the test completes them.
 */
#include "tests/app/screens/conversation/conversation_screen_fixture.h"

namespace kelmora::test {
namespace {

using namespace std::chrono_literals;

class ConversationScreenDictationTest : public ConversationScreenTest {
protected:
    // The base set-up has to run first; one real turn is then stored, so no greeting competes with
    // the dictation.
    void SetUp() override
    {
        ConversationScreenTest::SetUp();
        compose(stateWith({exchangeTurn("turn-1")}));
    }

    // A failed ASSERT here leaves only this helper, so the calling test would carry on after it.
    void startDictation()
    {
        controller->microphone();
        settleScreen(300ms);
        ASSERT_EQ(fields().composerMode, ComposerMode::recording);
    }
};

TEST_F(ConversationScreenDictationTest, ADictationMovesTheComposerThroughItsModesAndLeavesTheTextInTheDraft)
{
    struct Case {
        QString heard;
        ComposerMode mode;
        QString draft;
    };
    // A transcript of nothing but spaces counts as nothing heard: the composer returns to idle
    // with an empty draft.
    for (const Case& c :
         {Case{"I like tea", ComposerMode::transcribed, "I like tea"}, Case{"   ", ComposerMode::idle, ""}}) {
        openScreen();
        startDictation();
        recognition.transcript = c.heard;
        // Without the hold the stop could finish while the screen settles, and awaitingTranscript
        // would be missed.
        recognition.holdStops = true;
        controller->microphone();
        settleScreen(300ms);
        EXPECT_EQ(fields().composerMode, ComposerMode::awaitingTranscript);
        recognition.holdStops = false;
        for (SharedCompletion<void>& stop : recognition.heldStops)
            stop.complete();
        // Completed stops are removed so that the second case does not complete them again.
        recognition.heldStops.clear();
        settleScreen(500ms);
        EXPECT_EQ(fields().composerMode, c.mode);
        EXPECT_EQ(controller->messageDraft()->text(), c.draft);
        controller->dispose();
    }
}

TEST_F(ConversationScreenDictationTest, PressingTheMicrophoneWhileTheStartIsPendingCancelsIt)
{
    recognition.holdStarts = true;
    openScreen();
    controller->microphone();
    settleScreen(300ms);
    ASSERT_EQ(fields().composerMode, ComposerMode::processing);
    // The start is still pending, so this press cancels it and does not stop a recording.
    controller->microphone();
    EXPECT_EQ(fields().composerMode, ComposerMode::idle);
    // The recogniser's start succeeds only after the cancel, and this late success must not bring
    // the recording back.
    for (SharedCompletion<void>& start : recognition.heldStarts)
        start.complete();
    settleScreen(300ms);
    EXPECT_NE(fields().composerMode, ComposerMode::recording);
    EXPECT_NE(controller->session().state().status, ConversationStatus::listening);
}

TEST_F(ConversationScreenDictationTest, ALiveTranscriptOfTheFullLengthStopsTheDictation)
{
    struct Case {
        int length;
        bool stops;
    };
    // With stops held, a dictation that was stopped remains in awaitingTranscript, where the check
    // can see it.
    recognition.holdStops = true;
    // The four spaces around the text are not counted: 8999 units make a snapshot of 9003 and
    // still do not stop it, while 9000 do.
    for (const Case& c : {Case{8999, false}, Case{9000, true}}) {
        openScreen();
        startDictation();
        recognition.emitSnapshot(QStringLiteral("  ") + QString(c.length, u'a') + QStringLiteral("  "));
        EXPECT_EQ(fields().composerMode == ComposerMode::awaitingTranscript, c.stops) << c.length;
        controller->dispose();
        settleScreen(300ms);
    }
}

TEST_F(ConversationScreenDictationTest, StartingADictationInterruptsTheGreetingInTheLogOnly)
{
    compose(stateWith());
    openScreen();
    controller->microphone();
    // Unlike a send, which makes audio idle at once, starting to record writes the interruption
    // line and leaves this flag as it was.
    EXPECT_FALSE(fields().audioIdle);
    EXPECT_TRUE(notices.contains(
        QStringLiteral("event=sequence_interrupted tutor=mila stage=learner_started_recording error_type=none")));
}

} // namespace
} // namespace kelmora::test
