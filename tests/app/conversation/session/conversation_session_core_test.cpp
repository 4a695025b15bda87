/*
 * Drives one ConversationSession through disposal, clearing, new entries, practice contexts and
 * static translations, using the fakes of ConversationSessionTest. Control over timing comes from
 * held replies and held saves: a test stops the session at a chosen point, acts on it, then
 * releases the oldest waiting step. Outcomes are read from the recorded status sequence, the
 * task's result and the stored state, so both an extra status and a missing one fail a test.
 */
#include "tests/app/conversation/session/conversation_session_fixture.h"

namespace kelmora::test {
namespace {

using Status = ConversationStatus;

class ConversationSessionCoreTest : public ConversationSessionTest { };

TEST_F(ConversationSessionCoreTest, AfterDisposeOnlyTheGettersAndTheExemptOperationsWork)
{
    open();
    runCoroutine(session->dispose());
    // The second call must add nothing: the status list below holds a single disposed entry.
    runCoroutine(session->dispose());
    EXPECT_EQ(statuses(), QList<Status>{Status::disposed});

    const QString disposed = QStringLiteral("Conversation flow is disposed.");
    // The failure is read without running events or the clock, so a refusal has to be complete as
    // soon as the task is started.
    EXPECT_EQ(TaskProbe<void>(session->sendText(QStringLiteral("Hi"))).failureText(), disposed);
    EXPECT_EQ(TaskProbe<void>(session->cancel()).failureText(), disposed);
    EXPECT_EQ(TaskProbe<void>(session->cancelAndClearConversation()).failureText(), disposed);
    EXPECT_EQ(TaskProbe<void>(session->replayTutorText(QStringLiteral("Hi"))).failureText(), disposed);
    EXPECT_EQ(TaskProbe<void>(session->speakTurnAfterAdvertisement({})).failureText(), disposed);
    EXPECT_EQ(TaskProbe<void>(session->translateTutorReply(exchangeTurn("turn-1"))).failureText(), disposed);
    // This is a plain call and not a task, so its refusal is thrown directly.
    EXPECT_THROW(session->editFailedMessage(), StateError);
    session->markSpeechLatency(QStringLiteral("screen_init"));
    EXPECT_TRUE(TaskProbe<void>(session->startNewConversationEntry()).succeeded());
    EXPECT_EQ(session->history().size(), 0);
    EXPECT_EQ(statuses(), QList<Status>{Status::disposed});
}

TEST_F(ConversationSessionCoreTest, DisposingMidTurnDropsTheReplyAndFreesTheSessionWhenTheTurnEnds)
{
    replies.answers = {{.reply = TutorReply{"Late"}, .held = true}};
    open();
    TaskProbe<void> sending = send(QStringLiteral("Hello"));
    // Watches the session's lifetime without extending it. After the reset below, only the running
    // turn can still own the session, which also leaves TearDown nothing to dispose.
    std::weak_ptr<ConversationSession> alive = session;
    runCoroutine(session->dispose());
    session.reset();
    ASSERT_FALSE(alive.expired()) << "the running turn keeps its session";

    replies.releaseOldest();
    settle(sending);
    EXPECT_TRUE(sending.succeeded());
    EXPECT_TRUE(alive.expired());
    EXPECT_TRUE(storedTurns().isEmpty());
    // No status follows disposed, although the reply arrives after it.
    EXPECT_EQ(statuses(), (QList<Status>{Status::sending, Status::waiting, Status::disposed}));
}

TEST_F(ConversationSessionCoreTest, ClearingDuringTheCommitWaitsForItAndBooksNothingOfTheClearedConversation)
{
    open();
    disk.hold();
    TaskProbe<void> sending = send(QStringLiteral("Hello"));
    // Saves are held in order: first the activity, then the commit of the turn. Releasing one
    // therefore brings the session to saving with the commit still open.
    disk.succeedOldest(); // the activity drawn for the new conversation
    ASSERT_EQ(session->state().status, Status::saving);
    TaskProbe<void> clearing(session->cancelAndClearConversation());
    runPendingEvents();
    EXPECT_FALSE(clearing.isDone());

    disk.succeedOldest();
    settle(sending);
    // Clearing writes to the store too, and each of those saves is held until released here.
    while (disk.waiting() > 0)
        disk.succeedOldest();
    settle(clearing);
    ASSERT_TRUE(clearing.succeeded()) << clearing.failureText().toStdString();
    EXPECT_TRUE(sending.succeeded());
    EXPECT_EQ(states.last().status, Status::completed);
    EXPECT_FALSE(states.last().turn);
    EXPECT_TRUE(storedTurns().isEmpty());
    // The tutor reply did report its usage, but with its conversation cleared no ledger may
    // remain.
    EXPECT_FALSE(store->data()->conversationLedgerFor(testTutor().id));
    EXPECT_EQ(store->data()->greetingIndexFor(testTutor().id), 1);
    EXPECT_EQ(store->data()->preConversationActivityFor(testTutor().id), QStringLiteral("baking bread"));
}

TEST_F(ConversationSessionCoreTest, AFailedClearShowsTheStoreErrorAndReachesTheCaller)
{
    open();
    disk.failEverySave();
    TaskProbe<void> clearing(session->cancelAndClearConversation());
    settle(clearing);
    EXPECT_TRUE(clearing.failedWith<FileError>());
    EXPECT_EQ(statuses(), (QList<Status>{Status::saving, Status::failed}));
    EXPECT_TRUE(states.last().failure);
}

TEST_F(ConversationSessionCoreTest, ANewEntryStoresADrawnActivityAndATutorWithoutAnyGetsNone)
{
    open();
    runCoroutine(session->startNewConversationEntry());
    EXPECT_EQ(store->data()->preConversationActivityFor(testTutor().id), QStringLiteral("baking bread"));

    Tutor quiet = testTutor();
    quiet.id = QStringLiteral("quiet");
    quiet.preConversationActivities = {};
    // Built by hand because open() always uses testTutor(). Its states are not recorded, and it
    // needs its own dispose() below.
    auto other = std::make_shared<ConversationSession>(
        *services, translation,
        ConversationSessionSetup{.tutor = quiet,
                                 .context = MainConversationContext{quiet.id},
                                 .drawActivity = [](const Tutor&) { return std::optional<QString>(); }});
    const qsizetype saves = disk.count();
    runCoroutine(other->startNewConversationEntry());
    runCoroutine(other->cancelAndClearConversation());
    EXPECT_FALSE(store->data()->preConversationActivityFor(quiet.id));
    // The new entry and the clear together write only once when there is no activity to store.
    EXPECT_EQ(disk.count(), saves + 1);
    runCoroutine(other->dispose());
}

TEST_F(ConversationSessionCoreTest, APracticeWithoutItsEntryHasNoHistoryAndAMainConversationNoOpening)
{
    load(stateWith({exchangeTurn("turn-1")}));
    open(TrainingConversationContext{testTutor().id, QStringLiteral("turn-1")});
    EXPECT_EQ(session->conversationId(), QStringLiteral("training:mila:turn-1"));
    EXPECT_TRUE(session->history().isEmpty());
    EXPECT_FALSE(session->openingUserMessage());
    // open() replaces the session pointer, so the first session is disposed before that. The
    // loaded store is kept, which is why the main conversation then shows the one stored turn.
    runCoroutine(session->dispose());
    open();
    EXPECT_EQ(session->history().size(), 1);
    EXPECT_FALSE(session->openingUserMessage());
}

TEST_F(ConversationSessionCoreTest, TranslationsAndTheirFailuresArePassedOnUntilDisposal)
{
    open();
    QStringList failedKeys;
    QStringList failedTurns;
    QObject::connect(session.get(), &ConversationSession::staticTranslationFailed,
                     [&](const QString& key) { failedKeys.append(key); });
    QObject::connect(session.get(), &ConversationSession::translationFailed,
                     [&](const QString& turnId) { failedTurns.append(turnId); });
    TaskProbe<StaticTutorTextTranslation> translated(
        session->translateStaticTutorText(QStringLiteral("greeting-translation"), QStringLiteral("Hi!")));
    settle(translated);
    ASSERT_TRUE(translated.succeeded()) << translated.failureText().toStdString();
    EXPECT_EQ(translated.value().text, QStringLiteral("PL: Hi!"));
    EXPECT_EQ(translated.value().languageTag, QStringLiteral("pl"));

    replies.translationsFail = true;
    TaskProbe<StaticTutorTextTranslation> failing(
        session->translateStaticTutorText(QStringLiteral("notice-translation"), QStringLiteral("Hi!")));
    settle(failing);
    EXPECT_TRUE(failing.failedWith<LanguageModelException>());
    // Only the failing key is reported; the earlier successful translation left no entry. The turn
    // signal stays silent, since no translation of a turn was asked for.
    EXPECT_EQ(failedKeys, QStringList{"notice-translation"});

    runCoroutine(session->dispose());
    EXPECT_TRUE(failedTurns.isEmpty());
}

} // namespace
} // namespace kelmora::test
