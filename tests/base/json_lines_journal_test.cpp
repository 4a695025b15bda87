/*
 * Runs JsonLinesJournal against real files in a temporary support directory and compares the
 * bytes, permissions and file kinds left on disk. The tests start appends, hold their tasks in
 * probes and run the Qt event loop until the tasks have ended, then look at the outcome and the
 * file. They cover order, recovery after a failed write, a missing folder, privacy and refused
 * records. A second fixture plants something other than a regular file at the journal's path and
 * gathers what reaches the detached error sink.
 */
#include "base/app_support_paths.h"
#include "base/detached_task.h"
#include "base/file_error.h"
#include "base/json_lines_journal.h"
#include "tests/support/file_permissions.h"
#include "tests/support/file_size_limit.h"
#include "tests/support/task_probe.h"
#include "tests/support/temporary_app_support.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <deque>

namespace kelmora::test {
namespace {

using json::Json;

QByteArray readAll(const QString& path)
{
    // A file that cannot be opened reads as no bytes, so a caller that must tell a missing file
    // from an empty one has to check for existence as well.
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Runs the event loop until every probe's task has ended (file work answers through events).
template<typename Probes>
void waitUntilDone(const Probes& probes)
{
    // The wait blocks until an event arrives and has no time limit, so a task that never ends
    // hangs the test instead of failing it.
    while (!std::all_of(probes.begin(), probes.end(), [](const auto& probe) { return probe.isDone(); }))
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
}

// Members are built in declaration order, so support is in place before path asks for the support
// directory. Keep them in this order.
class JsonLinesJournalTest : public ::testing::Test {
protected:
    TemporaryAppSupport support;
    QString path = kelmoraSupportDirectory() + QStringLiteral("/diagnostics.jsonl");
};

TEST_F(JsonLinesJournalTest, AppendsOneCompactLinePerRecordInCallOrder)
{
    JsonLinesJournal journal(path);
    // A deque grows at its end without moving the probes it already holds.
    std::deque<TaskProbe<void>> probes;
    QByteArray expected;
    // All twenty appends are started before the event loop is run for them, so the order of the
    // lines rests on the journal and not on the test waiting between calls.
    for (int index = 0; index < 20; ++index) {
        Json record = Json::object();
        record["event"] = "unhandled_exception";
        record["index"] = index;
        // The line break inside the text must come out as an escape. Written raw, it would split
        // one record over two lines.
        record["error"] = "zażółć/\"quoted\"\nnext";
        expected += json::encode(record) + '\n';
        probes.emplace_back(journal.append(record));
    }
    waitUntilDone(probes);
    for (const auto& probe : probes)
        EXPECT_TRUE(probe.succeeded()) << probe.failureText().toStdString();
    EXPECT_EQ(readAll(path), expected);
}

TEST_F(JsonLinesJournalTest, AFailedAppendLeavesNoHalfLineAndTheNextOneIsWritten)
{
    JsonLinesJournal journal(path);
    // The two small records take 8 bytes each with their line break and fit under 2048. The big
    // one has 4096 characters of text and cannot fit, so its write fails after the first record is
    // already in the file.
    const FileSizeLimit limit(2048);
    Json big = Json::object();
    big["text"] = std::string(4096, 'x');
    std::deque<TaskProbe<void>> probes;
    probes.emplace_back(journal.append(Json{{"n", 1}}));
    probes.emplace_back(journal.append(big));
    probes.emplace_back(journal.append(Json{{"n", 3}}));
    waitUntilDone(probes);

    EXPECT_TRUE(probes[0].succeeded());
    ASSERT_TRUE(probes[1].failedWith<FileError>());
    EXPECT_TRUE(probes[1].failureText().startsWith(QStringLiteral("file_write_failed")));
    EXPECT_TRUE(probes[2].succeeded());
    // The third line directly follows the first. Bytes of the big record that reached the file
    // before the failure must be gone by then, or they would stand in front of the third record.
    EXPECT_EQ(readAll(path), QByteArray("{\"n\":1}\n{\"n\":3}\n"));
}

TEST_F(JsonLinesJournalTest, RecreatesAFolderRemovedWhileRunning)
{
    JsonLinesJournal journal(path);
    waitUntilDone(std::array{TaskProbe<void>(journal.append(Json{{"n", 1}}))});
    // The folder goes away between two appends of the same journal, so the second append has to
    // make folder and file anew. The first record is lost with the folder, which is why the file
    // holds just the second.
    ASSERT_TRUE(QDir(kelmoraSupportDirectory()).removeRecursively());
    waitUntilDone(std::array{TaskProbe<void>(journal.append(Json{{"n", 2}}))});
    EXPECT_EQ(readAll(path), QByteArray("{\"n\":2}\n"));
}

TEST_F(JsonLinesJournalTest, TheFolderAndTheFileItMakesArePrivateWhateverTheUmask)
{
    // The wide umask stays in force until the test ends, so the modes below have to come from the
    // journal and not from a strict umask that happens to be set.
    const WideUmask umask;
    JsonLinesJournal journal(path);
    waitUntilDone(std::array{TaskProbe<void>(journal.append(Json{{"n", 1}}))});
    EXPECT_EQ(permissionsOf(kelmoraSupportDirectory()), QStringLiteral("0700"));
    EXPECT_EQ(permissionsOf(path), QStringLiteral("0600"));

    // A folder the learner opened up stays so; a new journal in it is still private.
    ASSERT_EQ(::chmod(QFile::encodeName(kelmoraSupportDirectory()).constData(), 0755), 0);
    const QString second = kelmoraSupportDirectory() + QStringLiteral("/second.jsonl");
    waitUntilDone(std::array{TaskProbe<void>(JsonLinesJournal(second).append(Json{{"n", 2}}))});
    EXPECT_EQ(permissionsOf(kelmoraSupportDirectory()), QStringLiteral("0755"));
    EXPECT_EQ(permissionsOf(second), QStringLiteral("0600"));
}

TEST_F(JsonLinesJournalTest, CanBeToldNotToCreateTheFolder)
{
    JsonLinesJournal journal(path);
    // The fixture has not made the support directory, so with MissingFolder::fail the open itself
    // fails. The last check makes sure the refusal did not leave a folder behind.
    const std::array probes{TaskProbe<void>(journal.append(Json{{"n", 1}}, JsonLinesJournal::MissingFolder::fail))};
    waitUntilDone(probes);
    ASSERT_TRUE(probes[0].failedWith<FileError>());
    EXPECT_TRUE(probes[0].failureText().startsWith(QStringLiteral("file_open_failed")));
    EXPECT_FALSE(QFileInfo::exists(kelmoraSupportDirectory()));
}

TEST_F(JsonLinesJournalTest, ARecordJsonCannotCarryFailsBeforeAnythingIsWritten)
{
    JsonLinesJournal journal(path);
    // The probe is examined without running the event loop: encoding fails before any file work
    // starts, so the task has already ended when append returns.
    const TaskProbe<void> probe(journal.append(Json{{"cost", std::nan("")}}));
    ASSERT_TRUE(probe.failedWith<FormatError>());
    EXPECT_EQ(probe.failureText(), QStringLiteral("$.cost is not a finite number"));
    EXPECT_FALSE(QFileInfo::exists(path));
}

// What a test plants where the journal belongs.
enum class Planted { linkToAFile, danglingLink, folder, pipe };

struct MisplacedFileCase {
    const char* name;
    Planted planted;

    // Lets GoogleTest print the case by its name when it shows the parameter.
    friend std::ostream& operator<<(std::ostream& out, const MisplacedFileCase& planted) { return out << planted.name; }
};

// Puts the chosen obstacle at the journal's path before the test body runs and records reports as
// "code path context", so a test can compare the whole list of them at once.
class JsonLinesJournalMisplacedFileTest : public JsonLinesJournalTest,
                                          public ::testing::WithParamInterface<MisplacedFileCase> {
protected:
    void SetUp() override
    {
        // The sink captures this, so TearDown has to clear it before the fixture is destroyed. A
        // later report would otherwise reach a dead object.
        setDetachedErrorSink([this](std::exception_ptr error, const QString& context) {
            try {
                std::rethrow_exception(error);
            } catch (const FileError& fileError) {
                reported.append(fileError.code() + u' ' + fileError.path() + u' ' + context);
            } catch (...) {
                reported.append(QStringLiteral("another error"));
            }
        });
        // The folder has to exist first, since a link, a folder or a pipe cannot be created inside
        // a missing parent.
        ASSERT_TRUE(QDir().mkpath(kelmoraSupportDirectory()));
        const QByteArray at = QFile::encodeName(path);
        switch (GetParam().planted) {
        case Planted::linkToAFile:
            // Opening for writing creates an empty file, and the temporary QFile closes it at the
            // end of the statement. Anything found in it later must have come through the link.
            ASSERT_TRUE(QFile(outside).open(QIODevice::WriteOnly));
            ASSERT_EQ(::symlink(QFile::encodeName(outside).constData(), at.constData()), 0);
            break;
        case Planted::danglingLink:
            ASSERT_EQ(::symlink(QFile::encodeName(outside).constData(), at.constData()), 0);
            break;
        case Planted::folder:
            ASSERT_EQ(::mkdir(at.constData(), 0700), 0);
            break;
        case Planted::pipe:
            ASSERT_EQ(::mkfifo(at.constData(), 0600), 0);
            break;
        }
    }
    void TearDown() override { setDetachedErrorSink({}); }

    const QString outside = support.dataHome() + QStringLiteral("/outside.jsonl");
    QStringList reported;
};

// A link (followed, the line would land outside the folder), a folder or a pipe (the open would
// wait for a reader) where the journal belongs: entries are skipped, never written through,
// and the error sink hears of it once.
TEST_P(JsonLinesJournalMisplacedFileTest, SkipsEveryEntryAndTellsTheErrorSinkOnce)
{
    // Noted before the appends, because the target exists in just one of the four cases. With a
    // dangling link, following it would create the target.
    const bool outsideExisted = QFileInfo::exists(outside);
    JsonLinesJournal journal(path);
    std::deque<TaskProbe<void>> probes;
    probes.emplace_back(journal.append(Json{{"n", 1}}));
    // This second journal object is gone before the event loop runs, so its append must finish
    // without it. It also shows that one report covers two objects on the same path.
    probes.emplace_back(JsonLinesJournal(path).append(Json{{"n", 2}}));
    probes.emplace_back(journal.createFile());
    waitUntilDone(probes);

    // A skipped entry counts as success for the caller. The obstacle is made known through the
    // error sink alone.
    for (const auto& probe : probes)
        EXPECT_TRUE(probe.succeeded()) << probe.failureText().toStdString();
    EXPECT_EQ(reported, QStringList{QStringLiteral("file_not_regular %1 json_lines_journal.append").arg(path)});
    EXPECT_EQ(QFileInfo::exists(outside), outsideExisted);
    EXPECT_EQ(readAll(outside), QByteArray());
    const QFileInfo place(path);
    // The obstacle itself must survive. Replacing a link or a folder with a fresh regular file
    // would pass the checks above but fail here.
    EXPECT_EQ(place.isSymLink(),
              GetParam().planted == Planted::linkToAFile || GetParam().planted == Planted::danglingLink);
    EXPECT_EQ(place.isDir(), GetParam().planted == Planted::folder);
}

INSTANTIATE_TEST_SUITE_P(Planted, JsonLinesJournalMisplacedFileTest,
                         ::testing::Values(MisplacedFileCase{"LinkToAFile", Planted::linkToAFile},
                                           MisplacedFileCase{"DanglingLink", Planted::danglingLink},
                                           MisplacedFileCase{"Folder", Planted::folder},
                                           MisplacedFileCase{"Pipe", Planted::pipe}),
                         [](const auto& info) { return std::string(info.param.name); });

} // namespace
} // namespace kelmora::test
