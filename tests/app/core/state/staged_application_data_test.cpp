#include "app/core/state/application_data_codec.h"
#include "app/core/state/application_data_file.h"
#include "app/core/state/application_state_store.h"
#include "app/core/state/file_turn_packing.h"
#include "base/error_description.h"
#include "base/json.h"
#include "tests/app/core/state/rich_history.h"
#include "tests/support/file_test_folder.h"
#include "tests/support/run_coroutine.h"

#include <QRandomGenerator>

#include <gtest/gtest.h>

#include <functional>

namespace kelmora::test {
namespace {

constexpr int historyTurns = 3 * int(TurnList::chunkCapacity) + 7; // the last chunk holds 7

QByteArray historyFile()
{
    return applicationDataBytes(longHistory(historyTurns));
}

QByteArray withTraining(const QString& tutorId, const QString& sourceTurnId)
{
    const ApplicationState history = longHistory(historyTurns);
    OrderedMap<TrainingsBySourceTurn> trainings{
        {tutorId, TrainingsBySourceTurn{{sourceTurnId, TrainingConversation{u"Let us practise"_s, {richTurn(5)}}}}}};
    return applicationDataBytes(history.copyWith({.trainingConversations = std::move(trainings)}));
}

// The file with `from` replaced by `to` once, inside the turn of that number.
QByteArray changedInTurn(QByteArray file, int number, QByteArrayView from, QByteArrayView to)
{
    const qsizetype turn = file.indexOf("{\"id\":\"turn-" + QByteArray::number(number) + "\",");
    const qsizetype at = file.indexOf(from, turn);
    EXPECT_GE(turn, 0);
    EXPECT_GT(at, turn);
    return file.replace(at, from.size(), to.toByteArray());
}

QString failureOf(const std::function<void()>& read)
{
    try {
        read();
    } catch (...) {
        return ErrorDescription::of(std::current_exception()).error;
    }
    return {};
}

QString wholeReadFailure(const QByteArray& file)
{
    return failureOf([&] { decodeApplicationData(file); });
}

struct FileCase {
    const char* name;
    std::function<QByteArray()> file;
    bool held = true; // else read whole at once
};

class StagedReadTest : public ::testing::TestWithParam<FileCase> { };

// Whatever a staged read holds while its turns are unchecked, once checked it writes, through a
// save's cache or whole, exactly the bytes the whole read writes; what it already read meanwhile
// reads as the whole read's turns.
TEST_P(StagedReadTest, WritesTheBytesTheWholeReadWrites)
{
    const QByteArray file = GetParam().file();
    const ApplicationState whole = decodeApplicationData(file);
    StagedApplicationData staged = decodeApplicationDataStaged(file);
    ASSERT_EQ(bool(staged.heldTurns), GetParam().held);
    const TurnList& turns = staged.state.conversationFor(u"maya"_s);
    EXPECT_EQ(turns.back().id, whole.conversationFor(u"maya"_s).back().id);
    EXPECT_EQ(turns[70].tutorReply.correctionKind, whole.conversationFor(u"maya"_s)[70].tutorReply.correctionKind);

    if (staged.heldTurns)
        staged.heldTurns->run();

    const QByteArray written = applicationDataBytes(whole);
    EncodedConversations conversations;
    EXPECT_EQ(applicationDataPieces(staged.state, conversations).joined(), written);
    EXPECT_EQ(applicationDataBytes(staged.state), written);
}

INSTANTIATE_TEST_SUITE_P(
    Files, StagedReadTest,
    ::testing::Values(FileCase{"asTheAppWritesIt", historyFile},
                      FileCase{"olderTranslationKey",
                               [] {
                                   return changedInTurn(historyFile(), 100, R"("reply":")",
                                                        R"("polishTranslation":"Stara","reply":")");
                               }},
                      FileCase{"kindTheFileDoesNotKeep",
                               [] {
                                   return changedInTurn(historyFile(), 101, R"("correctionEnglishForm":"Form 101")",
                                                        R"("correctionEnglishForm":null)");
                               }},
                      FileCase{"spacedOut",
                               [] { return QByteArray::fromStdString(json::decode(historyFile()).dump(2)) + '\n'; }},
                      FileCase{"aTutorWrittenTwice",
                               [] {
                                   QByteArray file = historyFile();
                                   return file.replace(R"("conversations":{)", R"("conversations":{"zoe":[],)");
                               },
                               false},
                      FileCase{"training", [] { return withTraining(u"maya"_s, u"turn-101"_s); }}),
    [](const auto& info) { return std::string(info.param.name); });

struct DamageCase {
    const char* name;
    std::function<QByteArray()> file;
    bool foundByTheCheck; // else by the first stage, before anything shows
};

class StagedDamageTest : public ::testing::TestWithParam<DamageCase> { };

// A damage is named as the whole read names it, whichever stage finds it.
TEST_P(StagedDamageTest, IsNamedAsTheWholeReadNamesIt)
{
    const QByteArray file = GetParam().file();
    const QString expected = wholeReadFailure(file);
    ASSERT_FALSE(expected.isEmpty());

    StagedApplicationData staged;
    const QString firstStage = failureOf([&] { staged = decodeApplicationDataStaged(file); });
    if (GetParam().foundByTheCheck) {
        ASSERT_TRUE(firstStage.isEmpty()) << firstStage.toStdString();
        ASSERT_TRUE(staged.heldTurns);
        EXPECT_FALSE(failureOf([&] { staged.heldTurns->run(); }).isEmpty());
    } else {
        EXPECT_EQ(firstStage, expected);
    }

    const FileTestFolder folder;
    const QString path = folder.path(u"application-data.json"_s);
    folder.write(u"application-data.json"_s, file);
    EXPECT_EQ(failureOf([&] { runCoroutine(loadApplicationData(path)); }), expected);
}

INSTANTIATE_TEST_SUITE_P(
    Files, StagedDamageTest,
    ::testing::Values(
        DamageCase{"memberOfTheWrongType",
                   [] { return changedInTurn(historyFile(), 100, R"("userMessage":")", R"("userMessage":5,"was":")"); },
                   true},
        DamageCase{"notJson",
                   [] { return changedInTurn(historyFile(), 100, R"("topicChanged":true)", R"("topicChanged":tru)"); },
                   true},
        DamageCase{"sourceTurnWithoutCorrection", [] { return withTraining(u"maya"_s, u"turn-99"_s); }, true},
        DamageCase{"sourceTurnMissing", [] { return withTraining(u"maya"_s, u"turn-9999"_s); }, true},
        DamageCase{"inTheLastChunk",
                   [] {
                       return changedInTurn(historyFile(), historyTurns, R"("userMessage":")",
                                            R"("userMessage":5,"was":")");
                   },
                   false},
        DamageCase{"sourceTutorMissing", [] { return withTraining(u"nobody"_s, u"turn-101"_s); }, false},
        DamageCase{"textAfterTheObject", [] { return historyFile() + "x"; }, false}),
    [](const auto& info) { return std::string(info.param.name); });

