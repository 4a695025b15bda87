// Whole turns, one after another, through the real client, the conversation session and the store
// on its file, against a tutoring service that injects a fault into one answer in ten. After
// every turn: a failed send kept its draft and stored nothing, a resend stored exactly one turn,
// the turn count equals the stored turns, no turn is stored twice, and the file reloads equal to
// the state in memory.
//
// KELMORA_SOAK_TURNS sets how many turns are stored (200 by default; `make soak` runs 5,000 and
// reads the figures printed at the end); KELMORA_SOAK_SEED replays one sequence of faults.

#include "app/core/state/application_data_codec.h"
#include "tests/app/conversation/operations/model_operations_fixture.h"
#include "tests/app/conversation/session/conversation_session_fixture.h"
#include "tests/support/completion_fault_injector.h"
#include "tests/support/resident_memory.h"
#include "tests/support/wait_until.h"

#include <QFile>
#include <QTemporaryDir>

#include <iostream>
#include <map>

namespace kelmora::test {
namespace {

using Status = ConversationStatus;
using namespace Qt::Literals::StringLiterals;

const QString dialectDetectionMarker = uR"(Each item of "pairs")"_s;

QString messageNumber(qint64 number)
{
    return u"Message number %1: I go to the market yesterday and buy some apples."_s.arg(number);
}

// The model's answer: a reply for a tutor-reply request, no pairs for a dialect detection.
QString healthyContent(const LoopbackRequest& request)
{
    if (request.firstSystemMessage().value_or(QString()).contains(dialectDetectionMarker))
        return uR"({"pairs":[]})"_s;
    return uR"({"reply":"The market sounds busy.\n\nWhat else did you buy?",)"
           uR"("correctionEnglishForm":"I went to the market yesterday and bought some apples.",)"
           uR"("correctionExplanation":"Czas przeszły.","correctionKind":"grammar"})"_s;
}

std::string megabytes(qint64 bytes)
{
    return QString::number(double(bytes) / (1024.0 * 1024.0), 'f', 1).toStdString() + " MB";
}

class WholeTurnSoakTest : public ConversationSessionTest {
protected:
    void SetUp() override
    {
        ConversationSessionTest::SetUp();
        ASSERT_TRUE(folder.isValid());
        dataPath = folder.filePath(u"application-data.json"_s);
        store = ApplicationStateStore::fromFile(dataPath, false);
        runCoroutine(store->load());
        runCoroutine(store->saveConfiguration(testConfiguration()));
        services.emplace(sessionServices(*store, loopback.work(), [] { return Locale(u"pl"_s); }));
    }

    // Real answers arrive over a socket: wait a moment for them, and move the clock a second
    // whenever nothing else happens, so that a stalled answer times out soon.
    void finish(TaskProbe<void>& probe)
    {
        for (int round = 0; round < 2000 && !probe.isDone(); ++round) {
            if (!waitUntil([&] { return probe.isDone(); }, 5ms))
                clock.advance(1s);
        }
    }

    // Lets a dialect detection running after the turn end and its save reach the file.
    void settleBackgroundWork()
    {
        for (int round = 0; round < 200; ++round) {
            if (!store->isSaving() && QFile(dataPath).size() > 0 && fileHoldsTheStateInMemory())
                return;
            waitUntil([] { return false; }, 5ms);
            clock.advance(100ms);
        }
    }

    bool fileHoldsTheStateInMemory() const
    {
        QFile file(dataPath);
        return file.open(QIODevice::ReadOnly) && file.readAll() == applicationDataBytes(*store->data());
    }

    // Forgets what the test's recorders kept of the turn, so that memory measures the program.
    void forgetTurn()
    {
        states.clear();
        spoken.clear();
        failureRecords.saved.clear();
        correctionGuardRecords.saved.clear();
        questionParagraphRecords.saved.clear();
        transcriptRepairRecords.saved.clear();
        hostedOutput.host.clearCalls();
        loopback.recorder.records.clear();
        loopback.service.forgetRequests();
    }

