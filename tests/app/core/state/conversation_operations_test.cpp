/*
 * Checks how the store's conversation operations change turns, usage ledgers, greeting counts,
 * activity lines and dialect cards. openConversations() seeds two tutors with known numbers, an
 * operation runs through runCoroutine or against a held disk, and the asserts compare exact ids
 * and sums. Exchange ids come from a turn counter shared by all tutors, while marker ids come from
 * the length of one tutor's list. Usage reported between replies gathers in the ledger's open
 * exchange until the next commit moves it into the last turn. Refused or skipped operations are
 * recognised by a disk count of zero.
 */
#include "tests/app/core/state/state_store_fixture.h"

namespace kelmora::test {
namespace {

using namespace Qt::StringLiterals;
using Json = nlohmann::ordered_json;

const QString tutor = u"maya"_s;
const QString otherTutor = u"oliver"_s;

class ConversationOperationsTest : public StateStoreTest {
protected:
    // maya: turn-1 with a ledger, a marker and turn-2; oliver: turn-3; 41 turns completed in all.
    void openConversations()
    {
        ApplicationState::Values values;
        values.userConfiguration = configuration();
        // The marker in the middle gives three entries but only two exchanges, so tests can tell
        // code that counts entries from code that counts exchanges. It also makes turn-1 an
        // exchange that is not the newest.
        values.conversations.insertOrAssign(tutor,
                                            {exchange(u"turn-1"_s), marker(u"variant-2"_s), exchange(u"turn-2"_s)});
        values.conversations.insertOrAssign(otherTutor, {exchange(u"turn-3"_s)});
        // The three usage amounts differ so that a sum reveals its parts: a last turn of 25 can
        // only be 5 open plus 20 new, not 10 plus 20. The other tutor gets no ledger, which the
        // zero-usage translation test relies on.
        values.conversationLedgers.insertOrAssign(tutor,
                                                  ledger({
                                                      .historyWindowStart = 1,
                                                      .lastSentHistoryTurns = 1,
                                                      .usageTotal = usage(100),
                                                      .usageLastTurn = usage(10),
                                                      .usageOpenExchange = usage(5),
                                                      .usageFromTurn = 1,
                                                      .lastRequestInputTokens = 800,
                                                      .lastRequestInputChars = 3200,
                                                  }));
        values.trainingConversations.insertOrAssign(
            tutor, TrainingsBySourceTurn{{u"turn-1"_s, TrainingConversation{u"Let's practise"_s, {}}}});
        values.greetingIndexes.insertOrAssign(tutor, 2);
        values.preConversationActivities.insertOrAssign(tutor, u"Baking bread"_s);
        values.preConversationActivities.insertOrAssign(otherTutor, u"Reading"_s);
        // Marks "flat" as already shown on a card, so a later detection of the same word has to be
        // skipped.
        values.dialectCardWordKeys = {u"flat"_s};
        // Far above the three seeded exchanges, so an id derived from a list's length instead of
        // this counter would not come out as turn-42.
        values.completedTurnCount = 41;
        open(ApplicationState(std::move(values)));
    }

