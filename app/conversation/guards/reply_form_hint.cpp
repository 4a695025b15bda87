/*
 * Detects when the last three tutor replies look alike and words a request for a different shape.
 * Each reply is reduced to a signature of paragraph count, question ending and size class, and
 * three signatures in a row are compared. formHintDescription() applies this to a conversation's
 * turns with rules on how often a hint may come, and formHintMessage() wraps the resulting
 * description. No record of earlier hints is kept: they are worked out again from the turns on
 * each call, so a changed threshold or rule also changes which past exchanges count as hinted.
 */
#include "app/conversation/guards/reply_form_hint.h"

#include "app/core/model/tutor_reply_paragraphs.h"
#include "base/text.h"

#include <array>
#include <span>
#include <vector>

namespace kelmora {

namespace {

// Both thresholds are inclusive lower bounds: 249 code points are short, 250 medium, 599 medium
// and 600 long.
constexpr qsizetype mediumFromCodePoints = 250;
constexpr qsizetype longFromCodePoints = 600;
// Every sixth exchange carries the analogy note instead.
constexpr qsizetype analogyExchangeInterval = 6;

// Starts from the UTF-16 units and takes one off for each surrogate pair, so a letter followed by
// a pair gives 2, not 3. An unpaired surrogate counts as one.
qsizetype codePointCount(QStringView text)
{
    qsizetype count = text.size();
    for (qsizetype i = 0; i + 1 < text.size(); ++i) {
        if (text[i].isHighSurrogate() && text[i + 1].isLowSurrogate()) {
            --count;
            ++i;
        }
    }
    return count;
}

// Expects trimmed text, since trailing white space would hide the mark. Closing quotes and
// parentheses are stepped over, so «(Ready?)» counts as a question; an empty text does not.
bool endsWithQuestion(QStringView reply)
{
    auto isClosing = [](QChar c) { return c == u'"' || c == QChar(0x201D) || c == QChar(0x2019) || c == u')'; };
    qsizetype end = reply.size();
    while (end > 0 && isClosing(reply[end - 1]))
        --end;
    return end > 0 && reply[end - 1] == u'?';
}

QString sizeWord(ReplySize size)
{
    switch (size) {
    case ReplySize::short_:
        return QStringLiteral("short");
    case ReplySize::medium:
        return QStringLiteral("medium length");
    case ReplySize::long_:
        return QStringLiteral("long");
    }
    return {};
}

// A reply's signature, or nothing for an empty reply (which never makes a conversation monotone).
using MaybeSignature = std::optional<ReplySignature>;

MaybeSignature signatureUnlessEmpty(const QString& reply)
{
    return reply.isEmpty() ? MaybeSignature() : replySignature(reply);
}

// Equal signatures are tried first because they give the fuller description. Failing that, three
// replies that differ in size or paragraphs still count when all of them end with a question.
std::optional<QString> monotoneOfLastThree(std::span<const MaybeSignature, 3> lastThree)
{
    const MaybeSignature& first = lastThree[0];
    const MaybeSignature& second = lastThree[1];
    const MaybeSignature& third = lastThree[2];
    if (!first || !second || !third)
        return std::nullopt;
    if (*first == *second && *second == *third)
        return describeReplySignature(*third);
    if (first->endsWithQuestion && second->endsWithQuestion && third->endsWithQuestion)
        return QStringLiteral("each ending with a question");
    return std::nullopt;
}

} // namespace

size_t qHash(const ReplySignature& signature, size_t seed) noexcept
{
    // Hashes the same three fields that operator== compares; a field added to the struct belongs
    // here too.
    return qHashMulti(seed, signature.paragraphCount, signature.endsWithQuestion, int(signature.size));
}

ReplySignature replySignature(const QString& reply)
{
    // Size, paragraphs and question ending are all taken from the trimmed text, so outer white
    // space does not affect the signature.
    const QString trimmed = text::trim(reply);
    const qsizetype codePoints = codePointCount(trimmed);
    ReplySignature signature;
    signature.paragraphCount = tutorReplyParagraphs(trimmed).size();
    signature.endsWithQuestion = endsWithQuestion(trimmed);
    signature.size = codePoints < mediumFromCodePoints ? ReplySize::short_
        : codePoints < longFromCodePoints              ? ReplySize::medium
                                                       : ReplySize::long_;
    return signature;
}

QString describeReplySignature(const ReplySignature& signature)
{
    QString description = sizeWord(signature.size) + QStringLiteral(", %1 paragraph").arg(signature.paragraphCount);
    if (signature.paragraphCount != 1)
        description += u's';
    if (signature.endsWithQuestion)
        description += QStringLiteral(", ending with a question");
    return description;
}

std::optional<QString> monotoneDescription(const QStringList& replies)
{
    const qsizetype n = replies.size();
    if (n < 3)
        return std::nullopt;
    // Oldest first; the size check above keeps n - 3 from going negative.
    const std::array lastThree{signatureUnlessEmpty(replies[n - 3]), signatureUnlessEmpty(replies[n - 2]),
                               signatureUnlessEmpty(replies[n - 1])};
    return monotoneOfLastThree(lastThree);
}

std::optional<QString> formHintDescription(const TurnList& turns)
{
    std::vector<MaybeSignature> signatures;
    // Marker turns are left out before numbering, so they neither count as exchanges nor break a
    // run of similar replies.
    for (const ConversationTurn& turn : turns) {
        if (!turn.isDialectChangeMarker())
            signatures.push_back(signatureUnlessEmpty(turn.tutorReply.reply));
    }

    // Replays the rule for exchanges 1 … n + 1; hinted[i] tells whether exchange i got a hint.
    const qsizetype current = qsizetype(signatures.size()) + 1;
    // Exchanges are numbered from 1. Slot 0 stays false, so the first exchange can look back
    // without a special case.
    std::vector<bool> hinted(current + 1, false);
    std::optional<QString> hint;
    for (qsizetype exchange = 1; exchange <= current; ++exchange) {
        // Cleared on each round, so what is returned is the result for the coming exchange alone.
        hint.reset();
        // With replies that all share one shape, exchange 4 gets a hint, 5 and 6 are too close to
        // it, and 7 gets the next one.
        const bool recentlyHinted = hinted[exchange - 1] || (exchange >= 2 && hinted[exchange - 2]);
        if (exchange % analogyExchangeInterval != 0 && !recentlyHinted && exchange - 1 >= 3) {
            // The replies before this exchange are those of exchanges 1 … exchange − 1.
            const qsizetype last = exchange - 2;
            // `last` is the zero-based index of the reply just before this exchange. For exchange
            // 4 it is 2, so signatures 0 to 2 are compared; the condition above ensures that three
            // exist.
            hint = monotoneOfLastThree(std::span(signatures).subspan(last - 2).first<3>());
        }
        hinted[exchange] = hint.has_value();
    }
    return hint;
}

QString formHintMessage(const QString& description)
{
    return QStringLiteral("Your last three replies all had the same shape (%1). In this reply break that pattern: "
                          "make it clearly different in length and structure from them, and do not end it with a "
                          "question. Do not tell a story from your own life in this reply. Keep the content natural "
                          "and about what the learner just said.")
        .arg(description);
}

} // namespace kelmora
