/*
 * Pins down how much conversation history goes into a prompt and how each past turn is written.
 * Turns are turned into token estimates, the estimates give a start index, and a caller's
 * predicate can push that start later until the request fits. Larger start means less history, and
 * a start equal to the turn count means none. The later tests check the messages from which the
 * estimates are made, in the persona and the plain form. Most expectations sit right at a limit,
 * so a change of a constant or of a comparison shows up here.
 */
#include "app/conversation/client/language_model_exception.h"
#include "app/conversation/prompts/history_turn_messages.h"
#include "app/conversation/prompts/history_window.h"
#include "app/conversation/prompts/prompt_message.h"
#include "tests/support/qt_printers.h"

#include <gtest/gtest.h>

#include <cmath>

namespace kelmora::test {
namespace {

using namespace Qt::Literals::StringLiterals;
using namespace HistoryWindow;

QList<qint64> repeated(qsizetype count, qint64 estimate)
{
    // The parentheses matter: with braces this would be a list of the two numbers instead of count
    // copies of the estimate.
    return QList<qint64>(count, estimate);
}

ConversationTurn exchange(const QString& message, const QString& reply)
{
    ConversationTurn turn;
    turn.id = u"turn-1"_s;
    turn.userMessage = message;
    turn.tutorReply.reply = reply;
    return turn;
}

TEST(HistoryWindowTest, KeptTailTakesTheNewestTurnsWithinTenAndTheTokenLimit)
{
    struct Case {
        const char* what;
        QList<qint64> estimates;
        qint64 start;
    };
    QList<qint64> mixed = repeated(20, 100);
    // Makes 22 turns with the large one at index 20. The newest turn, 100, is kept; adding 8,000
    // gives 8,100, over 7,500, so the walk ends at 21. The small older turns would still fit, but
    // they are not reached, because the kept history has no gaps.
    mixed.append({8'000, 100});
    // The limit is inclusive: three turns of 2,500 make 7,500 and stay, while 2,500 + 2,501 +
    // 2,500 is 7,501 and loses the oldest. The newest turn is kept whatever its size, as with
    // 9,000 alone.
    const std::vector<Case> cases{
        {"no turns", {}, 0},
        {"many small turns keep the newest ten", repeated(30, 50), 20},
        {"fewer than ten small turns keep them all", repeated(4, 50), 0},
        {"a huge newest turn is kept alone", {100, 100, 9'000}, 2},
        {"turns of 4,000 keep only the newest", repeated(5, 4'000), 4},
        {"exactly 7,500 together are kept", {10, 2'500, 2'500, 2'500}, 1},
        {"one unit over stops before it", {2'500, 2'501, 2'500}, 1},
        {"the walk stops at the first turn that does not fit", mixed, 21},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(keptHistoryWindowStart(c.estimates), c.start);
    }
}

TEST(HistoryWindowTest, WindowGrowsUntilFortyTurnsOrTheTokenLimitThenCompresses)
{
    QList<qint64> justUnder = repeated(38, 750);
    // The last estimate is 29,499 - 28,500 = 999, which puts 39 turns one token below the limit
    // and one turn below forty.
    justUnder.append(29'499 - 38 * 750);
    struct Case {
        const char* what;
        qint64 turnCount;
        qint64 storedStart;
        std::optional<QList<qint64>> estimates;
        qint64 start;
    };
    // Three turns of 9,000, 9,000 and 11,500 reach 29,500, so the window shrinks to the kept tail;
    // the newest turn alone is over 7,500, hence start 2. With 45 turns and a stored start of 10
    // only 35 count, so nothing moves. With 60 turns from 55 on, five times 10,000 is over the
    // limit and only the newest remains, start 59.
    const std::vector<Case> cases{
        {"first send", 0, 0, QList<qint64>(), 0},
        {"39 turns summing to 29,499 keep the start", 39, 0, justUnder, 0},
        {"a 40th turn compresses to the kept tail", 40, 0, repeated(40, 10), 30},
        {"29,500 tokens compress", 3, 0, QList<qint64>{9'000, 9'000, 11'500}, 2},
        {"the window counts only from the stored start", 45, 10, repeated(45, 10), 10},
        {"a stored start beyond the turns is clamped", 5, 9, repeated(5, 10), 5},
        {"a negative stored start counts from 0", 3, -4, repeated(3, 10), 0},
        {"without estimates the newest ten stay", 50, 0, std::nullopt, 40},
        {"the start never moves back", 60, 55, repeated(60, 10'000), 59},
        {"compression keeps a later stored start", 50, 45, repeated(50, 1'000), 45},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(resolveHistoryWindowStart(c.turnCount, c.storedStart, c.estimates), c.start);
    }
}

TEST(HistoryWindowTest, CharactersPerTokenComeFromAUsableLastRequest)
{
    struct Case {
        qint64 characters;
        qint64 tokens;
        double ratio;
    };
    // A measured ratio is used from 2.0 to 8.0, both included: 1,000 / 500 and 800 / 100 pass,
    // while 1,000 / 501 and 801 / 100 fall back to 4.4. A zero on either side falls back as well,
    // so nothing is divided by zero.
    const std::vector<Case> cases{
        {1'000, 250, 4.0}, {1'000, 100, 4.4}, {1'000, 500, 2.0}, {1'000, 501, 4.4},
        {800, 100, 8.0},   {801, 100, 4.4},   {0, 100, 4.4},     {1'000, 0, 4.4},
    };
    for (const Case& c : cases) {
        const ConversationLedger ledger(
            ConversationLedger::Values{.lastRequestInputTokens = c.tokens, .lastRequestInputChars = c.characters});
        EXPECT_DOUBLE_EQ(charactersPerToken(&ledger), c.ratio) << c.characters << " / " << c.tokens;
    }
    EXPECT_DOUBLE_EQ(charactersPerToken(nullptr), 4.4);
}

TEST(HistoryWindowTest, TokenEstimatesRoundUpTheTwoContentsAndSkipMarkers)
{
    // The dialect change marker sits between the two exchanges and gets no estimate. The result
    // has two entries, and index 1 is the third turn of this list.
    const TurnList turns{
        exchange(u"Hi"_s, u"Hello"_s),
        ConversationTurn::dialectChangeMarker(u"variant-2"_s, u"British English"_s),
        exchange(u"\U0001F600 ok"_s, u"Fine."_s),
    };
    // Plain form: {"reply":"Hello","correctionEnglishForm":null,"correctionExplanation":null}
    const qint64 plainReply
        = QStringLiteral("{\"reply\":\"Hello\",\"correctionEnglishForm\":null,\"correctionExplanation\":null}").size();
    const QList<qint64> estimates = historyTurnTokenEstimates(turns, false, 4.4);
    ASSERT_EQ(estimates.size(), 2);
    // The message has 2 units and the plain reply 75, so 77 / 4.4 = 17.5 is rounded up to 18.
    // Rounding is done once on the sum, not on each content.
    EXPECT_EQ(estimates[0], qint64(std::ceil((2 + plainReply) / 4.4)));
    EXPECT_EQ(estimates, historyTurnTokenEstimates(turns, false, 4.4));
    EXPECT_GT(historyTurnTokenEstimates(turns, true, 4.4)[0], estimates[0]);
    // A ratio of 1.0 makes the estimate equal to the length in UTF-16 units. "Fine." is as long as
    // "Hello", so the length of the plain reply can be used again.
    EXPECT_EQ(historyTurnTokenEstimates(turns, false, 1.0)[1], 5 + plainReply); // the emoji counts 2 units
}

TEST(HistoryWindowTest, BudgetIsCharactersAndMessages)
{
    // Both limits are inclusive, and breaking either one is enough to fail: one character above
    // 320,000 or one message above 100.
    EXPECT_TRUE(fitsBudget({320'000, 100}));
    EXPECT_FALSE(fitsBudget({320'001, 100}));
    EXPECT_FALSE(fitsBudget({10, 101}));
}

TEST(HistoryWindowTest, SmallestFittingStartSearchesInLogarithmicProbes)
{
    struct Case {
        qint64 low;
        qint64 high;
        qint64 firstFitting; // every start from here on fits
        qint64 result;
    };
    // When no start fits, the upper end is returned although the predicate never accepted it:
    // 1,000 is outside 0 to 100 and gives 100, and the range 5 to 5 gives 5. Callers have to take
    // the upper end as the last resort, not as proof of a fit.
    const std::vector<Case> cases{
        {0, 100, 0, 0},   {0, 100, 37, 37}, {0, 100, 100, 100}, {0, 100, 1'000, 100},
        {12, 20, 13, 13}, {5, 5, 9, 5},     {0, 1, 1, 1},
    };
    for (const Case& c : cases) {
        int probes = 0;
        // The search relies on the predicate being monotone: once a start fits, each later one
        // fits too. It must also never ask about a start outside the given range.
        const qint64 result = smallestFittingStart(c.low, c.high, [&](qint64 start) {
            ++probes;
            EXPECT_GE(start, c.low);
            EXPECT_LE(start, c.high);
            return start >= c.firstFitting;
        });
        EXPECT_EQ(result, c.result) << c.low << ".." << c.high << " fits from " << c.firstFitting;
        // For 0 to 100 this allows 1 + 7 = 8 probes. The inner max keeps log2 away from zero when
        // both ends are equal.
        EXPECT_LE(probes, 1 + int(std::ceil(std::log2(double(std::max<qint64>(c.high - c.low, 1))))));
    }
}

// Exchange turns whose persona messages take about `characters` units each.
TurnList turnsOfSize(int count, int characters)
{
    TurnList turns;
    for (int i = 0; i < count; ++i)
        turns.append(exchange(u"m"_s, QString(characters, u'r')));
    return turns;
}

TEST(HistoryWindowTest, MainConversationProbesTheResolvedStartFirst)
{
    QList<qint64> probes;
    // Thirty short turns stay below both limits, so the stored start 0 is kept. One accepted probe
    // ends the work, which matters if the predicate is costly.
    const qint64 fitting = mainConversationStart(turnsOfSize(30, 10), 0, true, 4.4, [&probes](qint64 start) {
        probes.append(start);
        return true;
    });
    EXPECT_EQ(fitting, 0);
    EXPECT_EQ(probes, QList<qint64>{0});

    // Too large even after compression: search from the kept tail up to the turn count.
    const qint64 searched
        = mainConversationStart(turnsOfSize(50, 10), 0, true, 4.4, [](qint64 start) { return start >= 44; });
    // Fifty turns reach the limit of forty and compress to start 40. That does not fit, so the
    // search runs from 40 to 50 and stops at 44.
    EXPECT_EQ(searched, 44);
    const qint64 nothingFits = mainConversationStart(turnsOfSize(12, 10), 0, true, 4.4, [](qint64) { return false; });
    // The result equals the turn count, which means that no history is left to send.
    EXPECT_EQ(nothingFits, 12);
}

TEST(HistoryWindowTest, MainConversationStartEqualsTheRuleOnAllEstimates)
{
    struct Case {
        TurnList turns;
        qint64 storedStart;
    };
    // Gives 45 exchanges with a marker after the twentieth. Indexes must count exchanges alone, or
    // every start behind the marker would be off by one.
    TurnList withMarker = turnsOfSize(20, 300);
    withMarker.append(ConversationTurn::dialectChangeMarker(u"variant-21"_s, u"British English"_s));
    for (const ConversationTurn& turn : turnsOfSize(25, 300))
        withMarker.append(turn);
    // A reply of 20,000 characters comes to about 4,600 tokens. Ten of them, from 50 to 60, are
    // over the limit and compress to start 59, while three, from 57, stay as they are.
    const std::vector<Case> cases{
        {turnsOfSize(30, 10), 0},
        {turnsOfSize(45, 10), 0},
        {turnsOfSize(45, 10), 38},
        {turnsOfSize(60, 20'000), 50},
        {turnsOfSize(60, 20'000), 57},
        {turnsOfSize(8, 40'000), 0},
        {turnsOfSize(8, 40'000), 7},
        {withMarker, 3},
        {turnsOfSize(5, 10), 9},
        {turnsOfSize(5, 10), -2},
        {{}, 0},
    };
    for (const Case& c : cases) {
        // Covers a request that fits at once, two that may need a search depending on the number
        // of turns, and one that never fits.
        for (const qint64 fitsFrom : {qint64(0), qint64(6), qint64(52), qint64(1'000)}) {
            const auto fits = [fitsFrom](qint64 start) { return start >= fitsFrom; };
            const QList<qint64> all = historyTurnTokenEstimates(c.turns, true, 4.4);
            const qint64 count = all.size();
            const qint64 resolved = resolveHistoryWindowStart(count, c.storedStart, all);
            // The expected value is spelled out from the estimates of all turns, so
            // mainConversationStart may find its answer another way as long as the result is the
            // same. The search starts at the later of the resolved start and the kept tail; the
            // resolved start alone could still lie well before the tail.
            const qint64 expected = fits(resolved)
                ? resolved
                : smallestFittingStart(std::max(resolved, keptHistoryWindowStart(all)), count, fits);
            EXPECT_EQ(mainConversationStart(c.turns, c.storedStart, true, 4.4, fits), expected)
                << count << " turns, stored " << c.storedStart << ", fits from " << fitsFrom;
        }
    }
}

TEST(HistoryWindowTest, TrainingDropsBackgroundFirstAndKeepsTheNewestTrainingTurn)
{
    // Fits when at most `limit` turns are sent in all.
    auto fitsWithin = [](qint64 backgroundCount, qint64 trainingCount, qint64 limit) {
        // Captures by value, because the returned predicate outlives the parameters of the outer
        // lambda.
        return [=](qint64 backgroundStart, qint64 trainingStart) {
            return (backgroundCount - backgroundStart) + (trainingCount - trainingStart) <= limit;
        };
    };
    struct Case {
        const char* what;
        qint64 background;
        qint64 training;
        qint64 limit;
        TrainingWindow window;
    };
    // With 10 background and 3 training turns a limit of 8 drops five background turns, {5, 0},
    // and a limit of 3 drops all ten. With 6 training turns and a limit of 2 the four oldest go
    // too, {10, 4}. A limit of 0 still leaves the newest, {10, 5}, although the predicate refuses
    // that window.
    const std::vector<Case> cases{
        {"everything fits", 10, 3, 20, {0, 0}},
        {"oldest background turns go", 10, 3, 8, {5, 0}},
        {"all background goes before any training turn", 10, 3, 3, {10, 0}},
        {"then the oldest training turns", 10, 6, 2, {10, 4}},
        {"the newest training turn always stays", 10, 6, 0, {10, 5}},
        {"no training turns", 4, 0, 0, {4, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(trainingConversationWindow(c.background, c.training, fitsWithin(c.background, c.training, c.limit)),
                  c.window);
    }
}

TEST(TopicNotesTest, CountsWordsAndAsksForCompaction)
{
    EXPECT_EQ(topicNotesWordCount(u""_s), 0);
    // Punctuation stays with its word, runs of white space count once, and the no-break space
    // separates words as well: money:, rent, falls;, family, against.
    EXPECT_EQ(topicNotesWordCount(u"  money: rent  falls;\n\tfamily\u00A0against "_s), 5);
    EXPECT_EQ(
        topicNotesCompactInstruction(251),
        u"Your explored note has 251 words, far too long. In this reply rewrite explored under 150 words in two parts. First \"agreed:\" with every decision, measure, goal and commitment that is still valid, with its numbers, and one short keyword line for each earlier event of the story (for example \"first interview: failed on the documents question, they rejected him\"). Then the sides already discussed as short keywords. Drop details of single turns; never drop what was agreed or what happened."_s);
}

TEST(HistoryTurnMessagesTest, PersonaFormCarriesEveryKeyInOrder)
{
    ConversationTurn turn = exchange(u"  I go yesterday to park  "_s, u"  That sounds lovely.  "_s);
    // A reference into the turn, so the assignments below change what historyTurnMessages reads.
    TutorReply& reply = turn.tutorReply;
    reply.learnerGoal = LearnerGoal::sortThoughts;
    reply.goalEvidence = u"many threads"_s;
    reply.topicChanged = false;
    reply.topicNotes = TopicNotes{u"the park"_s, u"weather: sunny"_s, {u"work"_s}, {u"the storm"_s}};
    reply.move = u"say back"_s;
    reply.errorScan = QStringList{u"I go yesterday | minor"_s};
    reply.correctionEnglishForm = u" I went yesterday "_s;
    reply.correctionExplanation = u" past "_s;

    const PromptMessages messages = historyTurnMessages(turn, true);
    ASSERT_EQ(messages.size(), 2);
    EXPECT_EQ(messages[0], asUser(u"I go yesterday to park"_s));
    EXPECT_EQ(messages[1].role, u"assistant"_s);
    // The message, reply and correction texts come out trimmed. No correction kind was set, yet
    // "grammar" is written, since a turn with a corrected form falls back to that kind.
    EXPECT_EQ(
        messages[1].content,
        u"{\"learnerGoal\":\"sort_thoughts\",\"goalEvidence\":\"many threads\",\"topicChanged\":false,\"mainMatter\":\"the park\",\"explored\":\"weather: sunny\",\"earlierTopics\":[\"work\"],\"usedStories\":[\"the storm\"],\"move\":\"say back\",\"errorScan\":[\"I go yesterday | minor\"],\"correctionKind\":\"grammar\",\"correctionEnglishForm\":\"I went yesterday\",\"correctionExplanation\":\"past\",\"reply\":\"That sounds lovely.\"}"_s);

    // Replaces the reply inside the turn through the reference and clears all notes; the learner's
    // message stays, as a blank one would be refused.
    reply = TutorReply{};
    reply.reply = u"Hi"_s;
    reply.correctionKind = CorrectionKind::natural; // no corrected form: no kind
    // Unset values are written as null and empty lists as [], but the move key is left out
    // altogether. The stored kind is hidden as long as there is no corrected form.
    EXPECT_EQ(
        historyTurnMessages(turn, true)[1].content,
        u"{\"learnerGoal\":null,\"goalEvidence\":null,\"topicChanged\":null,\"mainMatter\":null,\"explored\":null,\"earlierTopics\":[],\"usedStories\":[],\"errorScan\":null,\"correctionKind\":null,\"correctionEnglishForm\":null,\"correctionExplanation\":null,\"reply\":\"Hi\"}"_s);
    reply.correctionEnglishForm = u"had a party"_s;
    EXPECT_TRUE(historyTurnMessages(turn, true)[1].content.contains(u"\"correctionKind\":\"natural\""_s));
}

TEST(HistoryTurnMessagesTest, PlainFormHasThreeKeys)
{
    ConversationTurn turn = exchange(u"Hello"_s, u" Hi there. "_s);
    turn.tutorReply.correctionEnglishForm = u"Hello!"_s;
    // Set only to show that the plain form leaves out the notes. A corrected form without an
    // explanation is accepted here and gives null.
    turn.tutorReply.learnerGoal = LearnerGoal::chat;
    EXPECT_EQ(historyTurnMessages(turn, false)[1].content,
              u"{\"reply\":\"Hi there.\",\"correctionEnglishForm\":\"Hello!\",\"correctionExplanation\":null}"_s);
}

TEST(HistoryTurnMessagesTest, BlankTextsAreInvalidInput)
{
    // U+FEFF counts as blank like a space. An empty explanation is refused, whereas an unset one
    // is simply written as null.
    const std::vector<std::pair<const char*, std::function<void(ConversationTurn&)>>> blanks{
        {"message", [](ConversationTurn& turn) { turn.userMessage = u" \uFEFF "_s; }},
        {"reply", [](ConversationTurn& turn) { turn.tutorReply.reply = u"\n"_s; }},
        {"correction", [](ConversationTurn& turn) { turn.tutorReply.correctionEnglishForm = u" "_s; }},
        {"explanation", [](ConversationTurn& turn) { turn.tutorReply.correctionExplanation = u""_s; }},
    };
    for (const auto& [what, blank] : blanks) {
        for (const bool persona : {true, false}) {
            // A fresh, valid turn each time, so the one blanked field is the only cause of the
            // error.
            ConversationTurn turn = exchange(u"Hello"_s, u"Hi"_s);
            blank(turn);
            try {
                historyTurnMessages(turn, persona);
                ADD_FAILURE() << what << " was accepted";
            } catch (const LanguageModelException& error) {
                EXPECT_EQ(error.code(), u"invalid_input"_s) << what;
            }
        }
    }
}

} // namespace
} // namespace kelmora::test