    // Commits one spoken reply and waits for the save. The window start of 3 and the two sent
    // turns differ from the seeded 1 and 1, which makes their update visible. The default of 0
    // input tokens stands for a request that was not measured.
    ConversationTurn commit(const QString& tutorId, const ModelUsage& replyUsage = usage(20), qint64 inputTokens = 0,
                            qint64 inputChars = 0)
    {
        return runCoroutine(store->commitTutorReply({.tutorId = tutorId,
                                                     .learnerMessage = u"I goed home"_s,
                                                     .inputChannel = LearnerInputChannel::speech,
                                                     .reply = reply(u"Welcome back!"_s),
                                                     .usage = replyUsage,
                                                     .historyWindowStart = 3,
                                                     .sentHistoryTurns = 2,
                                                     .lastRequestInputTokens = inputTokens,
                                                     .lastRequestInputChars = inputChars}));
    }
};

// Committing a reply.

TEST_F(ConversationOperationsTest, CommittedTurnTakesTheNextApplicationWideNumber)
{
    openConversations();
    // The counter goes from 41 to 42 for one tutor and then to 43 for the other, so ids stay
    // unique across conversations. Committing for one tutor must leave the other's three entries
    // alone.
    const ConversationTurn turn = commit(otherTutor);
    EXPECT_EQ(turn.id, u"turn-42"_s);
    EXPECT_EQ(turn.userMessage, u"I goed home"_s);
    EXPECT_EQ(turn.inputChannel, LearnerInputChannel::speech);
    EXPECT_EQ(turn.tutorReply.reply, u"Welcome back!"_s);
    EXPECT_FALSE(turn.variantChange);
    EXPECT_EQ(current().completedTurnCount(), 42);
    EXPECT_EQ(current().conversationFor(otherTutor).back().id, u"turn-42"_s);
    EXPECT_EQ(current().conversationFor(tutor).size(), 3);
    EXPECT_EQ(commit(tutor).id, u"turn-43"_s);
    EXPECT_EQ(disk.count(), 2);
}

TEST_F(ConversationOperationsTest, FirstTurnOfANewTutorCreatesItsEntriesAtTheEnd)
{
    openConversations();
    // This tutor has no turns and no ledger, so the commit creates both. With nothing open
    // beforehand, total and last turn both equal the reply's usage of 20. The new keys go behind
    // the existing ones because the maps keep insertion order.
    commit(u"zoe"_s);
    EXPECT_EQ(current().conversations().keys(), (QStringList{tutor, otherTutor, u"zoe"_s}));
    const auto created = current().conversationLedgerFor(u"zoe"_s);
    ASSERT_TRUE(created);
    EXPECT_EQ(created->usageFromTurn(), 1);
    EXPECT_EQ(created->usageTotal(), usage(20));
    EXPECT_EQ(created->usageLastTurn(), usage(20));
    EXPECT_EQ(created->usageOpenExchange(), ModelUsage::zero());
    EXPECT_EQ(current().conversationLedgers().keys().back(), u"zoe"_s);
}

TEST_F(ConversationOperationsTest, CommitMovesTheOpenExchangeIntoTheLastTurn)
{
    openConversations();
    // The total grows by the reply alone, 100 + 20 = 120, because the open 5 is already part of
    // it. The last turn is replaced, not increased: 5 open + 20 new = 25, and the old 10 is gone.
    // The open exchange then restarts at zero, so the 5 cannot be booked twice.
    commit(tutor, usage(20), 900, 3500);
    const auto moved = *current().conversationLedgerFor(tutor);
    EXPECT_EQ(moved.usageTotal(), usage(120));
    EXPECT_EQ(moved.usageLastTurn(), usage(25));
    EXPECT_EQ(moved.usageOpenExchange(), ModelUsage::zero());
    EXPECT_EQ(moved.historyWindowStart(), 3);
    EXPECT_EQ(moved.lastSentHistoryTurns(), 2);
    EXPECT_EQ(moved.lastRequestInputTokens(), 900);
    EXPECT_EQ(moved.lastRequestInputChars(), 3500);
    EXPECT_EQ(moved.usageFromTurn(), 1);
}

TEST_F(ConversationOperationsTest, UnmeasuredRequestKeepsThePreviousMeasurement)
{
    openConversations();
    // Tokens and characters are one measurement of the same request. With 0 tokens both old values
    // stay, 800 and 3200, and the 1234 characters are dropped; storing them beside the 800 would
    // pair figures from two different requests.
    commit(tutor, usage(20), 0, 1234);
    const auto kept = *current().conversationLedgerFor(tutor);
    EXPECT_EQ(kept.lastRequestInputTokens(), 800);
    EXPECT_EQ(kept.lastRequestInputChars(), 3200);
}

TEST_F(ConversationOperationsTest, CommitWaitsForTheWholeDrainAndBooksItsUsage)
{
    openConversations();
    // Holding the disk keeps both reports pending when the commit is issued. The commit has to
    // read the ledger after they are applied, not at the call.
    disk.hold();
    auto firstReport = TaskProbe(store->addModelUsage({.tutorId = tutor, .usage = usage(1000)}));
    auto secondReport = TaskProbe(store->addModelUsage({.tutorId = tutor, .usage = usage(2000)}));
    auto committing = TaskProbe(store->commitTutorReply({.tutorId = tutor,
                                                         .learnerMessage = u"Hi"_s,
                                                         .inputChannel = LearnerInputChannel::typed,
                                                         .reply = reply(),
                                                         .usage = usage(20),
                                                         .historyWindowStart = 3,
                                                         .sentHistoryTurns = 2}));
    disk.succeedOldest();
    disk.succeedOldest();
    EXPECT_TRUE(secondReport.succeeded());
    disk.succeedOldest();
    ASSERT_TRUE(committing.succeeded());
    const auto booked = *current().conversationLedgerFor(tutor);
    // Last turn: 5 open + 1000 + 2000 + 20 = 3025. Total: 100 + 1000 + 2000 + 20 = 3120. A commit
    // based on the ledger at the call would give 25 and 120 and lose both reports.
    EXPECT_EQ(booked.usageLastTurn(), usage(3025));
    EXPECT_EQ(booked.usageTotal(), usage(3120));
    EXPECT_EQ(booked.usageOpenExchange(), ModelUsage::zero());
}

// Dialect-change markers.

TEST_F(ConversationOperationsTest, MarkersCountEveryEntryAndSwitchTheDialect)
{
    openConversations();
    // Kept for the comparison at the end, since a marker costs no model usage and must leave the
    // ledger as it was.
    const auto ledgerBefore = *current().conversationLedgerFor(tutor);
    runCoroutine(store->recordDialectChange(
        {.tutorId = tutor, .dialect = EnglishDialect::uk, .markerText = u"American → British"_s}));
    runCoroutine(store->recordDialectChange(
        {.tutorId = tutor, .dialect = EnglishDialect::us, .markerText = u"British → American"_s}));
    const TurnList turns = current().conversationFor(tutor);
    ASSERT_EQ(turns.size(), 5);
    // A marker's number is the list's length after it is added, earlier markers included: three
    // entries make the first one variant-4 and the next variant-5. The completed turn count stays
    // at 41, so markers use up no exchange ids.
    EXPECT_EQ(turns[3].id, u"variant-4"_s);
    EXPECT_EQ(turns[4].id, u"variant-5"_s);
    EXPECT_EQ(turns[3].variantChange, u"American → British"_s);
    EXPECT_EQ(turns[3].userMessage, QString());
    EXPECT_EQ(turns[3].tutorReply.reply, QString());
    EXPECT_EQ(current().userConfiguration()->currentEnglishDialect, EnglishDialect::us);
    // The second change hides the first in the current state, so the first saved state is read to
    // show that the marker and its dialect were stored together.
    EXPECT_EQ(disk.states()[0].userConfiguration()->currentEnglishDialect, EnglishDialect::uk);
    EXPECT_EQ(current().completedTurnCount(), 41);
    EXPECT_TRUE(current().conversationLedgerFor(tutor)->isSameAs(ledgerBefore));
}

TEST_F(ConversationOperationsTest, MarkerNeedsAConfiguration)
{
    open(ApplicationState::empty());
    // This error must arrive through the task: an exception thrown by the call itself would leave
    // the test before failureOf() could run. The configuration savers, in contrast, throw the same
    // message at the call.
    EXPECT_EQ(failureOf(store->recordDialectChange(
                  {.tutorId = tutor, .dialect = EnglishDialect::uk, .markerText = u"marker"_s})),
              u"An English dialect must be selected before saving it."_s);
    EXPECT_EQ(disk.count(), 0);
}

// Clearing a conversation.

TEST_F(ConversationOperationsTest, ClearingRemovesTheConversationAndAdvancesTheGreeting)
{
    openConversations();
    // Removes what belongs to this one conversation: turns, trainings and ledger. The greeting
    // index moves from 2 to 3. The activity line is removed and added again, which puts this tutor
    // behind the other one. The turn counter, the card keys, the configuration and the other
    // tutor's turns must survive.
    runCoroutine(store->clearConversation(tutor, u"Walking the dog"_s));
    const ApplicationState cleared = current();
    EXPECT_FALSE(cleared.conversations().contains(tutor));
    EXPECT_FALSE(cleared.trainingConversations().contains(tutor));
    EXPECT_FALSE(cleared.conversationLedgerFor(tutor));
    EXPECT_EQ(cleared.greetingIndexFor(tutor), 3);
    EXPECT_EQ(cleared.preConversationActivities().keys(), (QStringList{otherTutor, tutor}));
    EXPECT_EQ(cleared.preConversationActivityFor(tutor), u"Walking the dog"_s);
    EXPECT_EQ(cleared.conversationFor(otherTutor).size(), 1);
    EXPECT_EQ(cleared.completedTurnCount(), 41);
    EXPECT_EQ(cleared.dialectCardWordKeys(), QStringList{u"flat"_s});
    EXPECT_TRUE(cleared.userConfiguration());

    // The next turn is turn-42, not turn-1, because clearing does not reset the shared counter and
    // old ids are never handed out again here. The ledger does start afresh, so its total is 20
    // and not 120.
    const ConversationTurn next = commit(tutor);
    EXPECT_EQ(next.id, u"turn-42"_s);
    EXPECT_EQ(current().conversationLedgerFor(tutor)->usageFromTurn(), 1);
    EXPECT_EQ(current().conversationLedgerFor(tutor)->usageTotal(), usage(20));
}

TEST_F(ConversationOperationsTest, ClearingWithoutNextActivityLeavesNoneAndStartsTheGreetingCount)
{
    openConversations();
    // Without a next activity the old line is erased rather than kept. The second call clears a
    // tutor that has no entries at all: it succeeds, and the missing greeting index counts as 0
    // and becomes 1.
    runCoroutine(store->clearConversation(tutor));
    runCoroutine(store->clearConversation(u"zoe"_s));
    EXPECT_FALSE(current().preConversationActivityFor(tutor));
    EXPECT_EQ(current().greetingIndexFor(u"zoe"_s), 1);
}

TEST_F(ConversationOperationsTest, ActivityLineReplacesInPlaceOrAppends)
{
    openConversations();
    // Setting a line for a known tutor keeps its place in the key order, unlike clearing, which
    // moves it to the end. An unknown tutor is appended.
    runCoroutine(store->setPreConversationActivity(tutor, u"Painting"_s));
    runCoroutine(store->setPreConversationActivity(u"zoe"_s, u"Running"_s));
    EXPECT_EQ(current().preConversationActivities().keys(), (QStringList{tutor, otherTutor, u"zoe"_s}));
    EXPECT_EQ(current().preConversationActivityFor(tutor), u"Painting"_s);
}

// Dialect detection.

Json detectedPair(const char* american, const char* british, const char* usedBase)
{
    // Builds one pair as JSON and varies only the word forms. The index is fixed at 1, and the
    // tests using this helper pass exactly one learner message.
    return {
        {"messageIndex", 1}, {"americanEnglishForm", american}, {"britishEnglishForm", british}, {"usedBase", usedBase},
        {"kind", "word"},    {"meaningSentence", "Znaczenie."}};
}

TEST_F(ConversationOperationsTest, DetectionAddsCardsToTheNewestExchangeAndStoresTheKeys)
{
    openConversations();
    commit(tutor); // turn-42 arrives while the detection for turn-2 runs
    // Four pairs, two cards: "flat" is among the seeded keys, the second "lift" repeats the one
    // before it, and "lift" and "lorry" are new.
    const std::vector<Json> pairs
        = {detectedPair("apartment", "flat", "flat"), detectedPair("elevator", "lift", "lift"),
           detectedPair("elevator", "lift", "lift"), detectedPair("truck", "lorry", "lorry")};
    const qsizetype added = runCoroutine(
        store->saveDialectDetection({.tutorId = tutor,
                                     .turnId = u"turn-2"_s,
                                     .learnerMessages = {u"I live in a flat near the lift with my truck"_s},
                                     .pairs = pairs}));
    EXPECT_EQ(added, 2);
    const TurnList turns = current().conversationFor(tutor);
    // The detection names turn-2, but its cards go to the newest exchange, turn-42, and turn-2
    // stays without any. The named turn only has to exist still.
    EXPECT_TRUE(turns[2].tutorReply.dialectDifferences.isEmpty());
    const auto& cards = turns.back().tutorReply.dialectDifferences;
    ASSERT_EQ(cards.size(), 2);
    EXPECT_EQ(cards[0].britishEnglishForm, u"lift"_s);
    EXPECT_EQ(cards[1].britishEnglishForm, u"lorry"_s);
    EXPECT_EQ(turns.back().tutorReply.reply, u"Welcome back!"_s);
    // New keys go in front one by one, so the last card added comes first: "lift" is put before
    // "flat", then "lorry" before both.
    EXPECT_EQ(current().dialectCardWordKeys(), (QStringList{u"lorry"_s, u"lift"_s, u"flat"_s}));
}

TEST_F(ConversationOperationsTest, DetectionKeepsEarlierCards)
{
    openConversations();
    const QStringList messages = {u"the lift and the lorry"_s};
    // Two detections for the same turn in a row. The second must append behind the stored card, so
    // "elevator" stays first and "truck" follows; replacing the list would leave one card.
    runCoroutine(store->saveDialectDetection({.tutorId = tutor,
                                              .turnId = u"turn-2"_s,
                                              .learnerMessages = messages,
                                              .pairs = {detectedPair("elevator", "lift", "lift")}}));
    runCoroutine(store->saveDialectDetection({.tutorId = tutor,
                                              .turnId = u"turn-2"_s,
                                              .learnerMessages = messages,
                                              .pairs = {detectedPair("truck", "lorry", "lorry")}}));
    const QList<DialectDifference> cards = current().conversationFor(tutor).back().tutorReply.dialectDifferences;
    ASSERT_EQ(cards.size(), 2);
    EXPECT_EQ(cards[0].americanEnglishForm, u"elevator"_s);
    EXPECT_EQ(cards[1].americanEnglishForm, u"truck"_s);
}

TEST_F(ConversationOperationsTest, DetectionSkipsATrailingMarker)
{
    openConversations();
    runCoroutine(store->recordDialectChange(
        {.tutorId = tutor, .dialect = EnglishDialect::uk, .markerText = u"Switched to UK"_s}));
    // The marker is now the last entry, at index 3. A marker carries no reply to attach cards to,
    // so the search for the newest exchange has to step over it and end at turn-2, index 2.
    runCoroutine(store->saveDialectDetection({.tutorId = tutor,
                                              .turnId = u"turn-2"_s,
                                              .learnerMessages = {u"the lift"_s},
                                              .pairs = {detectedPair("elevator", "lift", "lift")}}));
    const TurnList turns = current().conversationFor(tutor);
    ASSERT_EQ(turns.size(), 4);
    EXPECT_TRUE(turns[3].isDialectChangeMarker());
    EXPECT_TRUE(turns[3].tutorReply.dialectDifferences.isEmpty());
    ASSERT_EQ(turns[2].id, u"turn-2"_s);
    EXPECT_EQ(turns[2].tutorReply.dialectDifferences.size(), 1);
}

// One input from which no card can be stored. The turns are part of the case because some depend
// on which entries the conversation holds.
struct DetectionSkipCase {
    const char* name;
    TurnList turns;
    QString turnId;
    std::vector<Json> pairs;
    friend void PrintTo(const DetectionSkipCase& c, std::ostream* out) { *out << c.name; }
};

class DetectionSkipTest : public StateStoreTest, public ::testing::WithParamInterface<DetectionSkipCase> { };

TEST_P(DetectionSkipTest, AddsNothingAndSavesNothing)
{
    const auto& c = GetParam();
    ApplicationState::Values values;
    values.conversations.insertOrAssign(tutor, c.turns);
    open(ApplicationState(std::move(values)));
    EXPECT_EQ(runCoroutine(store->saveDialectDetection(
                  {.tutorId = tutor, .turnId = c.turnId, .learnerMessages = {u"the lift"_s}, .pairs = c.pairs})),
              0);
    // The return value alone would not reveal a needless save. Checking the disk and the
    // notifications shows that the operation ends before it commits an unchanged state.
    EXPECT_EQ(disk.count(), 0);
    EXPECT_TRUE(notifications.isEmpty());
}

// The reasons differ. In turnGone the named turn is no longer in the list. In onlyMarkers the id
// does match an entry, but no exchange exists to take a card. In noUsableCard one pair differs
// only in spelling and the other is a plain string instead of an object. In noPairs the input is
// empty.
INSTANTIATE_TEST_SUITE_P(
    Cases, DetectionSkipTest,
    ::testing::Values(
        DetectionSkipCase{"turnGone", {exchange(u"turn-5"_s)}, u"turn-1"_s, {detectedPair("elevator", "lift", "lift")}},
        DetectionSkipCase{
            "onlyMarkers", {marker(u"variant-1"_s)}, u"variant-1"_s, {detectedPair("elevator", "lift", "lift")}},
        DetectionSkipCase{"noUsableCard",
                          {exchange(u"turn-1"_s)},
                          u"turn-1"_s,
                          {detectedPair("color", "colour", "color"), Json("lift")}},
        DetectionSkipCase{"noPairs", {exchange(u"turn-1"_s)}, u"turn-1"_s, {}}),
    [](const auto& info) { return std::string(info.param.name); });

// Translations of replies.

TEST_F(ConversationOperationsTest, TranslationIsStoredTrimmedAndBooksUsageOnTheLastTurn)
{
    openConversations();
    // The translation's usage of 7 goes to the total, 107, and also to the last turn, 10 + 7 = 17,
    // because turn-2 is the newest exchange. The open exchange keeps its 5, since the translation
    // belongs to a reply already committed.
    runCoroutine(store->saveTutorReplyTranslation({.tutorId = tutor,
                                                   .turnId = u"turn-2"_s,
                                                   .languageTag = u"pl"_s,
                                                   .translation = u"  Witaj!\n"_s,
                                                   .usage = usage(7)}));
    EXPECT_EQ(*current().conversationFor(tutor).back().tutorReply.learnerTranslations.find(u"pl"_s), u"Witaj!"_s);
    const auto booked = *current().conversationLedgerFor(tutor);
    EXPECT_EQ(booked.usageTotal(), usage(107));
    EXPECT_EQ(booked.usageLastTurn(), usage(17));
    EXPECT_EQ(booked.usageOpenExchange(), usage(5));
}

TEST_F(ConversationOperationsTest, SecondTranslationKeepsTheFirstButStillBooksUsage)
{
    openConversations();
    // The first text for a language wins, so "Drugie" is dropped, yet its usage still counts: 100
    // + 1 + 2 = 103. Another language is added next to the first. All three calls save, including
    // the one whose text was discarded.
    runCoroutine(store->saveTutorReplyTranslation({.tutorId = tutor,
                                                   .turnId = u"turn-1"_s,
                                                   .languageTag = u"pl"_s,
                                                   .translation = u"Pierwsze"_s,
                                                   .usage = usage(1)}));
    runCoroutine(store->saveTutorReplyTranslation({.tutorId = tutor,
                                                   .turnId = u"turn-1"_s,
                                                   .languageTag = u"pl"_s,
                                                   .translation = u"Drugie"_s,
                                                   .usage = usage(2)}));
    runCoroutine(store->saveTutorReplyTranslation({.tutorId = tutor,
                                                   .turnId = u"turn-1"_s,
                                                   .languageTag = u"de"_s,
                                                   .translation = u"Erste"_s,
                                                   .usage = ModelUsage::zero()}));
    const OrderedMap<QString> translations = current().conversationFor(tutor).front().tutorReply.learnerTranslations;
    EXPECT_EQ(translations.keys(), (QStringList{u"pl"_s, u"de"_s}));
    EXPECT_EQ(*translations.find(u"pl"_s), u"Pierwsze"_s);
    const auto booked = *current().conversationLedgerFor(tutor);
    EXPECT_EQ(booked.usageTotal(), usage(103));
    EXPECT_EQ(booked.usageLastTurn(), usage(10)); // turn-1 is not the last exchange turn
    EXPECT_EQ(disk.count(), 3);
}

TEST_F(ConversationOperationsTest, TranslationForAMarkerSavesTheTurnsUnchanged)
{
    openConversations();
    const TurnList before = current().conversationFor(tutor);
    // The marker's id is found, so this is no error as it would be for an unknown turn. The save
    // still takes place, but the marker gets no translation.
    runCoroutine(store->saveTutorReplyTranslation({.tutorId = tutor,
                                                   .turnId = u"variant-2"_s,
                                                   .languageTag = u"pl"_s,
                                                   .translation = u"Zmiana"_s,
                                                   .usage = ModelUsage::zero()}));
    EXPECT_EQ(disk.count(), 1);
    EXPECT_TRUE(current().conversationFor(tutor)[1].tutorReply.learnerTranslations.isEmpty());
    EXPECT_TRUE(current().conversationLedgerFor(tutor)->isSameAs(*disk.states()[0].conversationLedgerFor(tutor)));
    EXPECT_EQ(current().conversationFor(tutor).size(), before.size());
}

TEST_F(ConversationOperationsTest, ZeroUsageTranslationCreatesNoLedger)
{
    openConversations();
    // This tutor starts without a ledger. Zero usage must not create an empty one, as its mere
    // presence would change what conversationLedgerFor() reports.
    runCoroutine(store->saveTutorReplyTranslation({.tutorId = otherTutor,
                                                   .turnId = u"turn-3"_s,
                                                   .languageTag = u"pl"_s,
                                                   .translation = u"Cześć"_s,
                                                   .usage = ModelUsage::zero()}));
    EXPECT_FALSE(current().conversationLedgerFor(otherTutor));
}

TEST_F(ConversationOperationsTest, BadTranslationsFailAndChangeNothing)
{
    openConversations();
    // The no-break space counts as white space, so this text is blank after trimming. The error
    // still holds the original text, and the result is asserted first because the next lines
    // dereference it.
    const auto blank = argumentErrorOf(store->saveTutorReplyTranslation({.tutorId = tutor,
                                                                         .turnId = u"turn-2"_s,
                                                                         .languageTag = u"pl"_s,
                                                                         .translation = u" \u00A0\n"_s,
                                                                         .usage = usage(1)}));
    ASSERT_TRUE(blank);
    EXPECT_EQ(blank->argumentName(), u"translation"_s);
    EXPECT_EQ(blank->invalidValue(), u" \u00A0\n"_s);
    EXPECT_EQ(failureOf(store->saveTutorReplyTranslation({.tutorId = tutor,
                                                          .turnId = u"turn-99"_s,
                                                          .languageTag = u"pl"_s,
                                                          .translation = u"Cześć"_s,
                                                          .usage = usage(1)})),
              u"Conversation turn does not exist."_s);
    // turn-3 does exist, but in the other tutor's conversation. The lookup covers only the given
    // tutor, so it fails just like the unknown turn-99.
    EXPECT_EQ(failureOf(store->saveTutorReplyTranslation({.tutorId = tutor,
                                                          .turnId = u"turn-3"_s,
                                                          .languageTag = u"pl"_s,
                                                          .translation = u"Cześć"_s,
                                                          .usage = usage(1)})),
              u"Conversation turn does not exist."_s);
    EXPECT_EQ(disk.count(), 0);
    // Each refused call carried a usage of 1. The total of 100 shows that usage is not booked when
    // the translation itself is rejected.
    EXPECT_EQ(current().conversationLedgerFor(tutor)->usageTotal(), usage(100));
}

} // namespace
} // namespace kelmora::test
