/*
 * Drives dictation through a conversation session: recording starts, snapshots arrive, a stop
 * yields a transcript, and that text is repaired, perhaps split into paragraphs, and returned. The
 * tests script the fixture's recognition, repair and splitter before the step that uses them, wait
 * for tasks through a TaskProbe, and then compare the session's states with what the scripted
 * parts recorded. A session has to be open before it can record. Other tests break the path with
 * failing starts, cancels, disposal, denied permission, or a dictation that starts while a reply
 * is being read.
 */
#include "app/channels/contracts/external_capability_failure.h"
#include "tests/app/conversation/session/conversation_session_fixture.h"

namespace kelmora::test {
namespace {

using Status = ConversationStatus;

QString words(int count)
{
    QStringList list;
    for (int index = 0; index < count; ++index)
        list.append(QStringLiteral("word"));
    // The separator stands only between words, so words(3) is "word word word" with no space at
    // the end and can be compared exactly with the returned text.
    return list.join(u' ');
}

class DictationTest : public ConversationSessionTest {
protected:
    // Returns void because the ASSERT macros need that. A failed ASSERT leaves only this helper,
    // and the calling test goes on.
    void startRecording()
    {
        TaskProbe<void> starting(session->startSpeechInput());
        settle(starting);
        ASSERT_TRUE(starting.succeeded()) << starting.failureText().toStdString();
        ASSERT_EQ(session->state().status, Status::listening);
    }

