/*
 * Runs ApplicationStateStore against real files, from the first load through commits to a second
 * store that reads the result. The helpers keep the order the store needs: turnsIn() loads it and
 * commitTurn() then adds one turn. Opening another store on the same path shows what reached the
 * disk, apart from what the first store holds in memory. The remaining tests cover the persistent
 * data modes, a file that does not load and a folder that cannot be written.
 */
#include "app/core/state/application_state_store.h"
#include "base/file_error.h"
#include "tests/support/qt_printers.h"
#include "tests/support/run_coroutine.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace kelmora::test {
namespace {

using namespace Qt::StringLiterals;

class StateStoreFileTest : public ::testing::Test {
protected:
    // The Kelmora folder is not created here, so the first save has to make it.
    QString file(const QString& name) const { return folder.filePath(u"Kelmora/"_s + name); }

    // Loads the store as a side effect, which is why tests call it before their first commit even
    // when they ignore the count.
    static qint64 turnsIn(ApplicationStateStore& store)
    {
        runCoroutine(store.load());
        return store.data()->completedTurnCount();
    }

    static void commitTurn(ApplicationStateStore& store)
    {
        runCoroutine(store.commitTutorReply({.tutorId = u"maya"_s,
                                             .learnerMessage = u"Hi"_s,
                                             .inputChannel = LearnerInputChannel::typed,
                                             .reply = TutorReply{.reply = u"Hello"_s},
                                             .usage = ModelUsage{.completionTokens = 3}}));
    }

    // Removed with its content when the fixture is destroyed, so no test sees the files of
    // another.
    QTemporaryDir folder;
};

TEST_F(StateStoreFileTest, SavedStateLoadsAgainAndNothingIsWrittenBeforeTheFirstChange)
{
    const QString path = file(u"application-data.json"_s);
    const auto store = ApplicationStateStore::fromFile(path, true);
    EXPECT_EQ(turnsIn(*store), 0);
    EXPECT_FALSE(QDir(folder.filePath(u"Kelmora"_s)).exists());

    commitTurn(*store);
    commitTurn(*store);
    EXPECT_FALSE(QFile::exists(path + u".next"_s));
    const auto reopened = ApplicationStateStore::fromFile(path, true);
    EXPECT_EQ(turnsIn(*reopened), 2);
    EXPECT_EQ(reopened->data()->conversationFor(u"maya"_s).back().id, u"turn-2"_s);
}

TEST_F(StateStoreFileTest, ModesChooseTheFileAndWhetherItIsRead)
{
    const QString defaultFile = file(u"application-data.json"_s);
    const QString personalFile = file(u"application-data.personal.json"_s);
    const auto seeded = ApplicationStateStore::fromFile(defaultFile, true);
    turnsIn(*seeded);
    commitTurn(*seeded);

    const auto personal
        = ApplicationStateStore::fromPersistentFiles(defaultFile, PersistentDataMode::personal, personalFile);
    // The default file already holds one turn, so 0 shows that personal mode did not read it.
    EXPECT_EQ(turnsIn(*personal), 0);
    commitTurn(*personal);
    commitTurn(*personal);
    EXPECT_TRUE(QFile::exists(personalFile));

    const auto byDefault
        = ApplicationStateStore::fromPersistentFiles(defaultFile, PersistentDataMode::defaultData, personalFile);
    // Still 1: the two personal commits went to the other file.
    EXPECT_EQ(turnsIn(*byDefault), 1);

    const auto clean = ApplicationStateStore::fromPersistentFiles(defaultFile, PersistentDataMode::clean, personalFile);
    EXPECT_EQ(turnsIn(*clean), 0);
    commitTurn(*clean);
    commitTurn(*clean);
    // The clean start did not read the default file, but replaced it with its own state.
    EXPECT_EQ(turnsIn(*ApplicationStateStore::fromFile(defaultFile, true)), 2);
    // The personal file also has 2 turns, its own ones; the clean start wrote to the default path.
    EXPECT_EQ(turnsIn(*ApplicationStateStore::fromFile(personalFile, true)), 2);
}

TEST_F(StateStoreFileTest, DamagedFileBecomesTheLoadErrorAndStaysAsItWas)
{
    const QString path = file(u"application-data.json"_s);
    ASSERT_TRUE(QDir().mkpath(folder.filePath(u"Kelmora"_s)));
    QFile damaged(path);
    ASSERT_TRUE(damaged.open(QIODevice::WriteOnly));
    damaged.write(R"({"version":5,"conversations":[]})");
    damaged.close();

    const auto store = ApplicationStateStore::fromFile(path, true);
    // The failure reaches the caller and is also kept in loadError(), while data() stays empty.
    EXPECT_THROW(runCoroutine(store->load()), FormatError);
    ASSERT_TRUE(store->loadError());
    EXPECT_FALSE(store->data());
    QFile kept(path);
    ASSERT_TRUE(kept.open(QIODevice::ReadOnly));
    EXPECT_EQ(kept.readAll(), QByteArray(R"({"version":5,"conversations":[]})"));
}

TEST_F(StateStoreFileTest, AFailedWriteKeepsTheStateAndTheStoreUsable)
{
    // The data file's folder is taken by a plain file, so no save can succeed.
    const QString blocked = folder.filePath(u"blocked"_s);
    QFile blocker(blocked);
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    const auto store = ApplicationStateStore::fromFile(blocked + u"/application-data.json"_s, false);
    // The load must succeed first, or the commit would fail for want of loaded data and not
    // because of the disk.
    runCoroutine(store->load());
    EXPECT_THROW(commitTurn(*store), FileError);
    // The turn that could not be saved is not shown, so memory does not run ahead of the file.
    EXPECT_EQ(store->data()->completedTurnCount(), 0);
    EXPECT_FALSE(store->isSaving());
    EXPECT_THROW(commitTurn(*store), FileError); // the write chain goes on after a failure
}

} // namespace
} // namespace kelmora::test
