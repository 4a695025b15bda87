/*
 * Drives a conversation screen with hand-made session states and checks what its controller does
 * with them: composer mode, draft, clear confirmation, advertisement and history scrolling. Most
 * tests open the screen, often from a launch-debug map that fixes the starting mode and draft,
 * emit a state, and read the controller's fields. Some effects come only with a later frame or
 * after a wait, so the calls to frame and settleScreen belong to the scenario. The scrolling tests
 * attach a fake position that records animations and jumps.
 */
#include "app/screens/conversation/history/conversation_history_end_scroller.h"
#include "tests/app/screens/conversation/conversation_screen_fixture.h"
#include "tests/support/fake_history_scroll_position.h"

namespace kelmora::test {
namespace {

using namespace std::chrono_literals;

// The fixed draft lets a test tell a kept draft ("my draft") from an emptied or replaced one.
json::Json seededMode(const char* mode)
{
    return json::Json{{"ConversationScreen._composerMode", mode}, {"ConversationScreen.composerDraft", "my draft"}};
}

// The status is written last, so callers name only the other fields they need, as in stateOf(idle,
// {.text = "given back", .restoreDraft = true}).
ConversationState stateOf(ConversationStatus status, ConversationState state = {})
{
    state.status = status;
    return state;
}

TEST_F(ConversationScreenTest, SessionStatesMoveTheComposerModeAndTheDraft)
{
    struct Case {
        const char* name;
        const char* seededMode;
        ConversationState state;
        ComposerMode mode;
        QString draft;
    };
    // The seeded mode matters as much as the state: a failure turns recording into idle but leaves
    // transcribed as it is, since a finished transcript is no longer a running dictation. Text in
    // a state reaches the draft only with restoreDraft: "hel" while listening leaves "my draft" in
    // place, while "given back" replaces it.
    const QList<Case> cases{
        {"listening starts recording", "processing", stateOf(ConversationStatus::listening, {.text = "hel"}),
         ComposerMode::recording, "my draft"},
        {"recognizing after recording awaits the transcript", "recording", stateOf(ConversationStatus::recognizing),
         ComposerMode::awaitingTranscript, "my draft"},
        {"recognizing leaves a transcript alone", "transcribed", stateOf(ConversationStatus::recognizing),
         ComposerMode::transcribed, "my draft"},
        {"a failure ends a dictation", "recording", stateOf(ConversationStatus::failed), ComposerMode::idle,
         "my draft"},
        {"a failure leaves a transcript alone", "transcribed", stateOf(ConversationStatus::failed),
         ComposerMode::transcribed, "my draft"},
        {"idle with speech feedback ends a dictation", "processing",
         stateOf(ConversationStatus::idle, {.speechFeedback = SpeechInputFeedback::noSpeech}), ComposerMode::idle,
         "my draft"},
        {"idle without feedback keeps the dictation", "recording", stateOf(ConversationStatus::idle),
         ComposerMode::recording, "my draft"},
        {"a given-back draft replaces the draft", "recording",
         stateOf(ConversationStatus::idle, {.text = "given back", .restoreDraft = true}), ComposerMode::idle,
         "given back"},
        {"waiting empties the draft", "transcribed", stateOf(ConversationStatus::waiting, {.text = "sent"}),
         ComposerMode::transcribed, ""},
        {"a spoken reply replaces the draft", "transcribed",
         stateOf(ConversationStatus::speaking, {.turn = exchangeTurn("turn-1")}), ComposerMode::idle, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        openScreenWithLaunchDebug(seededMode(c.seededMode));
        emitState(c.state);
        EXPECT_EQ(fields().composerMode, c.mode);
        EXPECT_EQ(controller->messageDraft()->text(), c.draft);
        EXPECT_EQ(fields().sessionState.status, c.state.status);
        // Each row needs a fresh screen, because the launch-debug map is read only when one is
        // made. The old controller is disposed and destroyed before the next row opens its own.
        controller->dispose();
        controller.reset();
        settleScreen(300ms);
    }
}

TEST_F(ConversationScreenTest, ASpokenReplyHandsTheOldDraftOverAfterTheFrameAndAsksForTheFocus)
{
    openScreenWithLaunchDebug(seededMode("idle"));
    // A QPointer turns null when its object is destroyed, so it shows when the old draft goes
    // without keeping it alive.
    const QPointer<ComposerDraft> submitted = controller->messageDraft();
    int focusRequests = 0;
    QObject::connect(controller.get(), &ConversationScreenController::composerFocusRequested, [&] { ++focusRequests; });
    emitState(stateOf(ConversationStatus::speaking, {.turn = exchangeTurn("turn-1")}));
    // The controller already has its new draft here, while the old object still exists; anything
    // that holds the old pointer during this frame stays valid.
    EXPECT_NE(controller->messageDraft(), submitted.data());
    EXPECT_FALSE(submitted.isNull()) << "the old draft lives until the frame ends";
    frame();
    EXPECT_TRUE(submitted.isNull());
    EXPECT_EQ(focusRequests, 1);
}

TEST_F(ConversationScreenTest, TheLaunchDebugMapIsReadOnceWhenTheScreenIsMade)
{
    openScreen();
    // The map changes after the screen was made, so a screen that read it again would now show the
    // confirmation open.
    store->setLaunchDebug(json::Json{{"ConversationScreen._clearOpen", true}});
    frame();
    EXPECT_FALSE(fields().clearOpen);
}

TEST_F(ConversationScreenTest, AWaitingStateClosesTheClearConfirmation)
{
    openScreenWithLaunchDebug(json::Json{{"ConversationScreen._clearOpen", true}});
    ASSERT_TRUE(fields().clearOpen);
    emitState(stateOf(ConversationStatus::waiting));
    EXPECT_FALSE(fields().clearOpen);
}

TEST_F(ConversationScreenTest, WhileAnActionMessageIsPendingTheLearnersDraftIsLeftAlone)
{
    // The held reply keeps the turn waiting, which leaves the action message pending until the
    // test emits the next state itself.
    replies.answers = {{.reply = TutorReply{"Sure."}, .held = true}};
    openScreenWithLaunchDebug(json::Json{{"ConversationScreen.composerDraft", "my own words"}});
    controller->changeTopic();
    settleScreen(200ms);
    ASSERT_EQ(fields().pendingActionMessage, conversationTopicChangeMessage());
    EXPECT_EQ(fields().sessionState.status, ConversationStatus::waiting);
    // A waiting state normally empties the draft; here the message sent is the topic change and
    // not the learner's text, so the text stays.
    EXPECT_EQ(controller->messageDraft()->text(), QStringLiteral("my own words"));

    // The same kind of state replaces the draft in the table above. With an action message
    // pending, its text is dropped and only the pending mark is cleared.
    emitState(stateOf(ConversationStatus::idle, {.text = "the action message", .restoreDraft = true}));
    EXPECT_EQ(controller->messageDraft()->text(), QStringLiteral("my own words"));
    EXPECT_EQ(fields().pendingActionMessage, std::nullopt);
    EXPECT_EQ(fields().composerMode, ComposerMode::idle);
    // Lets the held reply finish instead of leaving it open when the test ends.
    replies.releaseOldest();
}

TEST_F(ConversationScreenTest, ADueAdvertisementIsHandedOverOncePerScreen)
{
    openScreen();
    const ConversationState due
        = stateOf(ConversationStatus::completed, {.turn = exchangeTurn("turn-10"), .advertisementDue = true});
    emitState(due);
    // The second, identical state still says that an advertisement is due; the controller's own
    // advertisementHandedOver flag is what stops a second handover.
    emitState(due);
    EXPECT_EQ(advertisements, QStringList{"Nice!"});
    EXPECT_TRUE(fields().advertisementHandedOver);
}

TEST_F(ConversationScreenTest, ANavigatorRefusingTheAdvertisementReachesTheErrorSinkAndIsNotAskedAgain)
{
    openScreen();
    int asked = 0;
    ConversationScreenExits refusing{.showAdvertisementAfterCompletedTurn = [&](const TutorReply&) {
        ++asked;
        throw StateError(QStringLiteral("Application data must load successfully before navigation."));
    }};
    // The exits are fixed at construction, so the fixture's controller has to be replaced. It is
    // disposed first because the assignment destroys it only after the new one has been built, and
    // for that moment both exist.
    controller->dispose();
    controller = std::make_unique<ConversationScreenController>(
        ConversationScreenServices{.store = *store,
                                   .conversationService = *service,
                                   .frames = frames,
                                   .learnerLanguageTag = [this] { return languageTag; },
                                   .localizations = [this] { return english; }},
        std::move(refusing), ConversationScreenRequest{.tutor = testTutor()});
    const ConversationState due
        = stateOf(ConversationStatus::completed, {.turn = exchangeTurn("turn-10"), .advertisementDue = true});
    emitState(due);
    emitState(due);
    // The handover counts as done even when it throws. One call and one sunk error for two due
    // states show that the exception neither escapes nor causes another try.
    EXPECT_EQ(asked, 1);
    EXPECT_EQ(sunkContexts(), QStringList{"conversation_screen.session_state"});
}

TEST_F(ConversationScreenTest, AFrozenWaitingPresentationIgnoresSessionStates)
{
    // These two seeds freeze the screen in a waiting presentation that shows the given transcript;
    // the idle state below must change neither status nor text.
    openScreenWithLaunchDebug(json::Json{{"ConversationScreen.waitingForTutor", true},
                                         {"ConversationScreen.pendingReplyTranscript", "Is it far?"}});
    emitState(stateOf(ConversationStatus::idle));
    EXPECT_EQ(fields().sessionState.status, ConversationStatus::waiting);
    EXPECT_EQ(fields().sessionState.text, QStringLiteral("Is it far?"));
}

TEST_F(ConversationScreenTest, AfterDisposalLateStatesAndStoreChangesTouchNothing)
{
    openScreen();
    controller->dispose();
    // Counted after dispose, so a change reported by the disposal itself does not matter; only
    // later ones would raise it.
    const int changesAtDisposal = changes;
    const ConversationScreenFields before = fields();
    emitState(stateOf(ConversationStatus::listening));
    // The second source of late changes: the store outlives the controller and may still change
    // after the screen is gone.
    runCoroutine(store->saveUserProfile(UserProfile{QStringLiteral("Ann"), EnglishLevel::advanced}));
    settleScreen(300ms);
    EXPECT_EQ(changes, changesAtDisposal);
    EXPECT_EQ(fields().composerMode, before.composerMode);
    EXPECT_EQ(controller->session().state().status, ConversationStatus::disposed);
    EXPECT_EQ(controller->messageDraft(), nullptr);
}

TEST_F(ConversationScreenTest, AFailureCardIsBroughtIntoViewOnceLikeANewTurn)
{
    compose(stateWith({exchangeTurn("turn-1")}));
    openScreen();
    FakeHistoryScrollPosition position;
    position.currentMaximum = 800;
    controller->historyEndScroller().attach(&position);
    frame(8);
    // This first animation reveals the stored history. It must be over before the failure comes,
    // or the later counts would mix the two.
    ASSERT_EQ(position.animations.size(), 1u);

    // The failure card stands below the visible history.
    position.currentMaximum = 1100;
    emitState(stateOf(ConversationStatus::failed));
    frame(8);
    ASSERT_EQ(position.animations.size(), 2u);
    EXPECT_EQ(position.animations.back().target, 1100);
    // The same failure again (a redraw) moves nothing.
    position.currentOffset = 500;
    // The offset was moved to 500 to stand for a learner who scrolled up; a repeated failure must
    // not pull the view back down.
    emitState(stateOf(ConversationStatus::failed));
    frame(8);
    EXPECT_EQ(position.animations.size(), 2u);
    // The position is a local and is destroyed before the fixture's controller, so the scroller
    // must let go of it first.
    controller->historyEndScroller().attach(nullptr);
}

TEST_F(ConversationScreenTest, ASpokenReplyJumpsTheHistoryToItsEndButNothingMovesWhileListening)
{
    compose(stateWith({exchangeTurn("turn-1")}));
    openScreen();
    FakeHistoryScrollPosition position;
    position.currentMaximum = 800;
    controller->historyEndScroller().attach(&position);
    frame(8); // the animated reveal of the stored history
    ASSERT_EQ(position.animations.size(), 1u);

    position.currentMaximum = 1000;
    emitState(stateOf(ConversationStatus::speaking, {.turn = exchangeTurn("turn-2")}));
    frame(8);
    // A spoken reply jumps to the new end of 1000 without animation, unlike the reveal of the
    // stored history above.
    EXPECT_EQ(position.jumps, std::vector<double>{1000});

    emitState(stateOf(ConversationStatus::listening));
    position.currentMaximum = 1200;
    // Both ways to ask for a move are tried while listening, with the end now at 1200. The jump
    // list must not gain that value.
    controller->historyEndScroller().revealAfterLayout(true);
    controller->historyEndScroller().onHistoryMetricsChanged();
    frame(8);
    EXPECT_EQ(position.jumps, std::vector<double>{1000});
    controller->historyEndScroller().attach(nullptr);
}

} // namespace
} // namespace kelmora::test
