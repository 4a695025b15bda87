/*
 * Tests what a conversation session does once the tutor's reply has arrived: it commits the turn,
 * reads the paragraphs and then the correction aloud, and on every fifth exchange of the main
 * conversation starts a dialect detection. A test usually prepares the fake services and the
 * stored state first, then opens the session, sends a message and lets the task settle. Holding a
 * reply, a speak call or a detection lets a test step in at that exact moment. Results are read
 * from the spoken items, the published states, the store and the failure records.
 */
#include "app/speech/output/speech_plan.h"
#include "tests/app/conversation/session/conversation_session_fixture.h"

namespace kelmora::test {
namespace {

using Status = ConversationStatus;

// The correction is the same whatever the text, so a test can pass a blank reply and still have
// something to be spoken.
TutorReply correctedReply(const QString& text)
{
    return TutorReply{.reply = text,
                      .correctionKind = CorrectionKind::grammar,
                      .correctionEnglishForm = QStringLiteral("I went home."),
                      .correctionExplanation = QStringLiteral("Czas przeszły.")};
}

class AfterTheReplyTest : public ConversationSessionTest {
protected:
    // A stored conversation of `count` exchanges with a dialect-change marker among them.
    static TurnList exchanges(int count)
    {
        TurnList turns;
        for (int index = 1; index <= count; ++index) {
            turns.append(exchangeTurn(QStringLiteral("turn-%1").arg(index), QStringLiteral("Message %1").arg(index)));
            // The marker is an extra entry but no exchange, so exchanges(4) returns five entries.
            // That is why stateWith gets the number of exchanges separately.
            if (index == 1)
                turns.append(ConversationTurn::dialectChangeMarker(QStringLiteral("variant-2"), QStringLiteral("UK")));
        }
        return turns;
    }
};

TEST_F(AfterTheReplyTest, ParagraphsArePausedBetweenAndTheCorrectionFollowsTwoSecondsLater)
{
    // The second gap uses Windows line ends and has spaces on its empty line. It must still split
    // the text, and no empty paragraph may be spoken.
    replies.answers = {{.reply = correctedReply("One.\n\nTwo.\r\n  \r\nThree.")}};
    open();
    TaskProbe<void> sending = send(QStringLiteral("I go home yesterday."));
    settle(sending);
    ASSERT_TRUE(sending.succeeded()) << sending.failureText().toStdString();

    ASSERT_EQ(spoken.size(), 5);
    EXPECT_EQ(spokenTexts().mid(0, 3), (QStringList{"One.", "Two.", "Three."}));
    // The 550 ms pause stands only between paragraphs. The last one has none, because the wait
    // before the correction is measured on its own as 2000 ms.
    EXPECT_EQ(spoken.at(0).pauseAfterMs, 550);
    EXPECT_EQ(spoken.at(1).pauseAfterMs, 550);
    EXPECT_EQ(spoken.at(2).pauseAfterMs, std::nullopt);
    EXPECT_EQ(spoken.at(3).text, spokenCorrectionTitle(CorrectionKind::grammar));
    EXPECT_EQ(spoken.at(4).text, spokenCorrectionForm(u"I went home."));
    EXPECT_EQ(spoken.at(3).at - spoken.at(2).at, 2000ms);
    EXPECT_EQ(spoken.at(3).pauseAfterMs, std::nullopt);
    EXPECT_EQ(spoken.at(4).pauseAfterMs, std::nullopt);
    EXPECT_EQ(statuses().last(), Status::completed);
}

TEST_F(AfterTheReplyTest, ABlankReplySpeaksOnlyItsCorrectionAfterThePause)
{
    replies.answers = {{.reply = correctedReply("  ")}};
    open();
    // Taken before the send, so the check below is a lower bound: even with no paragraph to read,
    // the correction must not start at once.
    const std::chrono::milliseconds before = clock.monotonicNow();
    TaskProbe<void> sending = send(QStringLiteral("I go home yesterday."));
    settle(sending);
    ASSERT_EQ(spoken.size(), 2);
    EXPECT_EQ(spoken.at(0).text, spokenCorrectionTitle(CorrectionKind::grammar));
    EXPECT_GE(spoken.at(0).at - before, 2000ms);
}

TEST_F(AfterTheReplyTest, AReplayDuringTheReadingEndsItAndTheTurnCompletes)
{
    replies.answers = {{.reply = TutorReply{"One.\n\nTwo."}}};
    open();
    // Holding speak keeps the first paragraph unfinished, so the session is still in the middle of
    // the reading when the replay comes.
    hostedOutput.host.hold(hostedOutput.channel, QStringLiteral("speak"));
    TaskProbe<void> sending = send(QStringLiteral("Hello"));
    // Runs for a limited time, because the send cannot finish while the call is held.
    settleFor(100ms);
    ASSERT_EQ(session->state().status, Status::speaking);

    TaskProbe<void> replay(session->replayTutorText(QStringLiteral("Again")));
    settle(sending);
    EXPECT_TRUE(sending.succeeded());
    EXPECT_EQ(statuses().last(), Status::completed);
    EXPECT_EQ(states.last().turn->id, QStringLiteral("turn-1"));
    // Released only now, so the checks above prove that the interrupted send ends without waiting
    // for the held call.
    hostedOutput.host.release(hostedOutput.channel, QStringLiteral("speak"));
    settle(replay);
    EXPECT_FALSE(spokenTexts().contains(QStringLiteral("Two.")));
    EXPECT_EQ(spokenTexts().last(), QStringLiteral("Again"));
}

// The turn is stored before it is read aloud. Failed speech therefore fails the send, but the turn
// stays in the store and in the last state.
TEST_F(AfterTheReplyTest, AFailedReadingShowsPlaybackFailedWithTheCommittedTurnAndFailsTheSend)
{
    hostedOutput.host.answerError(hostedOutput.channel, QStringLiteral("speak"),
                                  QStringLiteral("speech_synthesis_failed"));
    open();
    TaskProbe<void> sending = send(QStringLiteral("Hello"));
    settle(sending);
    EXPECT_TRUE(sending.failed());
    EXPECT_EQ(statuses().last(), Status::playbackFailed);
    EXPECT_TRUE(states.last().failure);
    EXPECT_EQ(states.last().turn->id, QStringLiteral("turn-1"));
    EXPECT_EQ(storedTurns().size(), 1);
}

// The new message counts as an exchange: 3 stored make the fourth and start nothing, while 4 and 9
// make the fifth and the tenth.
TEST_F(AfterTheReplyTest, EveryFifthExchangeStartsADetectionOfTheLastFiveMessages)
{
    for (const int stored : {3, 4, 9}) {
        SCOPED_TRACE(stored);
        // The detector is shared by all rounds, so requests of the round before would spoil the
        // count.
        detector.requests.clear();
        load(stateWith(exchanges(stored), stored));
        open();
        TaskProbe<void> sending = send(QStringLiteral("The newest"), LearnerInputChannel::speech);
        settle(sending);
        const bool due = (stored + 1) % 5 == 0;
        ASSERT_EQ(detector.requests.size(), due ? 1 : 0);
        if (due) {
            const DialectDetectionRequest& request = detector.requests.at(0);
            ASSERT_EQ(request.messages.size(), 5);
            EXPECT_EQ(request.messages.last().text, QStringLiteral("The newest"));
            EXPECT_EQ(request.messages.last().channel, LearnerInputChannel::speech);
            // Four of the five messages come from the store: with 4 stored the first is Message 1,
            // with 9 it is Message 6. In the first case the marker lies between them and must not
            // take up a place.
            EXPECT_EQ(request.messages.first().text, QStringLiteral("Message %1").arg(stored - 3));
            // Its usage is booked for the turn it followed.
            const ConversationLedger ledger = *store->data()->conversationLedgerFor(testTutor().id);
            // The sum shows that the detection's usage is added to that of the reply and does not
            // replace it.
            EXPECT_EQ(ledger.usageLastTurn(), replyUsage() + replyUsage());
        }
        runCoroutine(session->dispose());
    }
}

// Four stored exchanges would make a detection due. The reply is held so that the limit is reached
// during the send. The turn is still stored, which gives 4 exchanges, the marker and the new turn,
// 6 entries.
TEST_F(AfterTheReplyTest, NoDetectionStartsInAPracticeOrWhileTheDailyLimitBlocks)
{
    replies.answers = {{.reply = TutorReply{"Hi"}, .held = true}};
    load(stateWith(exchanges(4), 4));
    open();
    TaskProbe<void> sending = send(QStringLiteral("Hello"));
    dailyLimit.limitReached(DailyLimitScope::service);
    replies.releaseOldest();
    settle(sending);
    EXPECT_EQ(storedTurns().size(), 6);
    EXPECT_TRUE(detector.requests.isEmpty());
}

TEST_F(AfterTheReplyTest, AFailedDetectionIsRecordedAndOutlivesItsSession)
{
    detector.error = std::make_exception_ptr(StateError(QStringLiteral("odd")));
    // Keeps the detection running, so the send must succeed without waiting for it and the session
    // can go away first.
    detector.held.emplace();
    load(stateWith(exchanges(4), 4));
    open();
    TaskProbe<void> sending = send(QStringLiteral("Hello"));
    settle(sending);
    ASSERT_TRUE(sending.succeeded());
    std::weak_ptr<ConversationSession> alive = session;
    runCoroutine(session->dispose());
    session.reset();
    // Proves that the running detection does not keep the session alive. The failure must still be
    // recorded later, without it.
    ASSERT_TRUE(alive.expired());
    EXPECT_TRUE(failureRecords.saved.isEmpty());

    detector.held->complete();
    runPendingEvents();
    ASSERT_EQ(failureRecords.saved.size(), 1);
    const TutorReplyFailureDiagnostic& record = failureRecords.saved.at(0);
    EXPECT_EQ(record.event, TutorReplyFailureEvent::retriesExhausted);
    EXPECT_EQ(record.failureCode, QStringLiteral("unexpected_dialect_detection_failure"));
    EXPECT_EQ(record.llmStage, QStringLiteral("dialect_detection"));
    EXPECT_TRUE(record.requestId->endsWith(QStringLiteral("-2")));
}

// The detection belongs to a conversation that is cleared while it runs. Its late result must
// neither bring back usage or turns nor count as a failure.
TEST_F(AfterTheReplyTest, ADetectionEndingAfterAClearBooksNothingOfTheClearedConversation)
{
    detector.held.emplace();
    load(stateWith(exchanges(4), 4));
    open();
    TaskProbe<void> sending = send(QStringLiteral("Hello"));
    settle(sending);
    ASSERT_TRUE(sending.succeeded());
    ASSERT_EQ(detector.requests.size(), 1);
    TaskProbe<void> clearing(session->cancelAndClearConversation());
    settle(clearing);
    ASSERT_TRUE(clearing.succeeded()) << clearing.failureText().toStdString();

    detector.held->complete();
    runPendingEvents();
    const std::optional<ConversationLedger> ledger = store->data()->conversationLedgerFor(testTutor().id);
    // Either form is accepted, no ledger at all or one whose total is zero.
    EXPECT_TRUE(!ledger || ledger->usageTotal().isZero());
    EXPECT_TRUE(storedTurns().isEmpty());
    EXPECT_TRUE(failureRecords.saved.isEmpty());
}

TEST_F(AfterTheReplyTest, APracticeTurnIsCommittedToThePracticeWithoutUsageOrDetection)
{
    TutorReply corrected = correctedReply("Nice!");
    ConversationTurn source = exchangeTurn(QStringLiteral("turn-4"));
    source.tutorReply = corrected;
    TurnList turns = exchanges(3);
    turns.append(source);
    ApplicationState state = stateWith(turns, 4);
    load(state);
    // The practice must be in the store before the session opens, because the session's opening
    // message comes from there.
    runCoroutine(store->startOrResumeTraining(
        {.tutorId = testTutor().id, .sourceTurnId = QStringLiteral("turn-4"), .openingMessage = "Say it again."}));
    open(TrainingConversationContext{testTutor().id, QStringLiteral("turn-4")});
    EXPECT_EQ(session->openingUserMessage(), QStringLiteral("Say it again."));
    TaskProbe<void> opening(session->speakTrainingOpening());
    settle(opening);
    EXPECT_EQ(spokenTexts(), QStringList{"Say it again."});

    TaskProbe<void> sending = send(QStringLiteral("I went home."));
    settle(sending);
    ASSERT_TRUE(sending.succeeded()) << sending.failureText().toStdString();
    ASSERT_EQ(session->history().size(), 1);
    // The id goes on from the four stored exchanges, but the turn belongs to the practice: the
    // main conversation keeps its 5 entries. As a fifth exchange there it would have started a
    // detection.
    EXPECT_EQ(session->history().at(0).id, QStringLiteral("turn-5"));
    EXPECT_EQ(storedTurns().size(), 5);
    EXPECT_FALSE(store->data()->conversationLedgerFor(testTutor().id));
    EXPECT_TRUE(detector.requests.isEmpty());
    const auto& prompt = std::get<TrainingConversationPromptContext>(replies.requests.at(0).promptContext);
    EXPECT_EQ(prompt.sourceTurn.id, QStringLiteral("turn-4"));
    EXPECT_EQ(prompt.backgroundTurns.size(), 4);

    // Once the practice has a turn, asking for the opening again must speak nothing.
    spoken.clear();
    TaskProbe<void> again(session->speakTrainingOpening());
    settle(again);
    EXPECT_TRUE(spoken.isEmpty());
}

// The missing source turn is noticed before anything happens: no state is published and no reply
// is requested. The failure is there as soon as send returns, so the test does not settle first.
TEST_F(AfterTheReplyTest, APracticeWhoseSourceTurnIsGoneFailsBeforeSending)
{
    load(stateWith(exchanges(2), 2));
    open(TrainingConversationContext{testTutor().id, QStringLiteral("turn-9")});
    TaskProbe<void> sending = send(QStringLiteral("Hello"));
    EXPECT_EQ(sending.failureText(), QStringLiteral("Training source turn does not exist."));
    EXPECT_TRUE(states.isEmpty());
    EXPECT_TRUE(replies.requests.isEmpty());
}

} // namespace
} // namespace kelmora::test
