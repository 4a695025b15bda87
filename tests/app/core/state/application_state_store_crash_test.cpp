// A writer process commits turns to the data file until it is killed at a random moment. Whatever
// moment that was, the file must load, hold every turn the writer saw committed, at most the one
// commit that was under way on top, and a turn list that matches the turn count.
//
// KELMORA_CRASH_ROUNDS sets how many writers are killed (25 by default, to keep the suite quick);
// KELMORA_CRASH_SEED replays one sequence of kill moments.

#include "app/core/state/application_state_store.h"
#include "tests/support/run_coroutine.h"

#include <QCoreApplication>
#include <QFile>
#include <QProcess>
#include <QProcessEnvironment>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <QThread>

#include <gtest/gtest.h>
#include <unistd.h>

#include <iostream>

namespace kelmora {
namespace {

using namespace Qt::StringLiterals;

const char* const writerFileVariable = "KELMORA_CRASH_WRITER_FILE";
const QString tutor = u"maya"_s;

const QByteArray announcement = "on disk: ";

// One line per state the writer knows to be on disk: the turn count after the load, then after
// every commit that completed. Unbuffered, so that a kill loses none.
void announce(qint64 committedTurns)
{
    const QByteArray line = announcement + QByteArray::number(committedTurns) + '\n';
    if (::write(STDOUT_FILENO, line.constData(), std::size_t(line.size())) != line.size())
        std::abort();
}

// Run only as the child of the test below, which kills it.
TEST(StateStoreCrashWriter, DISABLED_CommitsTurnsUntilKilled)
{
    const QString path = qEnvironmentVariable(writerFileVariable);
    ASSERT_FALSE(path.isEmpty()) << "started without " << writerFileVariable;
    const auto store = ApplicationStateStore::fromFile(path, true);
    runCoroutine(store->load());
    announce(store->data()->completedTurnCount());
    for (;;) {
        const qint64 next = store->data()->completedTurnCount() + 1;
        TutorReply reply{.reply = u"Reply number %1, with some words to make the file grow."_s.arg(next)};
        runCoroutine(store->commitTutorReply({.tutorId = tutor,
                                              .learnerMessage = u"Message number %1"_s.arg(next),
                                              .inputChannel = LearnerInputChannel::typed,
                                              .reply = reply,
                                              .usage = ModelUsage{.completionTokens = 10},
                                              .lastRequestInputTokens = 100,
                                              .lastRequestInputChars = 400}));
        announce(store->data()->completedTurnCount());
    }
}

QList<qint64> announcedCounts(const QByteArray& output)
{
    QList<qint64> counts;
    for (const QByteArray& line : output.split('\n')) {
        if (line.startsWith(announcement))
            counts.append(line.mid(announcement.size()).toLongLong());
    }
    return counts;
}

// The counts the writer announced before it was killed.
QList<qint64> runWriterAndKillIt(const QString& path, std::chrono::microseconds killAfterLoad)
{
    QProcess writer;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QString::fromLatin1(writerFileVariable), path);
    writer.setProcessEnvironment(environment);
    writer.setProcessChannelMode(QProcess::SeparateChannels);
    writer.start(QCoreApplication::applicationFilePath(),
                 {u"--gtest_also_run_disabled_tests"_s, u"--gtest_filter=StateStoreCrashWriter.*"_s});
    if (!writer.waitForStarted())
        throw std::runtime_error("The writer did not start");

    QByteArray output;
    while (announcedCounts(output).isEmpty()) {
        if (!writer.waitForReadyRead(10000))
            throw std::runtime_error("The writer did not load: " + writer.readAllStandardError().toStdString());
        output += writer.readAllStandardOutput();
    }
    QThread::usleep(static_cast<unsigned long>(killAfterLoad.count()));
    writer.kill();
    writer.waitForFinished();
    output += writer.readAllStandardOutput();

    return announcedCounts(output);
}

TEST(StateStoreCrashTest, AKilledWriterAlwaysLeavesACommittedState)
{
    const int rounds
        = qEnvironmentVariableIsSet("KELMORA_CRASH_ROUNDS") ? qEnvironmentVariableIntValue("KELMORA_CRASH_ROUNDS") : 25;
    const quint32 seed = qEnvironmentVariableIsSet("KELMORA_CRASH_SEED")
        ? quint32(qEnvironmentVariableIntValue("KELMORA_CRASH_SEED"))
        : QRandomGenerator::global()->generate();
    QRandomGenerator random(seed);
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    const QString path = folder.filePath(u"application-data.json"_s);

    qint64 onDisk = 0;
    qint64 killedMidCommit = 0;
    qint64 killedMidWrite = 0;
    for (int round = 0; round < rounds; ++round) {
        SCOPED_TRACE(testing::Message() << "seed " << seed << ", round " << round);
        const QList<qint64> announced = runWriterAndKillIt(path, std::chrono::microseconds(random.bounded(20000)));
        ASSERT_FALSE(announced.isEmpty());
        killedMidWrite += QFile::exists(path + u".next"_s) ? 1 : 0;
        EXPECT_EQ(announced.front(), onDisk);
        const qint64 lastAnnounced = announced.back();

        const auto reader = ApplicationStateStore::fromFile(path, true);
        runCoroutine(reader->load());
        const ApplicationState state = *reader->data();
        const qint64 count = state.completedTurnCount();
        EXPECT_GE(count, lastAnnounced);
        EXPECT_LE(count, lastAnnounced + 1);
        killedMidCommit += count - lastAnnounced;
        onDisk = count;

        const TurnList turns = state.conversationFor(tutor);
        ASSERT_EQ(turns.size(), count);
        for (qsizetype index = 0; index < turns.size(); ++index)
            ASSERT_EQ(turns[index].id, u"turn-%1"_s.arg(index + 1));
    }
    std::cout << "crash rounds " << rounds << ", turns on disk " << onDisk << ", kills during a write "
              << killedMidWrite << ", kills after a rename and before its announcement " << killedMidCommit << ", seed "
              << seed << '\n';
}

} // namespace
} // namespace kelmora
