// A writer process commits turns to the data file and is killed, again and again: at a random
// moment, or right after its temporary file appears. After every kill the file must load, hold
// every turn the writer saw committed, at most the one commit under way on top, and each turn
// once, in order.
//
// KELMORA_KILL_LOOP_KILLS sets how many writers are killed (30 by default; `make soak` runs 300);
// KELMORA_KILL_LOOP_SEED replays one sequence of kill moments.

#include "app/core/state/application_state_store.h"
#include "tests/support/run_coroutine.h"
#include "tests/support/test_child_role.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QProcessEnvironment>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <QThread>

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <iostream>

namespace kelmora::test {
namespace {

using namespace Qt::StringLiterals;

// Carries the data file's path from the test to the child process, which inherits the rest of the
// environment.
const char* const writerFileVariable = "KELMORA_KILL_LOOP_FILE";
// Must be defined above the writer object, whose constructor takes it: globals of one source file
// are constructed in the order of their definition.
const QString writerRole = u"state_store_writer"_s;
const QString tutor = u"maya"_s;
// Lets announcedCounts() pick the writer's lines out of whatever else the child prints to standard
// output.
const QByteArray announcement = "on disk: ";

// One line per state the writer knows to be on disk: the turn count after the load, then after
// every commit that completed. Unbuffered, so that a kill loses none.
void announce(qint64 committedTurns)
{
    // The newline ends the number. After a short write the parent could read "on disk: 1" where 12
    // was meant, so the writer aborts instead.
    const QByteArray line = announcement + QByteArray::number(committedTurns) + '\n';
    if (::write(STDOUT_FILENO, line.constData(), std::size_t(line.size())) != line.size())
        std::abort();
}

// Commits turns until it is killed.
const TestChildRole writer(writerRole, [] {
    const QString path = qEnvironmentVariable(writerFileVariable);
    const auto store = ApplicationStateStore::fromFile(path, true);
    // Each writer goes on from the file that the killed one before it left behind.
    runCoroutine(store->load());
    // This first line tells the parent that the load is over and which count it found.
    announce(store->data()->completedTurnCount());
    for (;;) {
        // Taken from the loaded state and not from a local counter, so numbering runs on across
        // processes: after a file with 12 turns the next message is number 13.
        const qint64 next = store->data()->completedTurnCount() + 1;
        TutorReply reply{.reply = u"Reply number %1, with some words to make the file grow."_s.arg(next)};
        runCoroutine(store->commitTutorReply({.tutorId = tutor,
                                              .learnerMessage = u"Message number %1"_s.arg(next),
                                              .inputChannel = LearnerInputChannel::typed,
                                              .reply = reply,
                                              .usage = ModelUsage{.completionTokens = 10},
                                              .lastRequestInputTokens = 100,
                                              .lastRequestInputChars = 400}));
        // Printed after the commit has completed, so an announced count is a lower bound for what
        // the file must hold.
        announce(store->data()->completedTurnCount());
    }
    // The loop has no exit; this statement gives the lambda its int result type.
    return 0;
});

// Parses all output collected so far, so a line split between two reads is whole again by the last
// call. "on disk: 3" and "on disk: 4" on two lines give 3 and 4; the empty piece after the last
// newline lacks the prefix and is skipped.
QList<qint64> announcedCounts(const QByteArray& output)
{
    QList<qint64> counts;
    for (const QByteArray& line : output.split('\n')) {
        if (line.startsWith(announcement))
            counts.append(line.mid(announcement.size()).toLongLong());
    }
    return counts;
}

// The temporary file's inode, 0 when there is none.
ino_t inodeOf(const QString& path)
{
    // The word struct is needed because stat also names the function called below.
    struct stat status { };
    return ::stat(QFile::encodeName(path).constData(), &status) == 0 ? status.st_ino : 0;
}

enum class KillMoment { random, temporaryFileAppeared };

struct KillPlan {
    KillMoment moment = KillMoment::random;
    // Counts from the writer's first announcement and is used for KillMoment::random alone.
    std::chrono::microseconds afterLoad{0};
};

// The counts the writer announced before it was killed.
QList<qint64> runWriterAndKillIt(const QString& path, KillPlan plan)
{
    QProcess child;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QString::fromLatin1(writerFileVariable), path);
    child.setProcessEnvironment(environment);
    child.setProcessChannelMode(QProcess::SeparateChannels);
    const QString temporaryPath = path + u".next"_s;
    // Read before the child starts, so it can only belong to an earlier writer that was killed in
    // the middle of a save.
    const ino_t leftover = inodeOf(temporaryPath);
    child.start(QCoreApplication::applicationFilePath(), testChildArguments(writerRole));
    if (!child.waitForStarted())
        throw std::runtime_error("The writer did not start");

