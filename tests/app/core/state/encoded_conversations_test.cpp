/*
 * Compares what is written through an EncodedConversations cache with applicationDataBytes, which
 * encodes without a cache and serves as the reference. Some tests feed each changed state into the
 * next change and keep one cache across the saves, so text left over from an earlier state would
 * show up as a byte difference. Others decode a long history and watch which chunks of turns are
 * held packed, what unpacks them and whether the text read from the file is reused. Two of the
 * tests also save to a real file and read it back.
 */
#include "app/core/state/application_data_codec.h"
#include "app/core/state/application_data_file.h"
#include "app/core/state/conversation_state_changes.h"
#include "app/core/state/file_turn_packing.h"
#include "tests/app/core/state/rich_history.h"
#include "tests/support/file_test_folder.h"
#include "tests/support/run_coroutine.h"

#include <QRandomGenerator>

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>

namespace kelmora::test {
namespace {

using namespace Qt::StringLiterals;

// Even numbers carry a correction and odd ones do not: 2 gives "Form 2" with an explanation, 1
// leaves both unset. The quotes and the newline have to be escaped in JSON, and the accented
// letters take more than one byte in UTF-8, so plain ASCII handling would not be enough.
TutorReply replyNumber(int number)
{
    TutorReply reply{.reply = u"Reply %1 — ünïcödé \"quoted\"\n"_s.arg(number)};
    if (number % 2 == 0) {
        reply.correctionEnglishForm = u"Form %1"_s.arg(number);
        reply.correctionExplanation = u"Wyjaśnienie"_s;
    }
    return reply;
}

// The number goes into the message, the reply and the token usage, so turns made with different
// numbers differ in content. It does not set the turn's id, which comes from the state.
StateWithTurn committed(const ApplicationState& state, const QString& tutorId, int number)
{
    return withCommittedTutorReply(state,
                                   TutorReplyCommit{.tutorId = tutorId,
                                                    .learnerMessage = u"Message %1"_s.arg(number),
                                                    .reply = replyNumber(number),
                                                    .usage = ModelUsage{.completionTokens = number}});
}

// Every state of a history of changes, saved through one cache, is written exactly as without it.
TEST(EncodedConversationsTest, SavesThroughTheCacheWriteTheSameBytes)
{
    // Odd numbers go to maya and even ones to oliver, so maya holds turns 1, 3 and 5 and oliver 2,
    // 4 and 6.
    ApplicationState state;
    for (int number = 1; number <= 6; ++number)
        state = committed(state, number % 2 ? u"maya"_s : u"oliver"_s, number).state;

    // The order matters, as each change gets the result of the one before: maya's conversation is
    // cleared before it is started again, and zoe has no turns until the marker is added.
    const std::vector<std::pair<const char*, std::function<ApplicationState(const ApplicationState&)>>> changes = {
        {"unchanged",
         [](const ApplicationState& s) { return s.copyWith({.completedTurnCount = s.completedTurnCount()}); }},
        {"turnAppended", [](const ApplicationState& s) { return committed(s, u"maya"_s, 7).state; }},
        {"turnReplaced",
         [](const ApplicationState& s) {
             // turn-2 is the first of oliver's three turns. Replacing it keeps the list's length,
             // so a cache that compared only the number of turns would write the old text.
             return withTutorReplyTranslation(s,
                                              {.tutorId = u"oliver"_s,
                                               .turnId = u"turn-2"_s,
                                               .languageTag = u"pl"_s,
                                               .translation = u"Odpowiedź"_s,
                                               .usage = ModelUsage::zero()});
         }},
        {"markerAdded",
         [](const ApplicationState& s) {
             return withDialectChange(
                 s, UserConfiguration{},
                 {.tutorId = u"zoe"_s, .dialect = EnglishDialect::uk, .markerText = u"Now British"_s});
         }},
        {"conversationCleared",
         [](const ApplicationState& s) { return withClearedConversation(s, u"maya"_s, std::nullopt); }},
        {"conversationStartedAgain", [](const ApplicationState& s) { return committed(s, u"maya"_s, 8).state; }},
        {"everythingCleared",
         [](const ApplicationState& s) {
             return withClearedConversation(withClearedConversation(withClearedConversation(s, u"maya"_s, std::nullopt),
                                                                    u"oliver"_s, std::nullopt),
                                            u"zoe"_s, std::nullopt);
         }},
    };

    // The save before the loop fills the cache, so even the first change meets text encoded
    // earlier.
    EncodedConversations conversations;
    EXPECT_EQ(applicationDataPieces(state, conversations).joined(), applicationDataBytes(state));
    for (const auto& [name, change] : changes) {
        SCOPED_TRACE(name);
        state = change(state);
        EXPECT_EQ(applicationDataPieces(state, conversations).joined(), applicationDataBytes(state));
    }
}

// A cache may be handed states that are not one history (another store, a state read again).
TEST(EncodedConversationsTest, UnrelatedStatesAreEncodedInFull)
{
    EncodedConversations conversations;
    // Both states hold a single turn for the same tutor, built separately from an empty state, and
    // differ only in content: "Message 1" against "Message 2". Matching by tutor or by turn count
    // would mix them up.
    const ApplicationState first = committed(ApplicationState(), u"maya"_s, 1).state;
    const ApplicationState second = committed(ApplicationState(), u"maya"_s, 2).state;
    EXPECT_EQ(applicationDataPieces(first, conversations).joined(), applicationDataBytes(first));
    EXPECT_EQ(applicationDataPieces(second, conversations).joined(), applicationDataBytes(second));
    // Returning to the first state checks that the cache, which last saw the second, does not
    // answer with that one's text.
    EXPECT_EQ(applicationDataPieces(first, conversations).joined(), applicationDataBytes(first));
}

// A long random history of appends, replacements, markers and clears over several tutors, saved
// through one cache after every change: each save writes what the full encoder writes, on disk too.
TEST(EncodedConversationsTest, ARandomHistoryIsWrittenAsTheFullEncoderWritesIt)
{
    const QStringList tutors{u"maya"_s, u"oliver"_s, u"zoe"_s};
    // The fixed seed gives the same history on each run, so a failing step can be reproduced.
    QRandomGenerator random(7);
    const FileTestFolder folder;
    const QString path = folder.path(u"application-data.json"_s);
    // The cache is held by a shared pointer because saveApplicationData is given it that way; the
    // in-memory comparisons below use the same object.
    auto conversations = std::make_shared<EncodedConversations>();
    ApplicationState state;
    for (int step = 1; step <= 600; ++step) {
        const QString tutor = tutors[random.bounded(int(tutors.size()))];
        const TurnList turns = state.conversationFor(tutor);
        // The roll is 0 to 99: below 80 appends a turn, 80 to 91 translates one, 92 to 97 adds a
        // marker, and 98 or 99 clears. A tutor without turns gets an append whatever the roll,
        // since the translation branch has to pick an existing turn.
        const int roll = int(random.bounded(100));
        if (roll < 80 || turns.isEmpty()) {
            state = committed(state, tutor, step).state;
        } else if (roll < 92) {
            const QString turnId = turns[random.bounded(int(turns.size()))].id;
            // The step in the tag, such as "de85", keeps a turn that is picked twice from being
            // given the same tag again.
            state = withTutorReplyTranslation(state,
                                              {.tutorId = tutor,
                                               .turnId = turnId,
                                               .languageTag = u"de%1"_s.arg(step),
                                               .translation = u"Antwort %1"_s.arg(step)});
        } else if (roll < 98) {
            state
                = withDialectChange(state, UserConfiguration{},
                                    {.tutorId = tutor, .dialect = EnglishDialect::us, .markerText = u"Now American"_s});
        } else {
            state = withClearedConversation(state, tutor, std::nullopt);
        }
        const QByteArray expected = applicationDataBytes(state);
        // Steps 50, 100 and so on up to 600 go through the file, 12 saves in all, and the others
        // compare in memory. Both ways share the cache, so each continues from what the other left
        // in it. ASSERT stops at the first differing step, because later ones build on the same
        // state and cache.
        if (step % 50 == 0) {
            runCoroutine(saveApplicationData(path, state, conversations));
            ASSERT_EQ(folder.read(u"application-data.json"_s), expected) << "step " << step;
        } else {
            ASSERT_EQ(applicationDataPieces(state, *conversations).joined(), expected) << "step " << step;
        }
    }
    EXPECT_GT(state.conversations().size(), 0);
}

// Gives one flag per chunk, in order. It asks only for the packed state and reads no turn, as
// reading one would unpack its chunk and change the answer.
std::vector<bool> packedChunksOf(const TurnList& turns)
{
    std::vector<bool> packed;
    for (const auto& chunk : turns.chunks())
        packed.push_back(chunk->isPacked());
    return packed;
}

// A long history read from the file is held packed; it is written back to the file's very bytes
// while packed, through the cache or without, and after every turn has been read.
TEST(EncodedConversationsTest, AHistoryReadFromTheFileWritesBackItsOwnBytes)
{
    // Three full chunks and a tail of 7 turns. The full ones are expected packed and the partly
    // filled last one not, hence the three true flags and one false.
    constexpr int turns = 3 * int(TurnList::chunkCapacity) + 7;
    const QByteArray file = applicationDataBytes(longHistory(turns));
    const ApplicationState loaded = decodeApplicationData(file);
    const TurnList conversation = loaded.conversationFor(u"maya"_s);
    ASSERT_EQ(packedChunksOf(conversation), (std::vector<bool>{true, true, true, false}));

    EncodedConversations conversations;
    EXPECT_EQ(applicationDataPieces(loaded, conversations).joined(), file);
    EXPECT_EQ(applicationDataBytes(loaded), file);
    // Neither way of encoding may unpack a chunk, so the flags are the same as before the two
    // saves.
    EXPECT_EQ(packedChunksOf(conversation), (std::vector<bool>{true, true, true, false}));

    // Turn numbers start at 1 and indexes at 0, so conversation[0] is compared with richTurn(1).
    // Reading just an id is enough to unpack the chunk holding it, which is why all flags are
    // false afterwards.
    for (int number = 1; number <= turns; ++number)
        ASSERT_EQ(conversation[number - 1].id, richTurn(number).id);
    EXPECT_EQ(packedChunksOf(conversation), (std::vector<bool>{false, false, false, false}));
    EXPECT_EQ(applicationDataBytes(loaded), file);
    // This cache was filled while the chunks were still packed, and must give the same bytes now
    // that they are not.
    EXPECT_EQ(applicationDataPieces(loaded, conversations).joined(), file);
}

// The first save after a load encodes no chunk it read: the file's own text of each is written,
// shared with the chunk, not copied.
TEST(EncodedConversationsTest, TheFirstSaveAfterALoadWritesTheChunksTextsAsRead)
{
    const QByteArray file = applicationDataBytes(longHistory(2 * int(TurnList::chunkCapacity) + 3));
    const ApplicationState loaded = decodeApplicationData(file);
    const TurnList conversation = loaded.conversationFor(u"maya"_s);

    EncodedConversations conversations;
    const ApplicationDataPieces pieces = applicationDataPieces(loaded, conversations);
    EXPECT_EQ(pieces.joined(), file);
    // Only the two full chunks are looked at; the tail of 3 turns is not held packed and has no
    // text of its own from the file.
    for (const qsizetype chunk : {0, 1}) {
        const QByteArray text = *conversation.chunks()[chunk]->packedBytes(fileTurnPacking());
        EXPECT_TRUE(file.contains(text));
        // Compares addresses, not contents: an equal copy would pass the check above but fail
        // here. Copying a QByteArray shares its buffer, so text still points at the chunk's own
        // bytes.
        EXPECT_TRUE(std::any_of(pieces.pieces.begin(), pieces.pieces.end(),
                                [&](QByteArrayView piece) { return piece.data() == text.constData(); }));
    }
}

// A chunk holding a correction whose kind the file does not keep (no English form) stays unpacked,
// so the turn keeps the kind it was read with until the next load.
TEST(EncodedConversationsTest, AKindTheFileDoesNotKeepLeavesItsChunkUnpacked)
{
    QByteArray file = applicationDataBytes(longHistory(2 * int(TurnList::chunkCapacity)));
    // The closing quote after "Form 1" keeps the pattern from matching "Form 10" and the like.
    const QByteArray corrected
        = R"("correctionKind":"natural","correctionEnglishForm":"Form 1","correctionExplanation")";
    ASSERT_TRUE(file.contains(corrected));
    // Replacing at the position of the first match changes that one turn; replacing by value would
    // change each occurrence. The second chunk therefore stays as encoded and is still packed
    // after the load.
    file.replace(file.indexOf(corrected), corrected.size(),
                 R"("correctionKind":"natural","correctionEnglishForm":null,"correctionExplanation")");
    const ApplicationState loaded = decodeApplicationData(file);
    const TurnList conversation = loaded.conversationFor(u"maya"_s);
    // The flags have to be checked before conversation[0] is read, since reading a turn unpacks
    // its chunk.
    EXPECT_EQ(packedChunksOf(conversation), (std::vector<bool>{false, true}));
    EXPECT_EQ(conversation[0].tutorReply.correctionKind, CorrectionKind::natural);
}

// The first changes after a load, saved through one cache, write what the full encoder writes for
// the same history built without packing, and the state read from the file is left as it was.
TEST(EncodedConversationsTest, ChangesToAHistoryReadFromTheFileAreWrittenAsWithoutPacking)
{
    // Being constexpr lets the lambda below use turns + 1 without capturing it.
    constexpr int turns = 2 * int(TurnList::chunkCapacity);
    // Takes the same changes as the loaded state but is built in memory and never decoded, so its
    // full encoding is the expected result at each step.
    ApplicationState reference = longHistory(turns);
    const ApplicationState loaded = decodeApplicationData(applicationDataBytes(reference));
    const FileTestFolder folder;
    const QString path = folder.path(u"application-data.json"_s);
    auto conversations = std::make_shared<EncodedConversations>();

    const std::vector<std::pair<const char*, std::function<ApplicationState(const ApplicationState&)>>> changes = {
        {"turnAppended", [](const ApplicationState& s) { return committed(s, u"maya"_s, turns + 1).state; }},
        {"packedTurnReplaced",
         [](const ApplicationState& s) {
             // turn-5 sits at index 4 of the loaded conversation, the turn looked at again after
             // the loop.
             return withTutorReplyTranslation(
                 s, {.tutorId = u"maya"_s, .turnId = u"turn-5"_s, .languageTag = u"de"_s, .translation = u"Antwort"_s});
         }},
        {"anotherTutorChanged", [](const ApplicationState& s) { return committed(s, u"zoe"_s, 2).state; }},
        {"conversationCleared",
         [](const ApplicationState& s) { return withClearedConversation(s, u"maya"_s, std::nullopt); }},
    };
    ApplicationState state = loaded;
    for (const auto& [name, change] : changes) {
        SCOPED_TRACE(name);
        state = change(state);
        reference = change(reference);
        // The read has to follow the finished save, and each save replaces the file's earlier
        // contents, so the comparison sees just the latest state.
        runCoroutine(saveApplicationData(path, state, conversations));
        EXPECT_EQ(folder.read(u"application-data.json"_s), applicationDataBytes(reference));
    }
    // The replacement above added "de" to this turn in the changed state. Finding only the two
    // original tags here shows that the change did not write through to the turns held by loaded.
    EXPECT_EQ(loaded.conversationFor(u"maya"_s)[4].tutorReply.learnerTranslations.keys(),
              (QStringList{u"zh_Hant"_s, u"pl"_s}));
}

} // namespace
} // namespace kelmora::test
