/*
 * Derives the next application state from the current one when a tutor's main conversation
 * changes. Most changes copy the tutor's turn list, edit the copy and put it back through copyWith
 * together with whatever must move with it, such as the ledger, the configuration or the card word
 * keys, so one returned state holds the whole change. The state passed in stays as it was, which
 * means a result that is dropped or an exception leaves nothing half done. An empty optional tells
 * the caller that there is nothing to store or that the turn is gone.
 */
#include "app/core/state/conversation_state_changes.h"

#include "app/core/model/dialect_card_rules.h"
#include "app/core/state/ledger_bookkeeping.h"
#include "base/errors.h"
#include "base/saturating_integer.h"

#include <algorithm>

namespace kelmora {

StateWithTurn withCommittedTutorReply(const ApplicationState& state, const TutorReplyCommit& commit)
{
    // The count belongs to the whole state, not to one tutor: after 7 completed turns across
    // tutors the next id is "turn-8", whoever replies. Clearing a conversation leaves the count
    // alone, so numbering goes on from there.
    const qint64 count = saturatingAdd(state.completedTurnCount(), 1);
    const ConversationTurn turn{
        .id = QStringLiteral("turn-%1").arg(count),
        .userMessage = commit.learnerMessage,
        .tutorReply = commit.reply,
        .inputChannel = commit.inputChannel,
    };
    const ConversationLedger ledger = ledgerOrNew(state, commit.tutorId);
    // The reply's usage goes into the total once, while the last turn also takes in what the open
    // exchange had gathered. With a total of 500, an open exchange of 30 and a reply of 100, the
    // total becomes 600, the last turn 130 and the open exchange 0.
    ConversationLedger::Changes changes{
        .historyWindowStart = commit.historyWindowStart,
        .lastSentHistoryTurns = commit.sentHistoryTurns,
        .usageTotal = ledger.usageTotal() + commit.usage,
        .usageLastTurn = ledger.usageOpenExchange() + commit.usage,
        .usageOpenExchange = ModelUsage::zero(),
    };
    // Tokens and characters are set as a pair, so both describe the same request; an unmeasured
    // request leaves the ledger's earlier pair in place.
    if (commit.lastRequestInputTokens >= 1) {
        changes.lastRequestInputTokens = commit.lastRequestInputTokens;
        changes.lastRequestInputChars = commit.lastRequestInputChars;
    }
    TurnList turns = state.conversationFor(commit.tutorId);
    turns.append(turn);
    return {
        state.copyWith({
            .conversations = state.conversations().with(commit.tutorId, std::move(turns)),
            .conversationLedgers = state.conversationLedgers().with(commit.tutorId, ledger.copyWith(changes)),
            .completedTurnCount = count,
        }),
        turn,
    };
}

ApplicationState withDialectChange(const ApplicationState& state, const UserConfiguration& configuration,
                                   const DialectChange& change)
{
    TurnList turns = state.conversationFor(change.tutorId);
    // The size counts exchanges and markers alike: after four entries the marker is "variant-5".
    // The completed turn count does not move.
    turns.append(
        ConversationTurn::dialectChangeMarker(QStringLiteral("variant-%1").arg(turns.size() + 1), change.markerText));
    // The new configuration is built from the argument, not from the one inside the state, so the
    // caller has to pass the current one or other settings are replaced too.
    return state.copyWith({
        .userConfiguration = configuration.copyWith({.currentEnglishDialect = change.dialect}),
        .conversations = state.conversations().with(change.tutorId, std::move(turns)),
    });
}

ApplicationState withClearedConversation(const ApplicationState& state, const QString& tutorId,
                                         const std::optional<QString>& nextActivity)
{
    // The old line is removed first, so without a next activity the tutor ends up with none.
    auto activities = state.preConversationActivities();
    activities.remove(tutorId);
    if (nextActivity)
        activities.insertOrAssign(tutorId, *nextActivity);
    auto conversations = state.conversations();
    conversations.remove(tutorId);
    auto trainings = state.trainingConversations();
    trainings.remove(tutorId);
    auto ledgers = state.conversationLedgers();
    ledgers.remove(tutorId);
    // The completed turn count and the dialect word keys are not among the changes and carry over
    // to the new conversation.
    return state.copyWith({
        .conversations = std::move(conversations),
        .trainingConversations = std::move(trainings),
        .greetingIndexes = state.greetingIndexes().with(tutorId, saturatingAdd(state.greetingIndexFor(tutorId), 1)),
        .preConversationActivities = std::move(activities),
        .conversationLedgers = std::move(ledgers),
    });
}

ApplicationState withPreConversationActivity(const ApplicationState& state, const QString& tutorId,
                                             const QString& activity)
{
    return state.copyWith({.preConversationActivities = state.preConversationActivities().with(tutorId, activity)});
}

std::optional<StateWithCardCount> withDialectDetection(const ApplicationState& state, const DialectDetection& detection)
{
    const QString& tutorId = detection.tutorId;
    TurnList turns = state.conversationFor(tutorId);
    // The id only proves that the conversation still holds the turn the detection began with. The
    // cards go to the newest exchange: a detection started after "turn-4" that ends once "turn-5"
    // is stored adds its cards to "turn-5".
    if (std::none_of(turns.cbegin(), turns.cend(),
                     [&](const ConversationTurn& turn) { return turn.id == detection.turnId; }))
        return std::nullopt;
    const std::optional<qsizetype> newest = lastExchangeTurn(turns);
    if (!newest)
        return std::nullopt;

    const QList<DialectPairVerdict> verdicts
        = applyDialectPacket(state.dialectCardWordKeys(), detection.learnerMessages, detection.pairs);
    QList<DialectDifference> cards;
    QList<DialectPairVerdict> accepted;
    for (const DialectPairVerdict& verdict : verdicts) {
        if (auto card = verdict.card()) {
            cards.append(std::move(*card));
            accepted.append(verdict);
        } else if (verdict.rules == QList{DialectCardRule::samePair}) {
            // A pair whose sole broken rule is samePair yields no card but still counts as
            // accepted for the word keys. One card and one such pair give one card and two
            // accepted verdicts; a pair that breaks a further rule is left out of both lists.
            accepted.append(verdict);
        }
    }
    // Accepted pairs alone are not enough: without a card the word keys stay unchanged too.
    if (cards.isEmpty())
        return std::nullopt;

    ConversationTurn withCards = turns[*newest];
    // Appended as a copy after the reply's existing cards, because the size of the list is still
    // needed for the result.
    withCards.tutorReply.dialectDifferences.append(cards);
    turns.replace(*newest, std::move(withCards));
    return StateWithCardCount{
        state.copyWith({
            .conversations = state.conversations().with(tutorId, std::move(turns)),
            .dialectCardWordKeys = nextDialectWordKeys(state.dialectCardWordKeys(), accepted),
        }),
        cards.size(),
    };
}

std::optional<TurnList> withTranslatedTurn(const TurnList& turns, const ReplyTranslation& translation)
{
    const auto found = std::find_if(turns.cbegin(), turns.cend(),
                                    [&](const ConversationTurn& turn) { return turn.id == translation.turnId; });
    if (found == turns.cend())
        return std::nullopt;
    // Returning the list unchanged keeps "nothing to do" apart from "no such turn", which the
    // caller treats as an error. The first translation into a language stays; a later one for the
    // same tag is dropped.
    if (found->isDialectChangeMarker() || found->tutorReply.learnerTranslations.contains(translation.languageTag))
        return turns;
    ConversationTurn turn = *found;
    turn.tutorReply = turn.tutorReply.withTranslation(translation.languageTag, translation.translation);
    TurnList translated = turns;
    // The position is measured in the original list, which the iterator belongs to, and holds for
    // the copy because both have the same order.
    translated.replace(std::distance(turns.cbegin(), found), std::move(turn));
    return translated;
}

ApplicationState withTutorReplyTranslation(const ApplicationState& state, const TutorReplyTranslation& translation)
{
    const QString& tutorId = translation.tutorId;
    const auto turns = withTranslatedTurn(state.conversationFor(tutorId),
                                          {
                                              .turnId = translation.turnId,
                                              .languageTag = translation.languageTag,
                                              .translation = translation.translation,
                                          });
    if (!turns)
        throw StateError(QStringLiteral("Conversation turn does not exist."));
    const ApplicationState translated = state.copyWith({.conversations = state.conversations().with(tutorId, *turns)});
    if (translation.usage.isZero())
        return translated;
    // Booked on top of the translated state, so text and usage arrive in one result. This also
    // happens when the translation itself was dropped as a duplicate, since the request was still
    // made.
    return withUsage(translated, {.tutorId = tutorId, .usage = translation.usage, .turnId = translation.turnId});
}

} // namespace kelmora
