/*
 * Pins how a learner goal becomes a conversation mode choice, and how a turn history boils down to
 * a focus summary. Goals are looked up through forGoal, whose result is empty when there is no
 * goal. Summaries are built from turns made by a helper here, mixed with dialect change markers
 * that carry no exchange. Message checks need the shared English texts loaded first.
 */
#include "app/conversation/focus/conversation_focus.h"
#include "app/texts/shared_english_texts.h"
#include "tests/support/qt_printers.h"
#include "tests/support/shared_english_texts_loaded.h"

#include <gtest/gtest.h>

namespace kelmora::test {
namespace {

using namespace Qt::Literals::StringLiterals;

// Leaves topicNotes as a new turn has it when no main matter is given, so a case can vary the goal
// and the matter independently.
ConversationTurn exchangeTurn(std::optional<LearnerGoal> goal, std::optional<QString> mainMatter = std::nullopt)
{
    ConversationTurn turn;
    turn.id = u"turn-1"_s;
    turn.userMessage = u"Hi."_s;
    turn.tutorReply.reply = u"Hello!"_s;
    turn.tutorReply.learnerGoal = goal;
    if (mainMatter)
        turn.tutorReply.topicNotes = TopicNotes{*mainMatter, std::nullopt, {}, {}};
    return turn;
}

const ConversationTurn marker = ConversationTurn::dialectChangeMarker(u"variant-2"_s, u"Now British English."_s);

TEST(ConversationModeChoiceTest, FiveChoicesInOrder)
{
    QStringList ids;
    for (const ConversationModeChoice& choice : ConversationModeChoice::values()) {
        ids.append(choice.id);
        // The round trip also catches two choices sharing one goal, as the lookup could return
        // only one of them.
        EXPECT_EQ(ConversationModeChoice::forGoal(choice.learnerGoal), choice);
    }
    EXPECT_EQ(ids, (QStringList{u"vent"_s, u"learn"_s, u"sort"_s, u"decide"_s, u"chat"_s}));
    EXPECT_EQ(ConversationModeChoice::forGoal(std::nullopt), std::nullopt);
}

TEST(ConversationModeChoiceTest, MessagesAreTheSharedEnglishTexts)
{
    loadAppSharedEnglishTexts();
    const std::vector<std::pair<LearnerGoal, SharedText>> keys{
        {LearnerGoal::vent, SharedText::conversationModeMessageVent},
        {LearnerGoal::learn, SharedText::conversationModeMessageLearn},
        {LearnerGoal::sortThoughts, SharedText::conversationModeMessageSortThoughts},
        {LearnerGoal::decide, SharedText::conversationModeMessageDecide},
        {LearnerGoal::chat, SharedText::conversationModeMessageChat},
    };
    for (const auto& [goal, key] : keys) {
        const QString message = ConversationModeChoice::forGoal(goal)->message();
        // Without this check, two empty strings would pass the comparison below.
        EXPECT_FALSE(message.isEmpty());
        EXPECT_EQ(message, sharedText(key));
    }
    EXPECT_EQ(conversationTopicChangeMessage(), sharedText(SharedText::conversationTopicChangeMessage));
}

TEST(ConversationFocusSummaryTest, ComesFromTheNewestExchangeOnly)
{
    const ConversationModeChoice sort = *ConversationModeChoice::forGoal(LearnerGoal::sortThoughts);
    const ConversationModeChoice vent = *ConversationModeChoice::forGoal(LearnerGoal::vent);
    using Summary = ConversationFocusSummary;
    struct FocusCase {
        TurnList turns;
        Summary summary;
    };
    // Markers are passed over, so a vent exchange followed by a marker still gives vent and "my
    // new job". Nothing is carried over from older exchanges: "work" with vent, then "holidays"
    // without a goal, gives "holidays" and no mode.
    const std::vector<FocusCase> cases{
        {{}, Summary{}},
        {{marker, marker}, Summary{}},
        {{exchangeTurn(LearnerGoal::sortThoughts)}, Summary{sort, std::nullopt}},
        {{exchangeTurn(LearnerGoal::vent, u"my new job"_s), marker}, Summary{vent, u"my new job"_s}},
        {{exchangeTurn(LearnerGoal::vent, u"work"_s), exchangeTurn(std::nullopt, u"holidays"_s)},
         Summary{std::nullopt, u"holidays"_s}},
    };
    for (const auto& [turns, summary] : cases)
        EXPECT_EQ(ConversationFocusSummary::fromHistory(turns), summary);
}

} // namespace
} // namespace kelmora::test