// The whole read is the oracle: over files damaged at random places, what it reads the staged read
// writes back byte for byte, and what it refuses the staged read refuses in one of its stages, the
// first stage with the same text.
TEST(StagedReadOracleTest, AgreesWithTheWholeReadOnRandomDamage)
{
    const QByteArray original = applicationDataBytes(longHistory(2 * int(TurnList::chunkCapacity) + 3));
    const QByteArray marks = R"({}[]",:0-.eatn\ x)";
    QRandomGenerator random(40);
    int refused = 0;
    for (int round = 0; round < 300; ++round) {
        QByteArray file = original;
        const qsizetype at = random.bounded(file.size());
        if (random.bounded(3) == 0)
            file.remove(at, 1 + random.bounded(3));
        else
            file[at] = marks[random.bounded(marks.size())];
        SCOPED_TRACE(testing::Message() << "round " << round << " at " << at);

        std::optional<QByteArray> whole;
        const QString wholeFailure = failureOf([&] { whole = applicationDataBytes(decodeApplicationData(file)); });
        StagedApplicationData staged;
        const QString firstStage = failureOf([&] { staged = decodeApplicationDataStaged(file); });
        const QString check
            = firstStage.isEmpty() && staged.heldTurns ? failureOf([&] { staged.heldTurns->run(); }) : QString();
        if (whole) {
            ASSERT_TRUE(firstStage.isEmpty() && check.isEmpty()) << (firstStage + check).toStdString();
            ASSERT_EQ(applicationDataBytes(staged.state), *whole);
        } else {
            ++refused;
            ASSERT_FALSE(firstStage.isEmpty() && check.isEmpty()) << wholeFailure.toStdString();
            if (!firstStage.isEmpty()) {
                ASSERT_EQ(firstStage, wholeFailure);
            }
        }
    }
    EXPECT_GT(refused, 100); // the damage reaches the checks, not only the reads that pass
}