    QString dictate(const QString& transcript)
    {
        startRecording();
        // The transcript is the recognizer's answer to the stop, so it is enough to set it once
        // recording runs and before stopSpeechInput().
        recognition.transcript = transcript;
        TaskProbe<QString> stopping(session->stopSpeechInput());
        settle(stopping);
        // ADD_FAILURE instead of ASSERT, as this method returns a value. After a failed stop the
        // caller gets an empty string along with the recorded failure, and value() is not touched.
        if (!stopping.succeeded())
            ADD_FAILURE() << stopping.failureText().toStdString();
        return stopping.succeeded() ? stopping.value() : QString();
    }
};

TEST_F(DictationTest, ADictationListensRelaysSnapshotsAndEndsInIdleWithTheRepairedText)
{
    // The padding shows that the repaired text is trimmed before it is returned and put into the
    // state.
    repair.repaired = QStringLiteral("  I like green tea.  ");
    open();
    QStringList relayed;
    QObject::connect(session.get(), &ConversationSession::speechSnapshotReceived,
                     [&](const SpeechRecognitionSnapshot& snapshot) { relayed.append(snapshot.transcript); });
    startRecording();
    // A snapshot changes the text and keeps the status, which is why listening stands twice in the
    // list of states below.
    recognition.emitSnapshot(QStringLiteral("I like"));
    EXPECT_EQ(session->state().status, Status::listening);
    EXPECT_EQ(session->state().text, QStringLiteral("I like"));

    recognition.transcript = QStringLiteral("I like green tee");
    TaskProbe<QString> stopping(session->stopSpeechInput());
    settle(stopping);
    ASSERT_TRUE(stopping.succeeded()) << stopping.failureText().toStdString();
    EXPECT_EQ(stopping.value(), QStringLiteral("I like green tea."));
    EXPECT_EQ(statuses(),
              (QList<Status>{Status::idle, Status::listening, Status::listening, Status::recognizing, Status::idle}));
    EXPECT_EQ(states.at(3).text, QStringLiteral("I like"));
    EXPECT_EQ(states.last().text, QStringLiteral("I like green tea."));
    // One entry only: the final transcript is returned by the stop and not relayed as a further
    // snapshot.
    EXPECT_EQ(relayed, QStringList{"I like"});
    ASSERT_EQ(repair.requests.size(), 1);
    EXPECT_EQ(repair.requests.at(0).finalizationId, QStringLiteral("stt-1"));
    EXPECT_EQ(repair.requests.at(0).previousTutorContext, QStringLiteral("Hi, I'm Mila!"));
    // The repair is recorded even when no split was tried. Four words are too few for one, so the
    // record has no split part.
    ASSERT_EQ(transcriptRepairRecords.saved.size(), 1);
    EXPECT_FALSE(transcriptRepairRecords.saved.at(0).paragraphSplit);
    // The repair's usage belongs to the open exchange.
    EXPECT_EQ(store->data()->conversationLedgerFor(testTutor().id)->usageOpenExchange(), replyUsage());
}

TEST_F(DictationTest, NothingHeardGivesNoSpeechAndUsesNoFinalizationNumber)
{
    open();
    // Three spaces count as nothing heard: the result is empty, the repair is not asked, and the
    // feedback stays at noSpeech until it is cleared.
    EXPECT_EQ(dictate(QStringLiteral("   ")), QString());
    EXPECT_EQ(session->state().speechFeedback, SpeechInputFeedback::noSpeech);
    EXPECT_TRUE(repair.requests.isEmpty());
    session->clearSpeechInputFeedback();
    EXPECT_EQ(session->state().speechFeedback, SpeechInputFeedback::none);

    // A number is used up only by a text that goes to the repair. The blank dictation took none,
    // so these two get stt-1 and stt-2.
    dictate(QStringLiteral("Hello"));
    dictate(QStringLiteral("Hello again"));
    ASSERT_EQ(repair.requests.size(), 2);
    EXPECT_EQ(repair.requests.at(0).finalizationId, QStringLiteral("stt-1"));
    EXPECT_EQ(repair.requests.at(1).finalizationId, QStringLiteral("stt-2"));
    // The context is still the tutor's greeting, since a dictation alone adds no turn to the
    // conversation.
    EXPECT_EQ(repair.requests.at(1).previousTutorContext, QStringLiteral("Hi, I'm Mila!"));
}

// The splitter is asked from 40 words on; 39 words pass through and leave no split diagnostic.
// Once it has been asked, a diagnostic is saved whatever comes of it. If the split is too long or
// fails, the learner still gets the 40 unsplit words, and only the status and the error code tell
// the two cases apart.
TEST_F(DictationTest, LongTextsAreSplitIntoParagraphsUnlessTheSplitWouldPassTheLimit)
{
    struct Case {
        const char* name;
        QString transcript;
        std::optional<ParagraphSplitResult> split; // none: the split fails
        bool splitAsked;
        QString expected;
        std::optional<QString> errorCode;
        std::optional<ParagraphSplitStatus> status;
    };
    const QString forty = words(40);
    const QString laidOut = words(20) + QStringLiteral("\n\n") + words(20);
    const ParagraphSplitResult applied{.text = laidOut, .status = ParagraphSplitStatus::applied, .paragraphBreaks = 1};
    const ParagraphSplitResult tooLong{.text = QString(9001, u'a'), .status = ParagraphSplitStatus::applied};
    const Case cases[] = {
        {"39 words", words(39), applied, false, words(39), std::nullopt, std::nullopt},
        {"40 words", forty, applied, true, laidOut, std::nullopt, ParagraphSplitStatus::applied},
        {"over the limit", forty, tooLong, true, forty, QStringLiteral("paragraphs_over_limit"),
         ParagraphSplitStatus::unchanged},
        {"failed", forty, std::nullopt, true, forty, QStringLiteral("unexpected_paragraph_split_failure"),
         ParagraphSplitStatus::failed},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The scripted parts are shared by all rows, so their records are emptied for the counts
        // below to be those of one dictation.
        splitter.texts.clear();
        transcriptRepairRecords.saved.clear();
        // A row without a split result makes the splitter throw. StateError is not a failure with
        // a code of its own, hence the general unexpected_paragraph_split_failure in the
        // diagnostic.
        splitter.error = c.split ? nullptr : std::make_exception_ptr(StateError(QStringLiteral("odd")));
        splitter.result = c.split.value_or(ParagraphSplitResult{});
        load(stateWith());
        open();
        EXPECT_EQ(dictate(c.transcript), c.expected);
        EXPECT_EQ(splitter.texts.size(), c.splitAsked ? 1 : 0);
        ASSERT_EQ(transcriptRepairRecords.saved.size(), 1);
        const std::optional<ParagraphSplitDiagnostic>& split = transcriptRepairRecords.saved.at(0).paragraphSplit;
        EXPECT_EQ(split.has_value(), c.status.has_value());
        if (split) {
            EXPECT_EQ(split->status, *c.status);
            EXPECT_EQ(split->errorCode, c.errorCode);
        }
        // Ends this row's session before the next row loads a state and opens another one.
        runCoroutine(session->dispose());
    }
}

// Tolerated means that the start task ends without an exception. It does not hide the problem: in
// all four rows the session is back in idle, shows the failed feedback with an error, and has
// saved one diagnostic. Only the outcome of the task differs between the rows.
TEST_F(DictationTest, StartFailuresShowFailedAndOnlyTransientOrSilentOnesAreTolerated)
{
    struct Case {
        const char* name;
        QString code;
        bool tolerated;
    };
    const Case cases[] = {
        {"busy audio input", QStringLiteral("audio_input_busy"), false},
        {"transient", QStringLiteral("speech_native_error.kAFAssistantErrorDomain.203"), true},
        {"nothing heard", QStringLiteral("speech_native_error.kAFAssistantErrorDomain.1110"), true},
        {"conflict", QStringLiteral("speech_native_error.kAFAssistantErrorDomain.1100"), false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        speechDiagnostics.saved.clear();
        recognition.startFailure = c.code;
        load(stateWith());
        open();
        TaskProbe<void> starting(session->startSpeechInput());
        settle(starting);
        ASSERT_TRUE(starting.isDone());
        EXPECT_EQ(starting.succeeded(), c.tolerated);
        EXPECT_EQ(session->state().status, Status::idle);
        EXPECT_EQ(session->state().speechFeedback, SpeechInputFeedback::failed);
        EXPECT_TRUE(session->state().speechError);
        EXPECT_EQ(speechDiagnostics.saved.size(), 1);
        runCoroutine(session->dispose());
    }
}

TEST_F(DictationTest, ACancelWhileAFailedStartIsStillRecordingItsFailureShowsNoFailure)
{
    recognition.startFailure = QStringLiteral("speech_native_error.kAFAssistantErrorDomain.1100");
    // Holding this completion keeps the saving of the diagnostic pending. The start task cannot
    // end meanwhile, although the session is already back in idle.
    SharedCompletion<void> recording;
    speechDiagnostics.held = recording;
    open();
    TaskProbe<void> starting(session->startSpeechInput());
    // A fixed wait, because settle() would wait for a task that cannot finish yet.
    settleFor(200ms);
    ASSERT_FALSE(starting.isDone());
    ASSERT_EQ(session->state().status, Status::idle);

    // The cancel has to finish by itself here, before the diagnostic is released; waiting for the
    // failed start would block it.
    TaskProbe<void> cancelling(session->cancelPendingSpeechInput());
    settle(cancelling);
    EXPECT_TRUE(cancelling.succeeded()) << cancelling.failureText().toStdString();
    recording.complete();
    settle(starting);
    // The start still reports its error to its caller and the diagnostic is still saved. The
    // cancel only takes the failed feedback off the screen.
    EXPECT_FALSE(starting.succeeded());
    EXPECT_EQ(session->state().status, Status::idle);
    EXPECT_EQ(session->state().speechFeedback, SpeechInputFeedback::none);
    EXPECT_EQ(speechDiagnostics.saved.size(), 1);
}

TEST_F(DictationTest, MissingPermissionsReportTheInterruptionAndStayIdle)
{
    permissions.microphone = AudioPermissionStatus::denied;
    permissions.microphoneGranted = false;
    open();
    TaskProbe<void> starting(session->startSpeechInput());
    settle(starting);
    // A missing permission is not an exception for the caller. It is reported once, no listening
    // state appears, and the empty dialect list shows that recognition was not started.
    EXPECT_TRUE(starting.succeeded());
    EXPECT_EQ(permissionReports, 1);
    EXPECT_EQ(statuses(), QList<Status>{Status::idle});
    EXPECT_TRUE(recognition.dialects.isEmpty());
}

TEST_F(DictationTest, CancellingWhileRecognizingIsIdleAtOnceAndTheLateTranscriptIsDropped)
{
    open();
    startRecording();
    // Keeps the stop pending inside the recognizer, so that the session stays in recognizing while
    // the cancel comes in.
    recognition.holdStops = true;
    recognition.transcript = QStringLiteral("Too late");
    TaskProbe<QString> stopping(session->stopSpeechInput());
    runPendingEvents();
    ASSERT_EQ(session->state().status, Status::recognizing);
    TaskProbe<void> cancelling(session->cancelPendingSpeechInput());
    // Read before the cancel is settled: status and text must be reset as soon as it is called,
    // not when the recognizer has finished.
    EXPECT_EQ(session->state().status, Status::idle);
    EXPECT_EQ(session->state().text, QString());
    settle(cancelling);
    // Lets the held stop go on, skipping completions that are already done. "Too late" can now
    // arrive, and it must change neither the result nor the state, nor reach the repair.
    for (SharedCompletion<void>& held : recognition.heldStops) {
        if (!held.isCompleted())
            held.complete();
    }
    settle(stopping);
    EXPECT_EQ(stopping.value(), QString());
    EXPECT_EQ(session->state().status, Status::idle);
    EXPECT_TRUE(repair.requests.isEmpty());
}

TEST_F(DictationTest, DisposingWhileListeningCancelsTheRecognitionAndRelaysNoLaterSnapshot)
{
    open();
    int relayed = 0;
    QObject::connect(session.get(), &ConversationSession::speechSnapshotReceived,
                     [&](const SpeechRecognitionSnapshot&) { ++relayed; });
    startRecording();
    runCoroutine(session->dispose());
    EXPECT_EQ(recognition.cancels, 1);
    // Emitted after the disposal on purpose: the recognizer may still deliver, but the session
    // must no longer pass it on.
    recognition.emitSnapshot(QStringLiteral("late"));
    EXPECT_EQ(relayed, 0);
    EXPECT_EQ(statuses().last(), Status::disposed);
}

TEST_F(DictationTest, ADictationStartWhileTheReplyIsReadStopsTheReading)
{
    // Two paragraphs, so that there is still something left to read when the dictation cuts in
    // during the first.
    replies.answers = {{.reply = TutorReply{"One.\n\nTwo."}}};
    open();
    // Holding the speak call keeps the reading from ending before the test has seen the speaking
    // status.
    hostedOutput.host.hold(hostedOutput.channel, QStringLiteral("speak"));
    TaskProbe<void> sending = send(QStringLiteral("Hello"));
    settleFor(100ms);
    ASSERT_EQ(session->state().status, Status::speaking);
    hostedOutput.host.release(hostedOutput.channel, QStringLiteral("speak"));
    // Emptied so that the check for "Two." covers only what is spoken from here on.
    spoken.clear();
    startRecording();
    settle(sending);
    // An interrupted reading is no failure of the send: its task succeeds, but the completed
    // status is skipped because listening has already taken over.
    EXPECT_TRUE(sending.succeeded());
    EXPECT_EQ(session->state().status, Status::listening);
    EXPECT_FALSE(statuses().contains(Status::completed));
    EXPECT_FALSE(spokenTexts().contains(QStringLiteral("Two.")));
}

TEST_F(DictationTest, StoppingIsRefusedUnlessRecordingRuns)
{
    open();
    // The failure is read without settling, so the refusal has to come at once, before the task
    // waits for anything.
    EXPECT_EQ(TaskProbe<QString>(session->stopSpeechInput()).failureText(),
              QStringLiteral("Speech input is not ready to stop."));
    startRecording();
    EXPECT_EQ(TaskProbe<void>(session->sendText(QStringLiteral("Hi"))).failureText(),
              QStringLiteral("Finish or cancel speech input before another action."));
}

TEST_F(DictationTest, AnEmptyPracticeGivesTheRepairNoTutorContext)
{
    TurnList turns{exchangeTurn(QStringLiteral("turn-1"))};
    ConversationTurn source = exchangeTurn(QStringLiteral("turn-2"));
    // The correction is filled in before the append, which stores a copy; later changes to source
    // would not reach the list.
    source.tutorReply.correctionEnglishForm = QStringLiteral("I went.");
    source.tutorReply.correctionExplanation = QStringLiteral("Czas.");
    turns.append(source);
    load(stateWith(turns));
    runCoroutine(store->startOrResumeTraining(
        {.tutorId = testTutor().id, .sourceTurnId = QStringLiteral("turn-2"), .openingMessage = "Try."}));
    open(TrainingConversationContext{testTutor().id, QStringLiteral("turn-2")});
    dictate(QStringLiteral("I went home"));
    ASSERT_EQ(repair.requests.size(), 1);
    // In the main conversation the greeting served as context. A practice without turns passes
    // none, not even its opening message "Try.".
    EXPECT_EQ(repair.requests.at(0).previousTutorContext, std::nullopt);
}

} // namespace
} // namespace kelmora::test
