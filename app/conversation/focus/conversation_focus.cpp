/*
 * Ties learner goals to the modes on offer, gives the message that asks for each, and reads the
 * current focus back from the history. For the focus, the newest real reply's goal goes through
 * forGoal, which searches the list in values().
 */
#include "app/conversation/focus/conversation_focus.h"

#include "app/texts/shared_english_texts.h"

namespace kelmora {

const QList<ConversationModeChoice>& ConversationModeChoice::values()
{
    static const QList<ConversationModeChoice> choices{
        {LearnerGoal::vent, QStringLiteral("vent")},         {LearnerGoal::learn, QStringLiteral("learn")},
        {LearnerGoal::sortThoughts, QStringLiteral("sort")}, {LearnerGoal::decide, QStringLiteral("decide")},
        {LearnerGoal::chat, QStringLiteral("chat")},
    };
    return choices;
}

std::optional<ConversationModeChoice> ConversationModeChoice::forGoal(std::optional<LearnerGoal> goal)
{
    for (const ConversationModeChoice& choice : values()) {
        // An empty goal equals none of the choices, so it falls through to the empty result.
        if (goal == choice.learnerGoal)
            return choice;
    }
    return std::nullopt;
}

QString ConversationModeChoice::message() const
{
    switch (learnerGoal) {
    case LearnerGoal::vent:
        return sharedText(SharedText::conversationModeMessageVent);
    case LearnerGoal::learn:
        return sharedText(SharedText::conversationModeMessageLearn);
    case LearnerGoal::sortThoughts:
        return sharedText(SharedText::conversationModeMessageSortThoughts);
    case LearnerGoal::decide:
        return sharedText(SharedText::conversationModeMessageDecide);
    case LearnerGoal::chat:
        return sharedText(SharedText::conversationModeMessageChat);
    }
    // Reached only for a value outside the enumerators above; without a default case, compilers
    // can warn when one is added.
    return {};
}

QString conversationTopicChangeMessage()
{
    return sharedText(SharedText::conversationTopicChangeMessage);
}

ConversationFocusSummary ConversationFocusSummary::fromHistory(const TurnList& turns)
{
    for (auto turn = turns.crbegin(); turn != turns.crend(); ++turn) {
        if (turn->isDialectChangeMarker())
            continue;
        const TutorReply& reply = turn->tutorReply;
        // Both parts come from this one reply: if it has no goal, the mode stays empty even when
        // an older turn had one.
        return {ConversationModeChoice::forGoal(reply.learnerGoal),
                reply.topicNotes ? std::optional<QString>(reply.topicNotes->mainMatter) : std::nullopt};
    }
    return {};
}

} // namespace kelmora
