#pragma once

#include "app/conversation/prompts/prompt_message.h"
#include "app/core/model/conversation_ledger.h"
#include "app/core/model/conversation_turn.h"

#include <QList>

#include <functional>
#include <optional>

namespace kelmora {

// Which turns of a conversation a tutor-reply request carries. Starts are indexes among the
// exchange turns (dialect-change markers excluded).
namespace HistoryWindow {

inline constexpr double defaultCharactersPerToken = 4.4;
inline constexpr qint64 budgetCharacters = 320'000;
inline constexpr qint64 budgetMessages = 100;

// The last request's characters per input token, when the ledger has a usable one (2 to 8);
// otherwise 4.4.
double charactersPerToken(const ConversationLedger* ledger) noexcept;

// Per exchange turn, the tokens its two history messages take, rounded up.
QList<qint64> historyTurnTokenEstimates(const TurnList& turns, bool persona, double charactersPerToken);

// The start of the newest turns kept on compression: at most ten, the newest always, older ones
// while the total stays within 7,500 tokens.
qint64 keptHistoryWindowStart(const QList<qint64>& estimates);

// Where the next window starts: the stored start while the window stays under 40 turns and
// 29,500 tokens, else the kept tail (the newest ten without estimates); never moving back.
qint64 resolveHistoryWindowStart(qint64 turnCount, qint64 storedStart, const std::optional<QList<qint64>>& estimates);

// Whether a request of this size may be sent.
bool fitsBudget(const RequestSize& size) noexcept;

// The smallest start in low … high for which `fits` holds, by binary search (a later start never
// makes a request larger); high when none fits.
qint64 smallestFittingStart(qint64 low, qint64 high, const std::function<bool(qint64)>& fits);

// The start a main conversation sends with: the resolved start when it fits, else the smallest
// fitting start from the larger of it and the kept tail. The same as resolving with the
// estimates of every turn, but only the turns from the stored start on are estimated: the rule
// never looks at earlier ones, and a long conversation has thousands of them.
qint64 mainConversationStart(const TurnList& turns, qint64 storedStart, bool persona, double charactersPerToken,
                             const std::function<bool(qint64)>& fits);

struct TrainingWindow {
    qint64 backgroundStart = 0;
    qint64 trainingStart = 0;

    friend bool operator==(const TrainingWindow&, const TrainingWindow&) = default;
};

// A training conversation drops background turns first, oldest first; only when all of them are
// gone does it drop its own, never the newest. `fits(backgroundStart, trainingStart)`.
TrainingWindow trainingConversationWindow(qint64 backgroundCount, qint64 trainingCount,
                                          const std::function<bool(qint64, qint64)>& fits);

} // namespace HistoryWindow

// Runs of non-white-space characters.
qint64 topicNotesWordCount(const QString& text);

// Asks the model to compact an explored note of that many words.
QString topicNotesCompactInstruction(qint64 wordCount);

} // namespace kelmora
