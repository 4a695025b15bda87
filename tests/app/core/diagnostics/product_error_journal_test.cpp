/*
 * Exercises the error journal on real files in a temporary support folder, with a virtual clock
 * that makes the timestamps predictable. The tests open the journal, record errors or permission
 * events, and read the file back from disk to compare the JSON lines. They cover the exact line
 * format, file permissions, the order of overlapping calls, and what happens when the folder is
 * deleted or cannot be written to.
 */
#include "app/core/diagnostics/product_error_journal.h"
#include "base/file_error.h"
#include "tests/support/failure_of.h"
#include "tests/support/file_lines.h"
#include "tests/support/file_permissions.h"
#include "tests/support/qt_printers.h"
#include "tests/support/temporary_app_support.h"
#include "tests/support/virtual_clock.h"

#include <QDir>
#include <QFile>
#include <QTimeZone>

#include <gtest/gtest.h>

namespace kelmora::test {
namespace {

class ProductErrorJournalTest : public ::testing::Test {
protected:
    // The journal keeps following the fixture's clock after opening, so advancing the clock later
    // changes the timestamps of later lines.
    std::shared_ptr<ProductErrorJournal> open()
    {
        return runCoroutine(ProductErrorJournal::openInSupportFolder(clock));
    }
    // Reads the file again on each call, so a result held in a variable does not show later
    // appends.
    QList<QByteArray> lines() const { return fileLines(support.kelmoraFile(ProductErrorJournal::fileName)); }

    // Puts a plain file where the journal's folder belongs, so that appends fail.
    void blockTheFolder()
    {
        // The folder has to go first, because a plain file cannot be created at a path a directory
        // still holds.
        ASSERT_TRUE(QDir(support.kelmoraFile(QString())).removeRecursively());
        QFile blocker(support.dataHome() + QStringLiteral("/Kelmora"));
        ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    }