    QByteArray output;
    // Waiting for the first announcement puts the kill after the load and makes sure that the
    // returned list is not empty.
    while (announcedCounts(output).isEmpty()) {
        if (!child.waitForReadyRead(30000))
            throw std::runtime_error("The writer did not load: " + child.readAllStandardError().toStdString());
        output += child.readAllStandardOutput();
    }
    if (plan.moment == KillMoment::random) {
        QThread::usleep(static_cast<unsigned long>(plan.afterLoad.count()));
    } else {
        QElapsedTimer waiting;
        waiting.start();
        // Polls without sleeping, as the file exists only briefly. With a leftover inode of 41,
        // the values 41 and 0 keep it waiting and 57 ends it. A save missed between two looks does
        // no harm, since the writer goes on committing.
        for (ino_t inode = inodeOf(temporaryPath); inode == 0 || inode == leftover; inode = inodeOf(temporaryPath)) {
            if (waiting.elapsed() > 30000)
                throw std::runtime_error("The writer never began a save");
        }
    }
    ::kill(pid_t(child.processId()), SIGKILL);
    // Announcements written just before the kill are still in the pipe, so the last read comes
    // after the process has ended.
    child.waitForFinished();
    output += child.readAllStandardOutput();
    return announcedCounts(output);
}

TEST(StateStoreKillLoopTest, EveryKilledWriterLeavesItsCommittedTurnsOnceEach)
{
    const int kills = qEnvironmentVariableIsSet("KELMORA_KILL_LOOP_KILLS")
        ? qEnvironmentVariableIntValue("KELMORA_KILL_LOOP_KILLS")
        : 30;
    const quint32 seed = qEnvironmentVariableIsSet("KELMORA_KILL_LOOP_SEED")
        ? quint32(qEnvironmentVariableIntValue("KELMORA_KILL_LOOP_SEED"))
        : QRandomGenerator::global()->generate();
    QRandomGenerator random(seed);
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    const QString path = folder.filePath(u"application-data.json"_s);

    // There is no file before the first round, so the first writer has to announce 0.
    qint64 onDisk = 0;
    int killedWithTemporaryFile = 0;
    int killedBeforeAnnouncing = 0;
    for (int round = 0; round < kills; ++round) {
        SCOPED_TRACE(testing::Message() << "seed " << seed << ", kill " << round);
        // Even rounds use the random delay and odd rounds wait for the temporary file. The delay
        // is drawn in both, so each round takes one number from the sequence.
        const KillPlan plan{.moment = round % 2 == 0 ? KillMoment::random : KillMoment::temporaryFileAppeared,
                            .afterLoad = std::chrono::microseconds(random.bounded(60000))};
        const QList<qint64> announced = runWriterAndKillIt(path, plan);
        ASSERT_FALSE(announced.isEmpty());
        killedWithTemporaryFile += QFile::exists(path + u".next"_s) ? 1 : 0;
        ASSERT_EQ(announced.front(), onDisk) << "a committed turn was lost between writers";
        const qint64 lastAnnounced = announced.back();

        // The previous writer is dead by now, so this store has the file to itself.
        const auto reader = ApplicationStateStore::fromFile(path, true);
        runCoroutine(reader->load());
        const ApplicationState state = *reader->data();
        const qint64 count = state.completedTurnCount();
        ASSERT_GE(count, lastAnnounced) << "a committed turn was lost";
        ASSERT_LE(count, lastAnnounced + 1);
        // The two checks above leave 0 or 1 here. With 12 announced last, 13 on disk means that
        // the kill fell between the commit and its announcement.
        killedBeforeAnnouncing += int(count - lastAnnounced);
        // The next writer must find exactly this count, including a turn that was never announced.
        onDisk = count;

        const TurnList turns = state.conversationFor(tutor);
        ASSERT_EQ(turns.size(), count);
        for (qsizetype index = 0; index < turns.size(); ++index) {
            // A lost or doubled turn shifts the ids behind it, so position 0 must be turn-1,
            // position 1 turn-2 and so on.
            ASSERT_EQ(turns[index].id, u"turn-%1"_s.arg(index + 1));
            // The writer numbers the message itself while the store gives the id, so both must
            // agree for a turn to be in its right place.
            ASSERT_EQ(turns[index].userMessage, u"Message number %1"_s.arg(index + 1));
        }
    }
    // How often a kill hits a save depends on timing, so these figures are printed and not
    // checked.
    std::cout << "kills " << kills << ", turns on disk " << onDisk << ", kills leaving a temporary file "
              << killedWithTemporaryFile << ", kills after a commit and before its announcement "
              << killedBeforeAnnouncing << ", seed " << seed << '\n';
}

} // namespace
} // namespace kelmora::test
