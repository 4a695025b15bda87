/*
 * Files are replaced in temporary folders, and afterwards their content, their rights and the
 * absence of the ".next" file beside them are checked. Parameterised cases each bring an arrange
 * function that prepares the folder before the one call under test. The failure cases provoke a
 * real system error at each stage and require the old state to survive with a code naming that
 * stage. The last test queues three replacements in the background and checks that they keep their
 * order and do not share their results.
 */
#include "base/atomic_file.h"
#include "tests/support/file_permissions.h"
#include "tests/support/file_size_limit.h"
#include "tests/support/file_test_folder.h"

#include <QCoro/QCoroTask>

#include <gtest/gtest.h>

#include <functional>
#include <variant>
#include <vector>

namespace kelmora::test {
namespace {

// arrange sets up what exists before the call, and file is the target relative to the test folder.
// The name becomes part of the test's name, so it may hold only letters, digits and underscores.
struct ReplaceCase {
    const char* name;
    std::function<void(const FileTestFolder&)> arrange;
    QString file;
};

class ReplaceTest : public ::testing::TestWithParam<ReplaceCase> { };

TEST_P(ReplaceTest, LeavesExactlyTheNewContentAndNoTemporaryFile)
{
    const auto& c = GetParam();
    const FileTestFolder folder;
    c.arrange(folder);
    const QByteArray content = QByteArray("{\"version\":5}\n").repeated(3);

    // The target's folders may be missing, as for a/b/data.json, in which case the call has to
    // create them.
    replaceFileAtomically(folder.path(c.file), content);

    EXPECT_EQ(folder.read(c.file), content);
    // The new content goes through a file with this suffix in the same folder. After a success it
    // must have taken the target's place.
    EXPECT_FALSE(folder.exists(c.file + QStringLiteral(".next")));
}

INSTANTIATE_TEST_SUITE_P(Cases, ReplaceTest,
                         ::testing::Values(ReplaceCase{"NewFileInMissingFolders", [](const FileTestFolder&) {},
                                                       QStringLiteral("a/b/data.json")},
                                           ReplaceCase{"ReplacesTheOldFile",
                                                       [](const FileTestFolder& folder) {
                                                           folder.write(QStringLiteral("data.json"),
                                                                        "old content that is longer");
                                                       },
                                                       QStringLiteral("data.json")},
                                           ReplaceCase{"OverwritesALeftoverFromACrash",
                                                       [](const FileTestFolder& folder) {
                                                           folder.write(QStringLiteral("data.json"), "old");
                                                           // A leftover under the temporary name must neither
                                                           // stop the replacement nor leave any of its bytes in
                                                           // the result.
                                                           folder.write(QStringLiteral("data.json.next"),
                                                                        "half written");
                                                       },
                                                       QStringLiteral("data.json")}),
                         [](const auto& info) { return std::string(info.param.name); });

struct PrivacyCase {
    const char* name;
    std::function<void(const FileTestFolder&)> arrange;
    QString file;
    // Each path's rights afterwards.
    QList<std::pair<QString, QString>> permissions;
};

// GoogleTest finds this by argument-dependent lookup. Without it, a failing case would be printed
// as the raw bytes of the struct.
void PrintTo(const PrivacyCase& c, std::ostream* out)
{
    *out << c.name;
}

class ReplacePrivacyTest : public ::testing::TestWithParam<PrivacyCase> { };

// The files hold the learner's conversations: others may not read them, whatever the umask.
TEST_P(ReplacePrivacyTest, MakesFoldersAndFilesPrivateToTheOwner)
{
    const auto& c = GetParam();
    const FileTestFolder folder;
    c.arrange(folder);

    {
        // The umask object lives in a block of its own, so it covers the replacement but neither
        // the arranging before it nor the checks after it.
        const WideUmask umask;
        replaceFileAtomically(folder.path(c.file), "{}");
    }

    for (const auto& [path, permissions] : c.permissions)
        EXPECT_EQ(permissionsOf(folder.path(path)), permissions) << path.toStdString();
}

INSTANTIATE_TEST_SUITE_P(
    Cases, ReplacePrivacyTest,
    ::testing::Values(
        PrivacyCase{"NewFoldersAndFile",
                    [](const FileTestFolder&) {},
                    QStringLiteral("a/b/data.json"),
                    {{"a", "0700"}, {"a/b", "0700"}, {"a/b/data.json", "0600"}}},
        PrivacyCase{"AReplacedWideFileBecomesPrivate",
                    [](const FileTestFolder& folder) {
                        folder.write(QStringLiteral("data.json"), "old");
                        // chmod sets the rights outright, while those given at creation would
                        // depend on the umask. The replacement must end as 0600 and not take over
                        // the 0644 of the old file.
                        ASSERT_EQ(
                            ::chmod(QFile::encodeName(folder.path(QStringLiteral("data.json"))).constData(), 0644), 0);
                    },
                    QStringLiteral("data.json"),
                    {{"data.json", "0600"}}},
        PrivacyCase{"AnExistingWideFolderIsLeftAsItIs",
                    [](const FileTestFolder& folder) {
                        folder.makeFolder(QStringLiteral("shared"));
                        // Only folders that the call creates become private: shared keeps its
                        // 0755, while the new inner folder inside it gets 0700.
                        ASSERT_EQ(::chmod(QFile::encodeName(folder.path(QStringLiteral("shared"))).constData(), 0755),
                                  0);
                    },
                    QStringLiteral("shared/inner/data.json"),
                    {{"shared", "0755"}, {"shared/inner", "0700"}, {"shared/inner/data.json", "0600"}}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(ReplaceEmptyTest, WritesAnEmptyFile)
{
    const FileTestFolder folder;
    folder.write(QStringLiteral("data.json"), "old");
    // An empty view is valid content: the file must exist with no bytes, rather than keep "old" or
    // be removed.
    replaceFileAtomically(folder.path(QStringLiteral("data.json")), QByteArrayView());
    EXPECT_EQ(folder.read(QStringLiteral("data.json")), QByteArray());
}

// More pieces than one writev takes, empty ones among them, make the file in their order.
TEST(ReplaceFromPiecesTest, WritesThePiecesOneAfterAnother)
{
    const FileTestFolder folder;
    std::vector<QByteArray> own;
    // Every seventh piece, from the first on, is empty, so the file starts "1,2,3,4,5,6,8,". The
    // numbers make a lost, repeated or swapped piece show. As Linux takes at most 1024 pieces in
    // one writev, 2500 need at least three calls.
    for (int i = 0; i < 2500; ++i)
        own.push_back(i % 7 == 0 ? QByteArray() : QByteArray::number(i) + ',');
    // The views point into the arrays in own, which must stay alive and unchanged until the
    // replacement is done.
    const std::vector<QByteArrayView> pieces(own.begin(), own.end());
    QByteArray expected;
    for (const QByteArray& piece : own)
        expected += piece;

    replaceFileAtomically(folder.path(QStringLiteral("data.json")), pieces);

    EXPECT_EQ(folder.read(QStringLiteral("data.json")), expected);
    EXPECT_FALSE(folder.exists(QStringLiteral("data.json.next")));
}

// One way for a replacement to fail. The code is both the expected result and the switch for how
// much the test writes.
struct FailureCase {
    const char* name;
    std::function<void(const FileTestFolder&)> arrange;
    QString file;
    QString code;
    // What must still be there afterwards: a relative path and its bytes.
    QString keptFile;
    QByteArray keptContent;
    // True only where the obstacle is the ".next" entry itself, which then stays in place.
    bool nextRemains = false;
};

class ReplaceFailureTest : public ::testing::TestWithParam<FailureCase> { };

TEST_P(ReplaceFailureTest, KeepsTheOldStateAndNamesTheFailure)
{
    const auto& c = GetParam();
    const FileTestFolder folder;
    c.arrange(folder);
    // Writes beyond 1 KiB fail; only the write-failure case writes that much.
    const FileSizeLimit limit(1024);
    // 4096 bytes pass the limit of 1024, so that write breaks off partway. The other cases write
    // three bytes, well below it, and can fail only for the reason they arrange.
    const QByteArray content = c.code == QStringLiteral("file_write_failed") ? QByteArray(4096, 'x') : "new";

    try {
        replaceFileAtomically(folder.path(c.file), content);
        // Reached only if the call returns normally, so a replacement that wrongly succeeds cannot
        // slip through without a failure.
        FAIL() << "replaced";
    } catch (const FileError& error) {
        EXPECT_EQ(error.code(), c.code);
        // The system's own message must come along with the code, so that the cause can be told
        // from the stage.
        EXPECT_FALSE(error.osMessage().isEmpty());
        EXPECT_TRUE(error.text().startsWith(c.code)) << error.text().toStdString();
    }
    EXPECT_EQ(folder.read(c.keptFile), c.keptContent);
    // After a failed write or rename the temporary file has to be cleaned up as well, not just
    // after a success.
    EXPECT_EQ(folder.exists(c.file + QStringLiteral(".next")), c.nextRemains);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, ReplaceFailureTest,
    ::testing::Values(
        FailureCase{"RenameOverNonEmptyFolder",
                    [](const FileTestFolder& folder) { folder.write(QStringLiteral("data.json/keep.txt"), "kept"); },
                    QStringLiteral("data.json"), QStringLiteral("file_rename_failed"),
                    QStringLiteral("data.json/keep.txt"), "kept"},
        FailureCase{"DiskFullDuringWrite",
                    [](const FileTestFolder& folder) { folder.write(QStringLiteral("data.json"), "old"); },
                    QStringLiteral("data.json"), QStringLiteral("file_write_failed"), QStringLiteral("data.json"),
                    "old"},
        FailureCase{"LeftoverCannotBeRemoved",
                    [](const FileTestFolder& folder) {
                        // The old file shows that the failure comes before the target is touched:
                        // it must still read "old" afterwards.
                        folder.write(QStringLiteral("data.json"), "old");
                        // This makes data.json.next a folder with a file in it, which cannot be
                        // removed like a plain leftover file. The call must give up rather than
                        // delete what is inside.
                        folder.write(QStringLiteral("data.json.next/inside"), "x");
                    },
                    QStringLiteral("data.json"), QStringLiteral("file_remove_failed"), QStringLiteral("data.json"),
                    "old", true},
        FailureCase{"FolderCannotBeCreated",
                    [](const FileTestFolder& folder) { folder.write(QStringLiteral("blocker"), "a file"); },
                    QStringLiteral("blocker/data.json"), QStringLiteral("file_folder_create_failed"),
                    QStringLiteral("blocker"), "a file"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(ReplaceInBackgroundTest, RunsInCallOrderAndEachCallerGetsItsOwnResult)
{
    const FileTestFolder folder;
    const QString path = folder.path(QStringLiteral("data.json"));
    const FileSizeLimit limit(1024);
    // The middle one is too large for the limit and fails. The third must still go through, so one
    // failure may not block or spoil those queued behind it.
    const QList<QByteArray> contents{"one", QByteArray(4096, 'x'), "three"};

    QList<int> finished;
    QList<QString> outcomes;
    // The captures live in the lambda object and not in the coroutine, so replace has to outlive
    // all three tasks. The index is a parameter and is copied into each coroutine.
    auto replace = [&](int index) -> QCoro::Task<void> {
        try {
            co_await replaceFileInBackground(path, contents[index]);
            outcomes.append(QStringLiteral("ok"));
        } catch (const FileError& error) {
            outcomes.append(error.code());
        }
        // Noted after success and failure alike, so finished holds the order of completion
        // whatever the outcome.
        finished.append(index);
    };
    // QCoro tasks start when called, so all three replacements are requested before any of them is
    // awaited.
    auto first = replace(0);
    auto second = replace(1);
    auto third = replace(2);
    // waitFor runs an event loop until the task ends. The order of the awaits inside does not
    // produce the order checked below, because each coroutine records its own end.
    QCoro::waitFor([&]() -> QCoro::Task<void> {
        co_await first;
        co_await second;
        co_await third;
    }());

    EXPECT_EQ(finished, (QList<int>{0, 1, 2}));
    EXPECT_EQ(outcomes, (QList<QString>{"ok", "file_write_failed", "ok"}));
    // The last request wins: the failed second one left "one" in place, and the third then
    // replaced it.
    EXPECT_EQ(folder.read(QStringLiteral("data.json")), QByteArray("three"));
    EXPECT_FALSE(folder.exists(QStringLiteral("data.json.next")));
}

} // namespace
} // namespace kelmora::test
