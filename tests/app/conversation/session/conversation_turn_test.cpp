/*
 * Sends learner messages through a conversation session and follows each turn to its end:
 * completed, failed, cancelled or refused. A test scripts the tutor replies, opens a session,
 * sends a text and settles the task, then compares the emitted states with the stored turns, the
 * usage ledger, the spoken texts and the failure records. A reply the model could not give ends as
 * a state while the send itself succeeds; a failed commit or a failing hook also fails the send.
 * Tests that loop over cases dispose of the session before the next one is opened, and clear the
 * states they collected.
 */
#include "app/conversation/client/daily_limit_blocked_exception.h"
#include "app/conversation/guards/learner_message_limit.h"
#include "tests/app/conversation/session/conversation_session_fixture.h"

namespace kelmora::test {
namespace {

using Status = ConversationStatus;

TutorReply replyWith(const QString& text)
{
    return TutorReply{.reply = text};
}

ScriptedTutorReplies::Answer failingWith(const LanguageModelException& error)
{
    return {.error = std::make_exception_ptr(error)};
}

// A state that ended without a classified failure gives nullopt, as the daily limit case further
// down expects.
std::optional<TutorReplyFailureClass> failureClassOf(const ConversationState& state)
{
    return tutorReplyFailureClassFor(state.failure);
}

// Adds nothing to the shared fixture; it gives these tests a suite name of their own.
class ConversationTurnTest : public ConversationSessionTest { };

TEST_F(ConversationTurnTest, AnAcceptedReplyIsCommittedThenReadAloudThroughEveryStateInOrder)
{
    replies.answers = {{.reply = replyWith("Great!\n\nWhat kind of tea?")}};
    open();
    // The blanks around the message are there to be trimmed: the first state and the stored turn
    // both hold the text without them.
    TaskProbe<void> sending = send(QStringLiteral("  I like tea.  "), LearnerInputChannel::speech);
    settle(sending);

    ASSERT_TRUE(sending.succeeded()) << sending.failureText().toStdString();
    EXPECT_EQ(statuses(),
              (QList<Status>{Status::sending, Status::waiting, Status::saving, Status::speaking, Status::completed}));
    EXPECT_EQ(states.at(0).text, QStringLiteral("I like tea."));
    // Index 3 is the speaking state. The turn is stored by then, so the state no longer carries
    // the learner's text.
    EXPECT_EQ(states.at(3).text, QString());
    ASSERT_TRUE(states.last().turn);
    EXPECT_EQ(states.last().turn->id, QStringLiteral("turn-1"));
    EXPECT_FALSE(states.last().advertisementDue);

    const TurnList turns = storedTurns();
    ASSERT_EQ(turns.size(), 1);
    EXPECT_EQ(turns.at(0).userMessage, QStringLiteral("I like tea."));
    EXPECT_EQ(turns.at(0).inputChannel, LearnerInputChannel::speech);
    // The blank line in the reply divides it into two texts that are spoken one after the other.
    EXPECT_EQ(spokenTexts(), (QStringList{"Great!", "What kind of tea?"}));
    // The first message of an empty conversation drew an activity before the request was built.
    ASSERT_EQ(replies.requests.size(), 1);
    const auto& prompt = std::get<MainConversationPromptContext>(replies.requests.at(0).promptContext);
    EXPECT_EQ(prompt.preConversationActivity, QStringLiteral("baking bread"));
    EXPECT_EQ(prompt.greeting, QStringLiteral("Hi, I'm Mila!"));
    // The commit carried the usage: booked once, as the last turn's.
    const ConversationLedger ledger = *store->data()->conversationLedgerFor(testTutor().id);
    EXPECT_EQ(ledger.usageTotal(), replyUsage());
    EXPECT_EQ(ledger.usageLastTurn(), replyUsage());
    EXPECT_EQ(ledger.lastRequestInputTokens(), 300);
    EXPECT_TRUE(failureRecords.saved.isEmpty());
}

TEST_F(ConversationTurnTest, GuardsRefuseBeforeAnyWorkInTheirOrder)
{
    open();
    // One character over the limit, the shortest text that must be refused.
    const QString tooLong = QString(learnerMessageLimit + 1, u'a');

    // Four blanks surround the text, yet the reported length is the limit plus one and not plus
    // five, so the text is trimmed before it is measured.
    TaskProbe<void> overLong(session->sendText(QStringLiteral("  ") + tooLong + QStringLiteral("  ")));
    ASSERT_TRUE(overLong.failedWith<LearnerMessageTooLongException>());
    // The probe keeps the failure as an exception_ptr, so it has to be thrown again before its
    // length can be read.
    try {
        std::rethrow_exception(overLong.failure());
    } catch (const LearnerMessageTooLongException& error) {
        EXPECT_EQ(error.length(), learnerMessageLimit + 1);
    }

    dailyLimit.limitReached(DailyLimitScope::device);
    EXPECT_TRUE(TaskProbe<void>(session->sendText(QStringLiteral("Hi"))).failedWith<DailyLimitBlockedException>());
    // The length is checked before the daily limit.
    EXPECT_TRUE(TaskProbe<void>(session->sendText(tooLong)).failedWith<LearnerMessageTooLongException>());
    // A refusal by these guards leaves no trace: no state, no request to the model and no call on
    // the speech output.
    EXPECT_TRUE(states.isEmpty());
    EXPECT_TRUE(replies.requests.isEmpty());
    EXPECT_EQ(hostedOutput.host.methods(hostedOutput.channel), QStringList());
}

TEST_F(ConversationTurnTest, AMessageOfExactlyTheLimitIsSent)
{
    open();
    // The three trailing blanks would push the text over the limit if they were counted.
    TaskProbe<void> sending = send(QString(learnerMessageLimit, u'a') + QStringLiteral("   "));
    settle(sending);
    EXPECT_TRUE(sending.succeeded()) << sending.failureText().toStdString();
    EXPECT_EQ(replies.requests.size(), 1);
}

TEST_F(ConversationTurnTest, ASecondSendWhileTheTurnRunsIsRefused)
{
    // A held answer keeps the session waiting until releaseOldest(), which gives the second send a
    // running turn to collide with.
    replies.answers = {{.reply = replyWith("Hi"), .held = true}};
    open();
    TaskProbe<void> first = send(QStringLiteral("Hello"));
    ASSERT_EQ(session->state().status, Status::waiting);

    TaskProbe<void> second(session->sendText(QStringLiteral("Again")));
    EXPECT_EQ(second.failureText(), QStringLiteral("Wait for the active learner turn to finish."));
    replies.releaseOldest();
    settle(first);
    // The refused second send doesn't disturb the first, which finishes as usual.
    EXPECT_TRUE(first.succeeded());
}

TEST_F(ConversationTurnTest, ABlankMessageStopsTheSpeechButFailsWithoutAState)
{
    open();
    const qint64 stopsBefore = hostedOutput.speechOutput.stopGeneration();
    TaskProbe<void> sending = send(QStringLiteral(" \n "));
    ASSERT_TRUE(sending.failedWith<ArgumentError>());
    EXPECT_TRUE(sending.failureText().contains(QStringLiteral("must not be empty")));
    EXPECT_TRUE(states.isEmpty());
    // The counter rises by one although the send fails, so a blank message still silences a reply
    // that is being read aloud.
    EXPECT_EQ(hostedOutput.speechOutput.stopGeneration(), stopsBefore + 1);
    EXPECT_TRUE(replies.requests.isEmpty());
}

TEST_F(ConversationTurnTest, MissingDataConfigurationProfileOrVoiceFailTheSendWithTheirStateErrors)
{
    struct Case {
        const char* name;
        std::optional<UserConfiguration> configuration;
        QString error;
    };
    UserConfiguration noProfile = testConfiguration();
    noProfile.userProfile.reset();
    UserConfiguration blankVoice = testConfiguration();
    // A voice id made of blanks counts as not configured. This must be the voice the test tutor
    // uses, or the send would not fail.
    blankVoice.usFemaleVoiceId = QStringLiteral("  ");
    const Case cases[] = {
        {"no configuration", std::nullopt, "User configuration is required for conversation."},
        {"no profile", noProfile, "A complete user profile is required for conversation."},
        {"blank voice", blankVoice, "The tutor voice is not configured for this dialect."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        states.clear();
        load(ApplicationState(ApplicationState::Values{.userConfiguration = c.configuration}));
        open();
        TaskProbe<void> sending = send(QStringLiteral("Hello"));
        // The failure can be read without settling the task: the send ends before it waits for
        // anything, and before a first state is emitted.
        EXPECT_EQ(sending.failureText(), c.error);
        EXPECT_TRUE(states.isEmpty());
        // The loop opens a new session for the next case, so this one is shut down first.
        runCoroutine(session->dispose());
    }
}

TEST_F(ConversationTurnTest, ExhaustedTransportFailuresShowARetryableFailureAndBookTheUsageAsOpenExchange)
{
    // The one scripted answer serves all three attempts, so each of them fails the same way.
    replies.answers = {failingWith(modelFailure(QStringLiteral("worker_transport")))};
    open();
    TaskProbe<void> sending = send(QStringLiteral("Hello"));
    settle(sending);

    // The send succeeds even though the turn failed: a missing reply is reported through the
    // failed state and not through an exception.
    ASSERT_TRUE(sending.succeeded()) << sending.failureText().toStdString();
    EXPECT_EQ(replies.requests.size(), 3);
    EXPECT_EQ(statuses(), (QList<Status>{Status::sending, Status::waiting, Status::failed}));
    EXPECT_EQ(states.last().text, QStringLiteral("Hello"));
    EXPECT_TRUE(states.last().canRetry);
    EXPECT_EQ(failureClassOf(states.last()), TutorReplyFailureClass::transport);
    // Three records for the failed attempts, counted 1, 2 and 3, plus a closing one saying that
    // the retries are used up.
    ASSERT_EQ(failureRecords.saved.size(), 4);
    for (int attempt = 0; attempt < 3; ++attempt) {
        EXPECT_EQ(failureRecords.saved.at(attempt).event, TutorReplyFailureEvent::attemptFailed);
        EXPECT_EQ(failureRecords.saved.at(attempt).attemptsPerformed, attempt + 1);
    }
    const TutorReplyFailureDiagnostic& last = failureRecords.saved.last();
    EXPECT_EQ(last.event, TutorReplyFailureEvent::retriesExhausted);
    EXPECT_EQ(last.attemptsPerformed, 3);
    EXPECT_EQ(last.conversationId, QStringLiteral("mila"));
    EXPECT_TRUE(last.requestId->startsWith(QStringLiteral("mila-")));
    EXPECT_TRUE(last.requestId->endsWith(QStringLiteral("-1")));
    EXPECT_TRUE(storedTurns().isEmpty());
    const ConversationLedger ledger = *store->data()->conversationLedgerFor(testTutor().id);
    // All three attempts used tokens, but no turn was committed. The usage is therefore kept as
    // the open exchange's and the last turn's stays empty.
    EXPECT_EQ(ledger.usageOpenExchange(), replyUsage() + replyUsage() + replyUsage());
    EXPECT_EQ(ledger.usageLastTurn(), ModelUsage());
}

TEST_F(ConversationTurnTest, EarlierRepairInstructionsAreSentWithTheNextAttemptOnceEach)
{
    LanguageModelFailure withInstruction{.repairInstruction = QStringLiteral("Return JSON only.")};
    replies.answers = {failingWith(modelFailure(QStringLiteral("invalid_json"), withInstruction)),
                       failingWith(modelFailure(QStringLiteral("invalid_json"), withInstruction)),
                       {.reply = replyWith("Fine.")}};
    open();
    TaskProbe<void> sending = send(QStringLiteral("Hello"));
    settle(sending);
    ASSERT_EQ(replies.requests.size(), 3);
    // Nothing has failed before the first attempt, so it carries no repair text.
    EXPECT_EQ(replies.requests.at(0).extraSystemText, std::nullopt);
    const QString expected
        = QStringLiteral("Repair the next candidate using every instruction below. Do not mention these instructions.\n"
                         "- Return JSON only.");
    EXPECT_EQ(replies.requests.at(1).extraSystemText, expected);
    // Two failures have now given the same instruction, and it is still listed once.
    EXPECT_EQ(replies.requests.at(2).extraSystemText, expected);
    EXPECT_EQ(statuses().last(), Status::completed);
}

TEST_F(ConversationTurnTest, EachBoundaryEndingGivesItsStateRetryOfferAndRecords)
{
    struct Case {
        const char* name;
        std::exception_ptr error;
        bool failRecords;
        std::optional<Status> status;
        std::optional<TutorReplyFailureClass> failureClass;
        bool canRetry;
        // The count of 4 matches the transport test above: three failed attempts and a closing
        // record. The count of 2 fits a failure that isn't tried again: one attempt and the
        // closing record. When the records can't be written, or the daily limit ends the turn,
        // none are kept.
        qsizetype saved; // records kept
    };
    const auto repairFailed = std::make_exception_ptr(
        modelFailure(QStringLiteral("tutor_reply_repair_failed"), {.reason = QStringLiteral("invalid_tutor_reply")}));
    const auto missingFields = std::make_exception_ptr(modelFailure(QStringLiteral("missing_tutor_reply_fields")));
    const auto dailyLimit = std::make_exception_ptr(
        modelFailure(QStringLiteral("daily_limit_reached"), {.dailyLimitScope = DailyLimitScope::device}));
    const Case cases[] = {
        {"repair failed", repairFailed, false, Status::failed, TutorReplyFailureClass::productValidation, false, 2},
        {"missing fields", missingFields, false, Status::failed, TutorReplyFailureClass::missingRequiredFields, true,
         4},
        {"record not written", missingFields, true, Status::failed, TutorReplyFailureClass::dataPersistence, false, 0},
        {"daily limit reached", dailyLimit, false, Status::idle, std::nullopt, true, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // States and records pile up on the fixture, so they are emptied for each case; otherwise
        // the record counts would include the cases before.
        states.clear();
        failureRecords.saved.clear();
        failureRecords.failing = c.failRecords;
        replies.answers = {{.error = c.error}};
        load(stateWith());
        open();
        TaskProbe<void> sending = send(QStringLiteral("Hello"));
        settle(sending);
        ASSERT_TRUE(sending.succeeded()) << sending.failureText().toStdString();
        EXPECT_EQ(states.last().status, c.status);
        EXPECT_EQ(failureClassOf(states.last()), c.failureClass);
        EXPECT_EQ(states.last().canRetry, c.canRetry);
        EXPECT_EQ(states.last().text, QStringLiteral("Hello"));
        // Restoring the draft goes with the idle ending; a failed state keeps the message for a
        // retry or an edit instead.
        EXPECT_EQ(states.last().restoreDraft, c.status == Status::idle);
        EXPECT_EQ(failureRecords.saved.size(), c.saved);
        EXPECT_TRUE(storedTurns().isEmpty());
        runCoroutine(session->dispose());
    }
}

TEST_F(ConversationTurnTest, AFailedCommitShowsARetryableDataFailureAndFailsTheSend)
{
    open();
    disk.failEverySave();
    TaskProbe<void> sending = send(QStringLiteral("Hello"));
    settle(sending);

    // Unlike a failed reply, a failed save ends in both ways: the caller gets the error and the
    // session shows a failed state.
    EXPECT_TRUE(sending.failedWith<FileError>());
    EXPECT_EQ(statuses(), (QList<Status>{Status::sending, Status::waiting, Status::saving, Status::failed}));
    EXPECT_EQ(failureClassOf(states.last()), TutorReplyFailureClass::dataPersistence);
    EXPECT_TRUE(states.last().canRetry);
    // The reply itself arrived at the first attempt, so the single record is about saving.
    ASSERT_EQ(failureRecords.saved.size(), 1);
    const TutorReplyFailureDiagnostic& record = failureRecords.saved.at(0);
    EXPECT_EQ(record.event, TutorReplyFailureEvent::dataSaveFailed);
    EXPECT_EQ(record.failureCode, QStringLiteral("data_persistence"));
    // This is the id that came with the reply, not one starting with the tutor's id as in the
    // record of exhausted retries.
    EXPECT_EQ(record.requestId, QStringLiteral("provider-1"));
    EXPECT_EQ(record.gatewayCalls, 1);
    EXPECT_EQ(record.llmStage, QStringLiteral("tutor_initial"));
}

TEST_F(ConversationTurnTest, EditingTheFailedMessageGivesItBackOnce)
{
    replies.answers = {failingWith(modelFailure(QStringLiteral("http_400")))};
    open();
    // Without a failed message there is nothing to edit, and the call throws.
    EXPECT_THROW(session->editFailedMessage(), StateError);
    TaskProbe<void> sending = send(QStringLiteral("Hello"));
    settle(sending);
    ASSERT_EQ(session->state().status, Status::failed);
    // Taking the message back clears it and returns the session to idle, so a second call finds no
    // failed message and throws again.
    EXPECT_EQ(session->editFailedMessage(), QStringLiteral("Hello"));
    EXPECT_EQ(session->state().status, Status::idle);
    EXPECT_EQ(session->state().text, QString());
    EXPECT_THROW(session->editFailedMessage(), StateError);
}

TEST_F(ConversationTurnTest, CancelWhileWaitingEmitsIdleAndDropsTheLateReply)
{
    replies.answers = {{.reply = replyWith("Late"), .held = true}};
    open();
    TaskProbe<void> sending = send(QStringLiteral("Hello"));
    ASSERT_EQ(session->state().status, Status::waiting);
    TaskProbe<void> cancelling(session->cancel());
    settle(cancelling);
    ASSERT_TRUE(cancelling.succeeded());
    EXPECT_EQ(session->state().status, Status::idle);
    // The count is taken after the cancel's idle state, so an emission caused by the late reply
    // would show up as a difference.
    const qsizetype seen = states.size();

    replies.releaseOldest();
    settle(sending);
    // A cancelled turn isn't an error for the caller: the send ends normally once the late reply
    // is in.
    EXPECT_TRUE(sending.succeeded());
    EXPECT_EQ(states.size(), seen);
    EXPECT_TRUE(storedTurns().isEmpty());
    // The uncommitted call's usage is still the open exchange's.
    EXPECT_EQ(store->data()->conversationLedgerFor(testTutor().id)->usageOpenExchange(), replyUsage());
}

TEST_F(ConversationTurnTest, TheHookBeforeWaitingRunsBetweenSendingAndWaitingAndACancelThenEndsTheTurn)
{
    SharedCompletion<void> hookDone;
    int hookCalls = 0;
    // The lambda refers to hookDone and hookCalls by reference. Both are declared before the
    // sending task, so they are still alive while the hook is suspended.
    beforeWaiting = [&]() -> QCoro::Task<void> {
        ++hookCalls;
        co_await hookDone;
    };
    open();
    TaskProbe<void> sending = send(QStringLiteral("Hello"));
    // The hook has already started when send() returns, and it now holds the turn between the
    // sending and waiting states.
    EXPECT_EQ(hookCalls, 1);
    EXPECT_EQ(statuses(), QList<Status>{Status::sending});

    TaskProbe<void> cancelling(session->cancel());
    settle(cancelling);
    // The cancel came while the hook was suspended. Letting the hook finish hands control back to
    // the turn, which must then notice the cancel and stop before it asks the model.
    hookDone.complete();
    settle(sending);
    EXPECT_TRUE(sending.succeeded());
    // One idle state and no waiting state: the resumed turn adds nothing after the cancel.
    EXPECT_EQ(statuses(), (QList<Status>{Status::sending, Status::idle}));
    EXPECT_TRUE(replies.requests.isEmpty());
}

TEST_F(ConversationTurnTest, AFailingHookBeforeWaitingEndsTheTurnAsFailedWithTheMessageKept)
{
    beforeWaiting = []() -> QCoro::Task<void> {
        throw StateError(QStringLiteral("hook failed"));
        // Never reached, but it makes the lambda a coroutine. Without it the exception would leave
        // the call directly and not arrive through the returned task.
        co_return;
    };
    open();
    TaskProbe<void> sending = send(QStringLiteral("Hello"));
    settle(sending);
    // An error from the hook reaches the caller, while the failed state keeps the message so that
    // it isn't lost.
    EXPECT_TRUE(sending.failed());
    EXPECT_EQ(statuses(), (QList<Status>{Status::sending, Status::failed}));
    EXPECT_EQ(session->state().text, QStringLiteral("Hello"));
    EXPECT_TRUE(replies.requests.isEmpty());
    EXPECT_TRUE(storedTurns().isEmpty());
}

TEST_F(ConversationTurnTest, AMessageSentDuringTheReadingTakesOverWithoutCompletingTheOldTurn)
{
    replies.answers = {{.reply = replyWith("One.\n\nTwo.\n\nThree.")}, {.reply = replyWith("Next.")}};
    open();
    // Holding the speak call keeps the first reply from being read to its end, so the second
    // message arrives while the session is still speaking.
    hostedOutput.host.hold(hostedOutput.channel, QStringLiteral("speak"));
    TaskProbe<void> first = send(QStringLiteral("Hello"));
    // The reading is held, so the first task can't be settled to its end here; a fixed time is
    // enough to reach the speaking state.
    settleFor(200ms);
    ASSERT_EQ(session->state().status, Status::speaking);
    // From here on the list holds just what follows the interruption, so a completed state for the
    // first turn would show up in the comparison below.
    states.clear();

    hostedOutput.host.release(hostedOutput.channel, QStringLiteral("speak"));
    // Drops what was spoken before the second message, so the last check looks at what is read
    // after it.
    spoken.clear();
    TaskProbe<void> second = send(QStringLiteral("And then?"));
    settle(second);
    settle(first);
    EXPECT_TRUE(first.succeeded());
    EXPECT_TRUE(second.succeeded());
    EXPECT_EQ(statuses(),
              (QList<Status>{Status::sending, Status::waiting, Status::saving, Status::speaking, Status::completed}));
    // The new turn is turn-2: the interrupted one was committed before its reading began and keeps
    // its place.
    EXPECT_EQ(states.last().turn->id, QStringLiteral("turn-2"));
    EXPECT_FALSE(spokenTexts().contains(QStringLiteral("Two.")));
}

TEST_F(ConversationTurnTest, ATenthCompletedTurnHoldsTheReplyForTheAdvertisement)
{
    // The values lie on both sides of a tenth turn: 8 leads to turn 9 and isn't due, 9 leads to 10
    // and is, 10 leads to 11 and isn't, 19 leads to 20 and is.
    for (const qint64 before : {qint64(8), qint64(9), qint64(10), qint64(19)}) {
        SCOPED_TRACE(before);
        states.clear();
        spoken.clear();
        load(stateWith({}, before));
        open();
        TaskProbe<void> sending = send(QStringLiteral("Hello"));
        settle(sending);
        const bool due = (before + 1) % 10 == 0;
        EXPECT_EQ(states.last().status, Status::completed);
        EXPECT_EQ(states.last().advertisementDue, due);
        // When an advertisement is due, the turn still completes, but it skips the speaking state
        // and nothing is read aloud.
        EXPECT_EQ(statuses().contains(Status::speaking), !due);
        EXPECT_EQ(spoken.isEmpty(), due);
        runCoroutine(session->dispose());
    }
}

TEST_F(ConversationTurnTest, AHeldReplyIsSpokenLaterByANewSessionWithoutAnyState)
{
    open();
    // The session has sent no message itself, so the reply to read is handed in. Reading it emits
    // no state, as the turn it belongs to is already over.
    TaskProbe<void> speaking(session->speakTurnAfterAdvertisement(replyWith("Welcome back.")));
    settle(speaking);
    EXPECT_TRUE(speaking.succeeded());
    EXPECT_EQ(spokenTexts(), QStringList{"Welcome back."});
    EXPECT_TRUE(states.isEmpty());
    EXPECT_TRUE(hostedOutput.host.methods(hostedOutput.channel).contains(QStringLiteral("mark")));
}

TEST_F(ConversationTurnTest, TheFirstMessageKeepsAStoredActivity)
{
    ApplicationState state = stateWith().copyWith(
        {.preConversationActivities = OrderedMap<QString>{{testTutor().id, QStringLiteral("reading")}}});
    load(state);
    open();
    TaskProbe<void> sending = send(QStringLiteral("Hello"));
    settle(sending);
    const auto& prompt = std::get<MainConversationPromptContext>(replies.requests.at(0).promptContext);
    // With an activity already stored, the prompt uses it and no new one is drawn; the first test,
    // which starts without one, gets "baking bread".
    EXPECT_EQ(prompt.preConversationActivity, QStringLiteral("reading"));
}

TEST_F(ConversationTurnTest, DroppedCorrectionsAndMovedQuestionsAreRecorded)
{
    TutorReply echoed = replyWith("Good.");
    echoed.correctionKind = CorrectionKind::grammar;
    // The corrected form equals the message sent below, so there is nothing to correct. The
    // correction is dropped from the stored reply and recorded as identical.
    echoed.correctionEnglishForm = QStringLiteral("I like tea.");
    echoed.correctionExplanation = QStringLiteral("Dobrze.");
    // One answer triggers both records: the echoed correction and the changed question paragraph
    // are handled independently of each other.
    replies.answers = {{.reply = echoed, .questionParagraphChanged = true}};
    open();
    TaskProbe<void> sending = send(QStringLiteral("I like tea."));
    settle(sending);

    ASSERT_EQ(correctionGuardRecords.saved.size(), 1);
    EXPECT_EQ(correctionGuardRecords.saved.at(0).reason, QStringLiteral("identical"));
    EXPECT_EQ(correctionGuardRecords.saved.at(0).userMessage, QStringLiteral("I like tea."));
    EXPECT_FALSE(storedTurns().at(0).tutorReply.correctionEnglishForm);
    ASSERT_EQ(questionParagraphRecords.saved.size(), 1);
    EXPECT_EQ(questionParagraphRecords.saved.at(0).replyBefore, QStringLiteral("Before?"));
    EXPECT_EQ(questionParagraphRecords.saved.at(0).replyAfter, QStringLiteral("Good."));
}

} // namespace
} // namespace kelmora::test
