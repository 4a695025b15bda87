/*
 * Sends one message through the conversation session to a loopback tutoring service and compares
 * the states passed through, the texts spoken, the requests received and the data file read back.
 * SetUp swaps in a store on a temporary file and builds the session's services on it. A test then
 * sets the service's route, opens the session and drives the send with finish(). The sockets run
 * in real time while timeouts and pauses follow the fixture's clock, so finish() has to serve
 * both.
 */
#include "app/speech/output/speech_plan.h"
#include "tests/app/conversation/operations/model_operations_fixture.h"
#include "tests/app/conversation/session/conversation_session_fixture.h"
#include "tests/support/loopback_tutoring_service.h"
#include "tests/support/wait_until.h"

#include <QFile>
#include <QTemporaryDir>

namespace kelmora::test {
namespace {

using Status = ConversationStatus;
using namespace Qt::Literals::StringLiterals;

// The content goes in as a JSON string, so an answer that is itself JSON is encoded twice and has
// to be decoded twice. The 900 cache-miss tokens given here are the figure the first test finds
// again in the stored ledger.
QByteArray completionOf(const QString& content)
{
    const json::Json body
        = {{"usage", {{"prompt_cache_miss_tokens", 900}, {"completion_tokens", 40}}},
           {"choices",
            json::Json::array({{{"message", {{"role", "assistant"}, {"content", json::toUtf8(content)}}},
                                {"finish_reason", "stop"}}})}};
    return json::encode(body);
}

// A whole turn through the store on its file, the client against the loopback tutoring service
// and the speech output against the fake host.
class WholeTurnTest : public ConversationSessionTest {
protected:
    // The order matters: the services take *store, so the store on the file must already be in
    // place when they are built, and the configuration is saved into a store that has been loaded.
    void SetUp() override
    {
        ConversationSessionTest::SetUp();
        ASSERT_TRUE(folder.isValid());
        dataPath = folder.filePath(QStringLiteral("application-data.json"));
        store = ApplicationStateStore::fromFile(dataPath, false);
        runCoroutine(store->load());
        runCoroutine(store->saveConfiguration(testConfiguration()));
        services.emplace(sessionServices(*store, loopback.work(), [] { return Locale(QStringLiteral("pl")); }));
    }

    // Real answers arrive over a socket: wait a little for them, and move the clock when nothing
    // is left but waiting on it.
    void finish(TaskProbe<void>& probe)
    {
        // Each idle round waits up to 20 ms of real time and then adds 100 ms to the clock, so 400
        // rounds allow about 8 real seconds and 40 clock seconds. Running out of rounds raises
        // nothing here; the caller's assertions have to notice it.
        for (int round = 0; round < 400 && !probe.isDone(); ++round) {
            if (!waitUntil([&] { return probe.isDone(); }, std::chrono::milliseconds(20)))
                clock.advance(100ms);
        }
    }

    QTemporaryDir folder;
    QString dataPath;
    LoopbackModelOperations loopback{clock, dailyLimit};
};

TEST_F(WholeTurnTest, ASpokenMessageBecomesACommittedTurnOnDiskReadAloudWithItsCorrection)
{
    // In the raw string \n\n stays a JSON escape, so the decoded reply has two paragraphs, which
    // are expected below as two separate spoken texts.
    const QString answer = uR"({"reply":"A park walk sounds lovely.\n\nWhat did you see there?",)"
                           uR"("correctionEnglishForm":"I went to the park yesterday.",)"
                           uR"("correctionExplanation":"Czas przeszły.","correctionKind":"grammar"})"_s;
    loopback.service.route(QString::fromLatin1(LoopbackTutoringService::completionPath),
                           {LoopbackResponse::json(200, completionOf(answer))});
    open();
    TaskProbe<void> sending(
        session->sendText(QStringLiteral("I go to the park yesterday."), LearnerInputChannel::speech));
    finish(sending);

    ASSERT_TRUE(sending.succeeded()) << sending.failureText().toStdString();
    EXPECT_EQ(statuses(),
              (QList<Status>{Status::sending, Status::waiting, Status::saving, Status::speaking, Status::completed}));
    ASSERT_EQ(loopback.service.requests().size(), 1);
    EXPECT_TRUE(loopback.service.requests().at(0).body.contains("I go to the park yesterday."));

    const ConversationTurn turn = *states.last().turn;
    EXPECT_EQ(turn.tutorReply.correctionEnglishForm, QStringLiteral("I went to the park yesterday."));
    // The order is the reply's paragraphs, then the correction's title and its English form. The
    // Polish explanation is not read aloud.
    EXPECT_EQ(spokenTexts(),
              (QStringList{"A park walk sounds lovely.", "What did you see there?",
                           spokenCorrectionTitle(CorrectionKind::grammar),
                           spokenCorrectionForm(u"I went to the park yesterday.")}));

    // The file holds the turn and its usage.
    const auto reloaded = ApplicationStateStore::fromFile(dataPath, true);
    runCoroutine(reloaded->load());
    const TurnList stored = reloaded->data()->conversationFor(testTutor().id);
    ASSERT_EQ(stored.size(), 1);
    EXPECT_EQ(stored.at(0).id, QStringLiteral("turn-1"));
    EXPECT_EQ(stored.at(0).inputChannel, LearnerInputChannel::speech);
    EXPECT_EQ(reloaded->data()->conversationLedgerFor(testTutor().id)->usageTotal().cacheMissTokens, 900);
    EXPECT_TRUE(failureRecords.saved.isEmpty());
}

TEST_F(WholeTurnTest, AServiceAnsweringGarbageEveryTimeEndsInARetryableDecodingFailure)
{
    // The status is 200, so the failure comes from the body and not from HTTP. The single listed
    // response serves all three attempts counted below.
    loopback.service.route(QString::fromLatin1(LoopbackTutoringService::completionPath),
                           {LoopbackResponse::json(200, QByteArrayLiteral("not json at all"))});
    open();
    TaskProbe<void> sending(session->sendText(QStringLiteral("Hello there")));
    finish(sending);

    ASSERT_TRUE(sending.succeeded()) << sending.failureText().toStdString();
    // Waiting appears once although three requests are sent: a repeated attempt adds no state of
    // its own.
    EXPECT_EQ(statuses(), (QList<Status>{Status::sending, Status::waiting, Status::failed}));
    EXPECT_EQ(tutorReplyFailureClassFor(states.last().failure), TutorReplyFailureClass::decoding);
    EXPECT_TRUE(states.last().canRetry);
    EXPECT_EQ(states.last().text, QStringLiteral("Hello there"));
    EXPECT_EQ(loopback.service.requests().size(), 3);
    EXPECT_EQ(failureRecords.saved.last().event, TutorReplyFailureEvent::retriesExhausted);
    EXPECT_TRUE(store->data()->conversationFor(testTutor().id).isEmpty());
}

} // namespace
} // namespace kelmora::test
