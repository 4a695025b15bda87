/*
 * Saves application states to real files in a temporary folder and loads them back, comparing the
 * encoded bytes on both sides. States come from generation(), and most tests reach the file
 * through the relative path dataFile. A save goes through a neighbour file ending in ".next" and
 * then a rename, so the tests look for that neighbour after a success and after a failure. Two
 * tests work on the default paths of the data home instead, to pin the file names and the access
 * modes.
 */
#include "app/core/state/application_data_codec.h"
#include "app/core/state/application_data_file.h"
#include "base/file_error.h"
#include "tests/support/file_permissions.h"
#include "tests/support/file_test_folder.h"
#include "tests/support/run_coroutine.h"
#include "tests/support/temporary_app_support.h"

#include <gtest/gtest.h>

namespace kelmora::test {
namespace {

const QString dataFile = QStringLiteral("Kelmora/application-data.json");

// A state whose every part says which generation wrote it.
ApplicationState generation(qint64 number, int turnCount)
{
    // The two arguments are independent: generation(7, 3) holds turn-1 to turn-3 while its
    // completed turn count is 7.
    TurnList turns;
    for (int i = 1; i <= turnCount; ++i) {
        turns.append(ConversationTurn{
            .id = QStringLiteral("turn-%1").arg(i),
            .userMessage = QStringLiteral("generation %1, message %2: how was your day?").arg(number).arg(i),
            .tutorReply
            = {.reply = QStringLiteral("generation %1 replies with a long and friendly answer %2").arg(number).arg(i)},
        });
    }
    return ApplicationState::empty().copyWith(
        {.conversations = OrderedMap<TurnList>{{QStringLiteral("yaoshen"), turns}}, .completedTurnCount = number});
}

TEST(ApplicationDataFileTest, FilesLieInTheKelmoraFolderOfTheDataHome)
{
    const TemporaryAppSupport support;
    EXPECT_EQ(applicationDataFilePath(), support.kelmoraFile(QStringLiteral("application-data.json")));
    EXPECT_EQ(personalApplicationDataFilePath(), support.kelmoraFile(QStringLiteral("application-data.personal.json")));
}

TEST(ApplicationDataFileTest, AMissingFileLoadsAsTheEmptyStateAndCreatesNothing)
{
    const FileTestFolder folder;
    const ApplicationState state = runCoroutine(loadApplicationData(folder.path(dataFile)));
    // Comparing encoded bytes shows a difference in any field that the codec writes.
    EXPECT_EQ(applicationDataBytes(state), applicationDataBytes(ApplicationState::empty()));
    // Looking for the folder and not just the file also catches a load that prepares the path for
    // a later save.
    EXPECT_FALSE(folder.exists(QStringLiteral("Kelmora")));
}

TEST(ApplicationDataFileTest, ASaveWritesTheFileWholeAndLoadsBack)
{
    const FileTestFolder folder;
    // A leftover from an interrupted save must neither stop the next save nor end up in its
    // result.
    folder.write(dataFile + QStringLiteral(".next"), "half of an older save");
    const ApplicationState state = generation(7, 3);

    runCoroutine(saveApplicationData(folder.path(dataFile), state));

    EXPECT_EQ(folder.read(dataFile), applicationDataBytes(state));
    EXPECT_FALSE(folder.exists(dataFile + QStringLiteral(".next")));
    const ApplicationState loaded = runCoroutine(loadApplicationData(folder.path(dataFile)));
    EXPECT_EQ(applicationDataBytes(loaded), applicationDataBytes(state));
}

TEST(ApplicationDataFileTest, TheSavedFileAndItsFolderArePrivateWhateverTheUmask)
{
    const TemporaryAppSupport support;
    // In force while the save runs, so the modes below have to come from the saving code and not
    // from a strict umask.
    const WideUmask umask;
    runCoroutine(saveApplicationData(applicationDataFilePath(), generation(1, 1)));
    EXPECT_EQ(permissionsOf(support.dataHome() + QStringLiteral("/Kelmora")), QStringLiteral("0700"));
    EXPECT_EQ(permissionsOf(applicationDataFilePath()), QStringLiteral("0600"));
}

TEST(ApplicationDataFileTest, ADamagedFileFailsTheLoadAndStaysAsItWas)
{
    const FileTestFolder folder;
    // This is valid JSON with an object where the format wants a list, so the shape is what fails
    // and not the parsing.
    const QByteArray damaged = R"({"version":5,"conversations":{"yaoshen":{}},"trainingConversations":{}})";
    folder.write(dataFile, damaged);
    try {
        runCoroutine(loadApplicationData(folder.path(dataFile)));
        ADD_FAILURE() << "the damaged file loaded";
    } catch (const FormatError& error) {
        EXPECT_EQ(error.message(), QStringLiteral("$.conversations must be a list"));
    }
    EXPECT_EQ(folder.read(dataFile), damaged);
}

TEST(ApplicationDataFileTest, AReadErrorIsPassedOn)
{
    const FileTestFolder folder;
    // A folder at the file's path exists but cannot be read as a file, so this must not pass for
    // the missing file that loads as the empty state.
    folder.makeFolder(dataFile);
    EXPECT_THROW(runCoroutine(loadApplicationData(folder.path(dataFile))), FileError);
}

TEST(ApplicationDataFileTest, AFailedSaveLeavesTheOldFileAndNoTemporaryFile)
{
    const FileTestFolder folder;
    // Writing below dataFile turns dataFile itself into a folder with content, which a file cannot
    // be renamed onto. The save therefore gets as far as its rename before it fails.
    folder.write(dataFile + QStringLiteral("/in-the-way"), "a folder where the file belongs");
    try {
        runCoroutine(saveApplicationData(folder.path(dataFile), generation(1, 1)));
        ADD_FAILURE() << "the save succeeded";
    } catch (const FileError& error) {
        EXPECT_EQ(error.code(), QStringLiteral("file_rename_failed"));
    }
    EXPECT_EQ(folder.read(dataFile + QStringLiteral("/in-the-way")), QByteArray("a folder where the file belongs"));
    // The rename failed with the temporary file already written, so the save has to remove it
    // itself.
    EXPECT_FALSE(folder.exists(dataFile + QStringLiteral(".next")));
}

} // namespace
} // namespace kelmora::test