    TemporaryAppSupport support;
    VirtualClock clock;
    // The third text is what appears as stack_trace in the written line.
    const ErrorDescription stateError{QStringLiteral("StateError"), QStringLiteral("Navigator is disposed."),
                                      QStringLiteral("navigator.open")};
};

TEST_F(ProductErrorJournalTest, CreatesTheFolderAndAnEmptyFile)
{
    const auto journal = open();
    EXPECT_EQ(journal->path(), support.kelmoraFile(QStringLiteral("unhandled-ui-errors.jsonl")));
    EXPECT_TRUE(QFile::exists(journal->path()));
    EXPECT_TRUE(lines().isEmpty());
    // Both values are set before any setter has run, so an error during startup already has a
    // screen and an action to carry.
    EXPECT_EQ(journal->screen(), QStringLiteral("application_startup"));
    EXPECT_EQ(journal->lastPublicAction(), QStringLiteral("application_launch"));
}

TEST_F(ProductErrorJournalTest, TheFolderAndTheFileArePrivateWhateverTheUmask)
{
    // Must be in place before open(), since a umask acts when a folder or file is created and not
    // afterwards.
    const WideUmask umask;
    const auto journal = open();
    EXPECT_EQ(permissionsOf(support.dataHome() + QStringLiteral("/Kelmora")), QStringLiteral("0700"));
    EXPECT_EQ(permissionsOf(journal->path()), QStringLiteral("0600"));
}

TEST_F(ProductErrorJournalTest, ErrorLineHasItsKeysInOrderAndCompact)
{
    const auto journal = open();
    journal->setScreen(QStringLiteral("welcome"));
    journal->setLastPublicAction(QStringLiteral("ui-language-continue"));
    runCoroutine(journal->record(stateError, QStringLiteral("unhandled_exception")));
    // The line is compared byte for byte, so a reordered key or an added space fails the test.
    EXPECT_EQ(
        lines(),
        QList<QByteArray>{QByteArrayLiteral(
            R"({"occurred_at_utc":"2025-01-01T12:00:00.000Z","event":"unhandled_exception","screen":"welcome",)"
            R"("last_public_action":"ui-language-continue","error_type":"StateError","error":"Navigator is disposed.",)"
            R"("stack_trace":"navigator.open"})")});
}

TEST_F(ProductErrorJournalTest, PermissionLineHasItsKeysInOrder)
{
    const auto journal = open();
    runCoroutine(journal->recordPermissionRecovery({.category = QStringLiteral("microphone"),
                                                    .source = QStringLiteral("startup"),
                                                    .stage = QStringLiteral("microphone"),
                                                    .platformStatus = QStringLiteral("denied")}));
    // platformStatus is written under the key macos_status, and stage comes before source although
    // the struct lists them the other way round. This line has no screen or action.
    EXPECT_EQ(
        lines(),
        QList<QByteArray>{QByteArrayLiteral(
            R"({"occurred_at_utc":"2025-01-01T12:00:00.000Z","event":"audio_permission_recovery","category":"microphone",)"
            R"("macos_status":"denied","stage":"microphone","source":"startup"})")});
}

TEST_F(ProductErrorJournalTest, LinesKeepCallOrderAndTheStateOfTheirCall)
{
    const auto journal = open();
    // The call is started but not yet awaited. Its time and screen are taken now, so the changes
    // below must not show up in its line.
    auto first = journal->record(stateError, QStringLiteral("unhandled_exception"));
    // Moves the clock from 12:00:00.000 to 12:00:01.234, the time expected in the second line.
    clock.advance(std::chrono::milliseconds(1234));
    journal->setScreen(QStringLiteral("conversation"));
    auto second = journal->record(stateError, QStringLiteral("visible_error_widget"));
    // Awaited in reverse on purpose: the lines must follow the order of the calls, not the order
    // in which their tasks are awaited.
    runCoroutine(std::move(second));
    runCoroutine(std::move(first));
    const auto written = lines();
    ASSERT_EQ(written.size(), 2);
    EXPECT_TRUE(written[0].contains(
        R"("occurred_at_utc":"2025-01-01T12:00:00.000Z","event":"unhandled_exception","screen":"application_startup")"));
    EXPECT_TRUE(written[1].contains(
        R"("occurred_at_utc":"2025-01-01T12:00:01.234Z","event":"visible_error_widget","screen":"conversation")"));
}

TEST_F(ProductErrorJournalTest, DeletedJournalIsRecreatedByTheNextLine)
{
    const auto journal = open();
    // The whole folder goes, not just the file, so the next append has to create both again.
    ASSERT_TRUE(QDir(support.kelmoraFile(QString())).removeRecursively());
    runCoroutine(journal->record(stateError, QStringLiteral("unhandled_exception")));
    EXPECT_EQ(lines().size(), 1);
}

TEST_F(ProductErrorJournalTest, FailedAppendStopsNeitherErrorNorPermissionLines)
{
    const auto journal = open();
    blockTheFolder();
    // The failed append reaches its caller as a FileError; it is not swallowed by the journal.
    EXPECT_TRUE(failureOf<FileError>(journal->record(stateError, QStringLiteral("unhandled_exception"))));
    ASSERT_TRUE(QFile::remove(support.dataHome() + QStringLiteral("/Kelmora")));

    // The permission line after the failed one is written, into a folder it creates itself.
    runCoroutine(journal->recordPermissionRecovery({.category = QStringLiteral("speech_recognition"),
                                                    .source = QStringLiteral("conversation"),
                                                    .stage = QStringLiteral("speechRecognition"),
                                                    .platformStatus = QStringLiteral("restricted")}));
    runCoroutine(journal->record(stateError, QStringLiteral("unhandled_exception")));
    const auto written = lines();
    // Two lines and not three: the error whose append failed is not written later, once the folder
    // can be created again.
    ASSERT_EQ(written.size(), 2);
    EXPECT_TRUE(written[0].contains(R"("event":"audio_permission_recovery")"));
    EXPECT_TRUE(written[1].contains(R"("event":"unhandled_exception")"));
}

TEST_F(ProductErrorJournalTest, TimestampsAreUtcWithMilliseconds)
{
    // The zone is 3600 seconds ahead of UTC, so 23:05:07 becomes 22:05:07, and 89 milliseconds are
    // padded to 089.
    EXPECT_EQ(ProductErrorJournal::timestampText(QDateTime(QDate(2025, 3, 9), QTime(23, 5, 7, 89), QTimeZone(3600))),
              QStringLiteral("2025-03-09T22:05:07.089Z"));
}

} // namespace
} // namespace kelmora::test