class StagedStoreTest : public ::testing::Test {
protected:
    // `beforeLoad` sees the store first: the check may end while the load is awaited.
    std::unique_ptr<ApplicationStateStore>
    loadedStore(const QByteArray& file, const std::function<void(ApplicationStateStore&)>& beforeLoad = {})
    {
        folder.write(u"application-data.json"_s, file);
        auto store = ApplicationStateStore::fromFile(path, true);
        if (beforeLoad)
            beforeLoad(*store);
        runCoroutine(store->load());
        return store;
    }

    const FileTestFolder folder;
    const QString path = folder.path(u"application-data.json"_s);
};

// A change made at once after the load waits for the check, then writes the whole read's bytes
// for the unchanged turns.
TEST_F(StagedStoreTest, ACommitBesideTheCheckWritesWhatTheWholeReadWould)
{
    const QByteArray file
        = changedInTurn(historyFile(), 100, R"("reply":")", R"("polishTranslation":"Stara","reply":")");
    const auto store = loadedStore(file);

    runCoroutine(store->saveReturnScreenId(u"conversation/maya"_s));

    const ApplicationState expected = decodeApplicationData(file).copyWith({.returnScreenId = u"conversation/maya"_s});
    EXPECT_EQ(folder.read(u"application-data.json"_s), applicationDataBytes(expected));
    EXPECT_FALSE(store->loadError());
}

// A damage the check finds becomes the load error, shown by the destination; every change fails
// with it and the file keeps its bytes.
TEST_F(StagedStoreTest, ADamageFoundAfterTheLoadFailsEveryChangeAndKeepsTheFile)
{
    const QByteArray file = changedInTurn(historyFile(), 100, R"("userMessage":")", R"("userMessage":5,"was":")");
    // Listeners are told once that the store now holds a load error.
    int changesWithTheError = 0;
    const auto store = loadedStore(file, [&changesWithTheError](ApplicationStateStore& loading) {
        QObject::connect(&loading, &ApplicationStateStore::changed, [&changesWithTheError, &loading] {
            if (loading.loadError())
                ++changesWithTheError;
        });
    });
    ASSERT_TRUE(store->data());

    const QString failure = failureOf([&] { runCoroutine(store->saveReturnScreenId(u"conversation/maya"_s)); });

    EXPECT_EQ(failure, wholeReadFailure(file));
    ASSERT_TRUE(store->loadError());
    EXPECT_EQ(ErrorDescription::of(store->loadError()).error, failure);
    EXPECT_EQ(changesWithTheError, 1);
    EXPECT_EQ(failureOf([&] { runCoroutine(store->saveUiLanguageScreenPassed()); }), failure);
    EXPECT_EQ(folder.read(u"application-data.json"_s), file);
}

} // namespace
} // namespace kelmora::test