    QTemporaryDir folder;
    QString dataPath;
    LoopbackModelOperations loopback{clock, dailyLimit};
    const quint32 seed = qEnvironmentVariableIsSet("KELMORA_SOAK_SEED")
        ? quint32(qEnvironmentVariableIntValue("KELMORA_SOAK_SEED"))
        : QRandomGenerator::global()->generate();
    // Answers until the session is disposed in TearDown: a detection may still be under way.
    CompletionFaultInjector faults{loopback.service,
                                   {.seed = seed, .faultRate = 0.1, .healthyContent = healthyContent}};
};

TEST_F(WholeTurnSoakTest, TurnsAgainstAFaultyServiceAreStoredOnceEachAndTheFileFollows)
{
    const qint64 turns
        = qEnvironmentVariableIsSet("KELMORA_SOAK_TURNS") ? qEnvironmentVariableIntValue("KELMORA_SOAK_TURNS") : 200;
    SCOPED_TRACE(testing::Message() << "seed " << seed);
    open();

    std::map<std::string, int> failuresByClass;
    qint64 failedSends = 0;
    const qint64 memoryAtStart = residentMemoryBytes();
    qint64 memoryInTheMiddle = 0;
    for (qint64 number = 1; number <= turns; ++number) {
        SCOPED_TRACE(testing::Message() << "turn " << number);
        const QString message = messageNumber(number);
        for (int send = 1;; ++send) {
            ASSERT_LE(send, 50) << "the turn was never stored";
            forgetTurn();
            // The screen lets nobody send while the limit blocks; the next day it lifts.
            if (dailyLimit.view().blocks())
                clock.advance(24h);
            TaskProbe<void> sending(session->sendText(message));
            finish(sending);
            ASSERT_TRUE(sending.isDone()) << "the send hung";
            ASSERT_TRUE(sending.succeeded()) << sending.failureText().toStdString();
            ASSERT_FALSE(states.isEmpty());
            const ConversationState last = states.last();
            if (last.status == Status::completed)
                break;
            // A failure, or the draft given back when the daily limit was reached during the
            // reply's attempts: the draft stays and nothing is stored.
            if (last.status == Status::failed) {
                const std::optional<TutorReplyFailureClass> failure = tutorReplyFailureClassFor(last.failure);
                ASSERT_TRUE(failure.has_value()) << "an unclassified failure";
                ++failuresByClass[memberName(*failure).toStdString()];
            } else {
                ASSERT_EQ(last.status, Status::idle);
                ASSERT_TRUE(last.restoreDraft && dailyLimit.view().blocks())
                    << "the turn ended neither stored nor failed";
                ++failuresByClass["draftGivenBackAtTheDailyLimit"];
            }
            ++failedSends;
            ASSERT_EQ(last.text, message) << "the draft was lost";
            ASSERT_EQ(storedTurns().size(), number - 1) << "a failed send stored a turn";
        }

        settleBackgroundWork();
        const auto memory = store->data();
        const TurnList stored = storedTurns();
        ASSERT_EQ(stored.size(), number) << "the resend did not store exactly one turn";
        ASSERT_EQ(memory->completedTurnCount(), stored.size());
        ASSERT_EQ(stored.at(stored.size() - 1).userMessage, message);

        const auto reader = ApplicationStateStore::fromFile(dataPath, true);
        runCoroutine(reader->load());
        ASSERT_EQ(applicationDataBytes(*reader->data()), applicationDataBytes(*memory)) << "the file differs";
        const TurnList reloaded = reader->data()->conversationFor(testTutor().id);
        for (qsizetype index = 0; index < reloaded.size(); ++index)
            ASSERT_EQ(reloaded.at(index).userMessage, messageNumber(index + 1)) << "a turn stored twice or lost";
        if (number == turns / 2)
            memoryInTheMiddle = residentMemoryBytes();
    }

    std::cout << "soak: turns " << turns << ", failed sends " << failedSends << " by class {";
    for (const auto& [name, count] : failuresByClass)
        std::cout << ' ' << name << ' ' << count;
    std::cout << " }, answers " << faults.answered() << ", faults injected {";
    for (const auto& [fault, count] : faults.injected())
        std::cout << ' ' << memberName(fault).toStdString() << ' ' << count;
    std::cout << " }, resident memory at the start " << megabytes(memoryAtStart) << ", in the middle "
              << megabytes(memoryInTheMiddle) << ", at the end " << megabytes(residentMemoryBytes()) << ", data file "
              << megabytes(QFile(dataPath).size()) << ", seed " << seed << '\n';
}

} // namespace
} // namespace kelmora::test
