/*
 * Decides how much of a conversation goes into a request. Turns are rendered as history messages,
 * their characters are converted to token estimates, and the estimates move the window's start
 * forward in large steps. The caller's fits test then has the last word, with a binary search for
 * a later start when the request is too large. The end of the file measures the explored note and
 * words the request to shorten it.
 */
#include "app/conversation/prompts/history_window.h"

#include "app/conversation/prompts/history_turn_messages.h"
#include "base/ecma_regex.h"

#include <algorithm>
#include <cmath>

namespace kelmora {

namespace HistoryWindow {

namespace {

// The growing limits decide when to compress and the kept limits decide what remains. The gap
// between them lets the start stay put for many exchanges: after a cut to ten turns, thirty more
// can follow before the turn limit is reached.
constexpr qint64 keptTurnLimit = 10;
constexpr qint64 keptTokenLimit = 7'500;
constexpr qint64 growingTurnLimit = 40;
constexpr qint64 growingTokenLimit = 29'500;

} // namespace

double charactersPerToken(const ConversationLedger* ledger) noexcept
{
    if (!ledger || ledger->lastRequestInputTokens() < 1 || ledger->lastRequestInputChars() < 1)
        return defaultCharactersPerToken;
    const double ratio = double(ledger->lastRequestInputChars()) / double(ledger->lastRequestInputTokens());
    // A ratio outside the range is replaced, not clamped: 9 gives 4.4, not 8.
    return ratio < 2 || ratio > 8 ? defaultCharactersPerToken : ratio;
}

namespace {

// The estimates of the exchange turns from the one at index `from` on.
QList<qint64> estimatesFrom(const TurnList& turns, qint64 from, bool persona, double charactersPerToken)
{
    QList<qint64> estimates;
    qint64 index = 0;
    for (const ConversationTurn& turn : turns) {
        // A marker is skipped before index++ runs, so it takes no index and starts count exchange
        // turns only.
        if (turn.isDialectChangeMarker() || index++ < from)
            continue;
        const qint64 characters = sizeOf(historyTurnMessages(turn, persona)).characters;
        // Rounded up per turn: 1,001 characters at 4.4 are 227.5 tokens and count as 228.
        estimates.append(qint64(std::ceil(double(characters) / charactersPerToken)));
    }
    return estimates;
}

} // namespace

QList<qint64> historyTurnTokenEstimates(const TurnList& turns, bool persona, double charactersPerToken)
{
    return estimatesFrom(turns, 0, persona, charactersPerToken);
}

qint64 keptHistoryWindowStart(const QList<qint64>& estimates)
{
    const qint64 count = estimates.size();
    qint64 taken = 0;
    qint64 total = 0;
    for (qint64 index = count - 1; index >= 0 && taken < keptTurnLimit; --index) {
        // The taken > 0 test keeps the newest turn even when it alone exceeds the limit. For
        // estimates 8000, 3000, 4000, 600 the last two make 4,600; adding 3,000 would give 7,600,
        // so the start is 2.
        if (taken > 0 && total + estimates[index] > keptTokenLimit)
            break;
        total += estimates[index];
        ++taken;
    }
    return count - taken;
}

// Estimates must begin at turn 0 of the same numbering as storedStart, because the kept start is
// an index into that list.
qint64 resolveHistoryWindowStart(qint64 turnCount, qint64 storedStart, const std::optional<QList<qint64>>& estimates)
{
    const qint64 end = std::max<qint64>(turnCount, 0);
    const qint64 first = std::clamp<qint64>(storedStart, 0, end);
    qint64 sum = 0;
    if (estimates) {
        for (qint64 index = first; index < end && index < estimates->size(); ++index)
            sum += (*estimates)[index];
    }
    if (end - first < growingTurnLimit && sum < growingTokenLimit)
        return first;
    const qint64 candidate = estimates ? keptHistoryWindowStart(*estimates) : end - keptTurnLimit;
    return std::max(first, candidate);
}

bool fitsBudget(const RequestSize& size) noexcept
{
    return size.characters <= budgetCharacters && size.messages <= budgetMessages;
}

qint64 smallestFittingStart(qint64 low, qint64 high, const std::function<bool(qint64)>& fits)
{
    if (low >= high)
        return high;
    if (fits(low))
        return low;
    // Here low is known not to fit, and high either fits or is the untested upper bound. With 0 to
    // 8 and starts fitting from 5, the probes 4, 6 and 5 end at 5.
    while (high - low > 1) {
        const qint64 mid = low + (high - low) / 2;
        if (fits(mid))
            high = mid;
        else
            low = mid;
    }
    return high;
}

qint64 mainConversationStart(const TurnList& turns, qint64 storedStart, bool persona, double charactersPerToken,
                             const std::function<bool(qint64)>& fits)
{
    const qint64 turnCount = exchangeTurnCount(turns);
    const qint64 first = std::clamp<qint64>(storedStart, 0, turnCount);
    // Resolving on the window alone: a kept tail reaching before `first` is raised to it anyway.
    const QList<qint64> windowEstimates = estimatesFrom(turns, first, persona, charactersPerToken);
    // The window is resolved as if it began at 0, then shifted back. With 100 turns, a stored
    // start of 60 and small estimates, its 40 turns reach the limit, the kept start is 30 and the
    // result is 90.
    const qint64 start = first + resolveHistoryWindowStart(turnCount - first, 0, windowEstimates);
    if (fits(start))
        return start;
    return smallestFittingStart(std::max(start, first + keptHistoryWindowStart(windowEstimates)), turnCount, fits);
}

TrainingWindow trainingConversationWindow(qint64 backgroundCount, qint64 trainingCount,
                                          const std::function<bool(qint64, qint64)>& fits)
{
    TrainingWindow window;
    window.backgroundStart = smallestFittingStart(0, backgroundCount, [&fits](qint64 start) { return fits(start, 0); });
    // Also true without background turns. If dropping the last background turn was enough, the
    // first probe succeeds and trainingStart stays 0. The upper bound trainingCount - 1 keeps the
    // newest turn even if the request still does not fit.
    if (window.backgroundStart == backgroundCount && trainingCount > 0) {
        window.trainingStart = smallestFittingStart(
            0, trainingCount - 1, [&fits, backgroundCount](qint64 start) { return fits(backgroundCount, start); });
    }
    return window;
}

} // namespace HistoryWindow

qint64 topicNotesWordCount(const QString& text)
{
    static const QRegularExpression word = ecmaRegex(QStringLiteral("\\S+"));
    qint64 count = 0;
    auto matches = word.globalMatch(ecmaSubject(text));
    while (matches.hasNext()) {
        matches.next();
        ++count;
    }
    return count;
}

QString topicNotesCompactInstruction(qint64 wordCount)
{
    return QStringLiteral("Your explored note has ") + QString::number(wordCount)
        + QStringLiteral(
               " words, far too long. In this reply rewrite explored under 150 words in two parts. First "
               "\"agreed:\" with every decision, measure, goal and commitment that is still valid, with its "
               "numbers, and one short keyword line for each earlier event of the story (for example \"first "
               "interview: failed on the documents question, they rejected him\"). Then the sides already "
               "discussed as short keywords. Drop details of single turns; never drop what was agreed or what "
               "happened.");
}

} // namespace kelmora
