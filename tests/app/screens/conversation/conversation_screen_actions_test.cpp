/*
 * Runs the screen controller's actions against scripted replies and checks the stored turns,
 * screen fields, exits and reported errors. A test composes a stored state, opens the screen,
 * sometimes with seeded launch values that put it straight into a given mode, calls actions and
 * lets the screen settle before reading results. Sending, retrying and editing share the message
 * draft and the session status, while the menu and finish tests read the open flags and the list
 * of exits. Where a screen is opened more than once in a test, the previous controller is disposed
 * first.
 */
#include "app/conversation/guards/learner_message_limit.h"
#include "tests/app/screens/conversation/conversation_screen_fixture.h"

namespace kelmora::test {
namespace {

using namespace std::chrono_literals;

// Takes away just the US female voice of the test configuration, which is enough for the replay
// test below to find no voice for its dialect.
UserConfiguration withoutVoices()
{
    UserConfiguration configuration = testConfiguration();
    configuration.usFemaleVoiceId.reset();
    return configuration;
}

TEST_F(ConversationScreenTest, BlankAndTooLongMessagesAreNotSent)
{
    compose(stateWith({exchangeTurn("turn-1")}));
    openScreen();
    const QString longest = QString(9000, u'a');
    // Trimming decides both cases: the first text becomes empty, the second keeps 9000 + 1 = 9001
    // units and is one too long.
    for (const QString& text : {QStringLiteral("   "), QStringLiteral(" ") + longest + QStringLiteral("b ")}) {
        controller->submit(text);
        // Gives a wrongly accepted message time to reach the request list before that list is
        // found empty.
        settleScreen(200ms);
    }
    EXPECT_TRUE(replies.requests.isEmpty());
    // 9002 units before trimming and exactly 9000 after it, so the limit is inclusive and the
    // outer spaces do not count.
    controller->submit(QStringLiteral(" ") + longest + QStringLiteral(" "));
    settleScreen(200ms);
    EXPECT_EQ(replies.requests.size(), 1) << "9000 units after trimming still go out";
}

TEST_F(ConversationScreenTest, ATypedMessageBecomesATurnAndLeavesAnEmptyDraft)
{
    compose(stateWith({exchangeTurn("turn-1")}));
    openScreen();
    controller->messageDraft()->setTextWithCaretAtEnd(QStringLiteral("I baked bread."));
    controller->send();
    settleScreen();
    ASSERT_EQ(storedTurns().size(), 2);
    EXPECT_EQ(storedTurns().at(1).userMessage, QStringLiteral("I baked bread."));
    EXPECT_EQ(storedTurns().at(1).inputChannel, LearnerInputChannel::typed);
    EXPECT_EQ(controller->messageDraft()->text(), QString());
    EXPECT_EQ(fields().composerMode, ComposerMode::idle);
}

TEST_F(ConversationScreenTest, ADictatedMessageGoesOutOnTheSpeechChannelEvenAfterItWasRetyped)
{
    // The seeds open the screen as if a dictation had just been transcribed, without going through
    // the recogniser.
    compose(stateWith({exchangeTurn("turn-1")}));
    openScreenWithLaunchDebug(json::Json{{"ConversationScreen._composerMode", "transcribed"},
                                         {"ConversationScreen.composerDraft", "i baked bred"}});
    // The whole text is replaced, yet the composer mode is still transcribed, and that mode
    // decides the channel of the stored turn.
    controller->messageDraft()->setTextWithCaretAtEnd(QStringLiteral("I baked bread."));
    controller->send();
    settleScreen();
    ASSERT_EQ(storedTurns().size(), 2);
    EXPECT_EQ(storedTurns().at(1).inputChannel, LearnerInputChannel::speech);
}

TEST_F(ConversationScreenTest, AClearedDictationLeavesWhatIsTypedNextTyped)
{
    compose(stateWith({exchangeTurn("turn-1")}));
    openScreenWithLaunchDebug(json::Json{{"ConversationScreen._composerMode", "transcribed"},
                                         {"ConversationScreen.composerDraft", "i baked bred"}});
    controller->editMessageDraft(QStringLiteral("i baked"));
    EXPECT_EQ(fields().composerMode, ComposerMode::transcribed) << "an edit keeps the dictation";
    // Emptying the draft is what ends the dictation: the mode falls back to idle, so the text
    // entered next is stored as typed.
    controller->editMessageDraft(QString());
    EXPECT_EQ(fields().composerMode, ComposerMode::idle);
    controller->editMessageDraft(QStringLiteral("I typed this."));
    controller->send();
    settleScreen();
    ASSERT_EQ(storedTurns().size(), 2);
    EXPECT_EQ(storedTurns().at(1).userMessage, QStringLiteral("I typed this."));
    EXPECT_EQ(storedTurns().at(1).inputChannel, LearnerInputChannel::typed);
}

TEST_F(ConversationScreenTest, RetryingAFailedActionMessageSendsTheActionMessageAgain)
{
    // The scripted answer is an error, which leaves the session failed with the topic change
    // message still pending.
    replies.answers = {{.error = std::make_exception_ptr(modelFailure(QStringLiteral("worker_timeout")))}};
    compose(stateWith({exchangeTurn("turn-1")}));
    // The learner's own draft is present from the start, so the test can tell whether the action
    // message or its retry overwrites it.
    openScreenWithLaunchDebug(json::Json{{"ConversationScreen.composerDraft", "my own words"}});
    controller->changeTopic();
    settleScreen();
    ASSERT_EQ(fields().sessionState.status, ConversationStatus::failed);
    EXPECT_EQ(fields().pendingActionMessage, conversationTopicChangeMessage());
    replies.answers = {{.reply = TutorReply{"Let's talk about tea."}}};
    // The failed attempt is already in the list, so the retry is counted from here and must add
    // exactly one request.
    const qsizetype requestsBefore = replies.requests.size();
    controller->retryFailedMessage();
    settleScreen();
    ASSERT_EQ(replies.requests.size(), requestsBefore + 1);
    // The retry has to take its text from the pending action message; taking it from the draft
    // would send the learner's unfinished words.
    EXPECT_EQ(storedTurns().last().userMessage, conversationTopicChangeMessage());
    EXPECT_EQ(controller->messageDraft()->text(), QStringLiteral("my own words"));
    EXPECT_EQ(fields().pendingActionMessage, std::nullopt);
}

TEST_F(ConversationScreenTest, EditingAFailedMessageGivesItBackAfterTheFrame)
{
    replies.answers = {{.error = std::make_exception_ptr(modelFailure(QStringLiteral("worker_timeout")))}};
    compose(stateWith({exchangeTurn("turn-1")}));
    openScreen();
    controller->submit(QStringLiteral("Where is the bakery?"));
    settleScreen();
    ASSERT_EQ(fields().sessionState.status, ConversationStatus::failed);
    // The status returns to idle within this call, but the text reaches the draft one frame later,
    // so both moments are checked separately.
    controller->editFailedMessage();
    EXPECT_EQ(fields().sessionState.status, ConversationStatus::idle);
    EXPECT_EQ(controller->messageDraft()->text(), QString()) << "the draft comes back after the frame";
    frame();
    EXPECT_EQ(controller->messageDraft()->text(), QStringLiteral("Where is the bakery?"));
    // The message is 20 units long, so the caret stands at its end.
    EXPECT_EQ(controller->messageDraft()->caret(), 20);
}

TEST_F(ConversationScreenTest, EditingWithoutAFailedMessageChangesNothingAndReachesTheErrorSink)
{
    compose(stateWith({exchangeTurn("turn-1")}));
    // The second seed shows a reply error on screen with a transcript but with no failed message
    // in the session, so the error display alone must not make editing possible.
    for (const json::Json& seeds : {json::Json::object(),
                                    json::Json{{"ConversationScreen.presentation", "tutorReplyError"},
                                               {"ConversationScreen.tutorReplyErrorTranscript", " Is it far? "}}}) {
        // Errors gathered by the previous round would break the count of one below.
        sunk.clear();
        openScreenWithLaunchDebug(seeds);
        const int changesBefore = changes;
        const ConversationStatus statusBefore = fields().sessionState.status;
        const QString draftBefore = controller->messageDraft()->text();
        controller->editFailedMessage();
        // Restoring a draft waits for a frame, so two frames are run to catch a late change too.
        frame(2);
        EXPECT_EQ(changes, changesBefore);
        EXPECT_EQ(fields().sessionState.status, statusBefore);
        EXPECT_EQ(controller->messageDraft()->text(), draftBefore);
        ASSERT_EQ(sunk.size(), 1);
        EXPECT_EQ(sunk[0].context, QStringLiteral("conversation_screen.edit_failed_message"));
        EXPECT_EQ(sunk[0].message, QStringLiteral("There is no failed learner message to edit."));
        controller->dispose();
        controller.reset();
    }
}

TEST_F(ConversationScreenTest, FinishingAPracticeLeavesAtOnceAndAMainConversationAsksFirst)
{
    compose(stateWith({exchangeTurn("turn-1")}));
    openScreen(trainingRequest());
    // A practice exits directly, so no confirmation opens; the main conversation opened below goes
    // through one.
    controller->requestFinish();
    EXPECT_EQ(exits, QStringList{"finish"});
    EXPECT_FALSE(fields().finishOpen);
    controller->dispose();

    exits.clear();
    openScreenWithLaunchDebug(
        json::Json{{"ConversationScreen._profileOpen", true}, {"ConversationScreen._composerMode", "recording"}});
    // Asking to finish also closes the open profile menu and ends the seeded recording, so the
    // confirmation stands alone.
    controller->requestFinish();
    EXPECT_TRUE(exits.isEmpty());
    EXPECT_TRUE(fields().finishOpen);
    EXPECT_FALSE(fields().profileOpen);
    EXPECT_EQ(fields().composerMode, ComposerMode::idle);
    controller->cancelFinish();
    // Cancelling has closed the confirmation, so this call must do nothing; the exit comes only
    // after a new request and its confirmation.
    controller->confirmFinish();
    EXPECT_TRUE(exits.isEmpty()) << "a closed confirmation confirms nothing";
    controller->requestFinish();
    controller->confirmFinish();
    EXPECT_EQ(exits, QStringList{"finish"});
}

TEST_F(ConversationScreenTest, MenusDoNotOpenWhileATurnIsInFlightButAlwaysClose)
{
    // The held reply keeps the session waiting until releaseOldest(), which gives the test a
    // stable moment with a turn in flight.
    replies.answers = {{.reply = TutorReply{"Sure."}, .held = true}};
    compose(stateWith({exchangeTurn("turn-1")}));
    // The language menu is seeded open before the send, because it could not be opened once the
    // turn is in flight.
    openScreenWithLaunchDebug(json::Json{{"ConversationScreen._uiLanguageMenuOpen", true}});
    controller->submit(QStringLiteral("Hello"));
    settleScreen(200ms);
    ASSERT_EQ(fields().sessionState.status, ConversationStatus::waiting);
    controller->openProfileMenu();
    controller->setDialectOpen(true);
    controller->requestVoiceChangeAfterInterrupt();
    EXPECT_FALSE(fields().profileOpen);
    EXPECT_FALSE(fields().dialectOpen);
    EXPECT_TRUE(exits.isEmpty());
    // Closing must still work while the turn is in flight, otherwise a menu left open would stay
    // over the screen; opening it again right after is refused.
    controller->setUiLanguageOpen(false);
    EXPECT_FALSE(fields().uiLanguageMenuOpen);
    controller->setUiLanguageOpen(true);
    EXPECT_FALSE(fields().uiLanguageMenuOpen);
    // Lets the held turn finish before the test ends.
    replies.releaseOldest();
    settleScreen();
}

TEST_F(ConversationScreenTest, HeaderMenusKeepOneOpen)
{
    compose(stateWith({exchangeTurn("turn-1")}));
    openScreen();
    controller->openProfileMenu();
    EXPECT_TRUE(fields().profileOpen);
    // Opening one menu closes the one before it, so each step checks the newly opened flag
    // together with the previous one.
    controller->setDialectOpen(true);
    EXPECT_TRUE(fields().dialectOpen);
    EXPECT_FALSE(fields().profileOpen);
    controller->setUiLanguageOpen(true);
    EXPECT_TRUE(fields().uiLanguageMenuOpen);
    EXPECT_FALSE(fields().dialectOpen);
    controller->toggleClearAfterInterrupt();
    EXPECT_TRUE(fields().clearOpen);
    controller->openProfileMenu();
    EXPECT_TRUE(fields().profileOpen);
    EXPECT_FALSE(fields().clearOpen);
    EXPECT_FALSE(fields().uiLanguageMenuOpen);
    controller->selectDialect(EnglishDialect::uk);
    settleScreen(100ms);
    EXPECT_EQ(exits, QStringList{"variant"});
}

// The expected mode is read right after the action, so the dictation has to stop within the call
// itself. The language menu is the one case that leaves the recording running.
TEST_F(ConversationScreenTest, HeaderActionsStopADictationFirstButTheLanguageMenuDoesNot)
{
    struct Case {
        const char* name;
        std::function<void(ConversationScreenController&)> act;
        ComposerMode mode;
    };
    const Case cases[] = {
        {"profile menu", [](ConversationScreenController& c) { c.openProfileMenu(); }, ComposerMode::idle},
        {"dialect menu", [](ConversationScreenController& c) { c.setDialectOpen(true); }, ComposerMode::idle},
        {"clear", [](ConversationScreenController& c) { c.toggleClearAfterInterrupt(); }, ComposerMode::idle},
        {"voice change", [](ConversationScreenController& c) { c.requestVoiceChangeAfterInterrupt(); },
         ComposerMode::idle},
        {"finish", [](ConversationScreenController& c) { c.requestFinish(); }, ComposerMode::idle},
        {"language menu", [](ConversationScreenController& c) { c.setUiLanguageOpen(true); }, ComposerMode::recording},
    };
    compose(stateWith({exchangeTurn("turn-1")}));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        openScreenWithLaunchDebug(json::Json{{"ConversationScreen._composerMode", "recording"}});
        c.act(*controller);
        EXPECT_EQ(fields().composerMode, c.mode);
        // Lets the action's later work, such as the voice change exit, happen before the screen is
        // disposed.
        settleScreen(100ms);
        controller->dispose();
        controller.reset();
        settleScreen(100ms);
    }
    // The exits add up over all six cases. Only the voice change leaves the screen; the finish
    // case has merely opened its confirmation.
    EXPECT_EQ(exits, QStringList{"voice-change"}) << "a main conversation asks before it finishes";
}

TEST_F(ConversationScreenTest, ClearingSpeaksTheGreetingAgainOverTheEmptyConversation)
{
    compose(stateWith({exchangeTurn("turn-1")}));
    openScreen();
    settleScreen(200ms);
    // Nothing has been spoken up to here, so whatever is found after the clear was caused by it.
    ASSERT_TRUE(spoken.isEmpty()) << "a conversation with turns is not greeted";
    controller->toggleClearAfterInterrupt();
    controller->confirmClear();
    EXPECT_FALSE(fields().clearOpen);
    settleScreen();
    EXPECT_TRUE(storedTurns().isEmpty());
    // value(0) gives an empty string when nothing was spoken, so the check fails without reading
    // past the list.
    EXPECT_EQ(spokenTexts().value(0), QStringLiteral("Back again?")) << "the next greeting of the tutor";
    EXPECT_TRUE(spokenTexts().contains(sharedText(SharedText::namesNoticeBody)));
}

TEST_F(ConversationScreenTest, PickingTheCurrentModeOnlyClosesTheMenu)
{
    ConversationTurn turn = exchangeTurn("turn-1");
    // The goal stored with the last reply makes vent the current mode, so picking vent is no
    // change and picking decide is.
    turn.tutorReply.learnerGoal = LearnerGoal::vent;
    compose(stateWith({turn}));
    openScreen();
    controller->toggleModeMenu();
    ASSERT_TRUE(fields().modeMenuOpen);
    controller->pickMode(*ConversationModeChoice::forGoal(LearnerGoal::vent));
    EXPECT_FALSE(fields().modeMenuOpen);
    settleScreen(200ms);
    EXPECT_TRUE(replies.requests.isEmpty());
    // A different mode is sent as a learner message, so the pick shows up as a stored turn with
    // that mode's own text.
    controller->pickMode(*ConversationModeChoice::forGoal(LearnerGoal::decide));
    settleScreen();
    EXPECT_EQ(storedTurns().last().userMessage, ConversationModeChoice::forGoal(LearnerGoal::decide)->message());
}

TEST_F(ConversationScreenTest, FocusActionsWaitForAnIdleComposerAndAnOpenDailyLimit)
{
    compose(stateWith({exchangeTurn("turn-1")}));
    openScreenWithLaunchDebug(json::Json{{"ConversationScreen._composerMode", "recording"}});
    // Neither action may take effect while the composer is recording: the menu stays closed here.
    controller->toggleModeMenu();
    controller->changeTopic();
    EXPECT_FALSE(fields().modeMenuOpen);
    controller->dispose();

    openScreenWithLaunchDebug(
        json::Json{{"ConversationScreen._modeMenuOpen", true}, {"ConversationScreen.dailyRemainingSeconds", 0}});
    EXPECT_TRUE(dailyLimit.view().blocks());
    controller->changeTopic();
    settleScreen(200ms);
    // An idle composer is not enough: with the limit reached, the topic change sends no request.
    EXPECT_TRUE(replies.requests.isEmpty());
    dailyLimit.limitReached(DailyLimitScope::service);
    EXPECT_FALSE(fields().modeMenuOpen) << "a reached limit closes the mode menu";
}

TEST_F(ConversationScreenTest, ReplaysWithoutATutorVoiceReachTheErrorSink)
{
    compose(ApplicationState(ApplicationState::Values{.userConfiguration = withoutVoices(),
                                                      .conversations = {{testTutor().id, {exchangeTurn("turn-1")}}},
                                                      .completedTurnCount = 1}));
    openScreen();
    // The plain text and the full reply take different entry points, but both must report the
    // missing voice under the same context, hence two errors.
    controller->replayTutorText(QStringLiteral("Nice!"));
    controller->replayTutorReply(TutorReply{.reply = QStringLiteral("Nice!")});
    settleScreen(200ms);
    ASSERT_EQ(sunk.size(), 2);
    EXPECT_EQ(sunk[0].message, QStringLiteral("The tutor voice is not configured for this dialect."));
    EXPECT_EQ(sunkContexts(), (QStringList{"conversation_screen.replay", "conversation_screen.replay"}));
}

TEST_F(ConversationScreenTest, TheLowTimeNoticeIsAnnounced)
{
    openScreen();
    // Collected from here on, so the list holds just what the two observations below announce.
    QStringList announced;
    QObject::connect(controller.get(), &ConversationScreenController::announcementRequested,
                     [&](const QString& text) { announced.append(text); });
    dailyLimit.remainingSecondsObserved(1200, std::nullopt);
    // Going from 1200 to 590 seconds crosses the 600 seconds named in the announcement; the first
    // value is above it and must stay silent.
    dailyLimit.remainingSecondsObserved(590, std::nullopt);
    EXPECT_EQ(announced, QStringList{"Less than 10 minutes of conversation left today."});
}

} // namespace
} // namespace kelmora::test
