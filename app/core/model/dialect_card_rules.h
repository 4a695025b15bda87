#pragma once

#include "app/core/model/dialect_difference.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <nlohmann/json.hpp>

#include <optional>
#include <vector>

namespace kelmora {

// Why a detected American/British pair does not become a card, in the order the rules are checked.
enum class DialectCardRule {
    shape, // not a usable pair
    anch, // neither form is anchored in the learner's message
    same, // both forms have the same words
    art, // the forms differ only by articles
    near, // two single words at most two edits apart
    a, // the word key was shown in an earlier packet
    dup, // the word key already came earlier in this packet
    samePair, // the same pair of forms already came earlier in this packet
};

// The judgement of one element of a detected packet.
struct DialectPairVerdict {
    nlohmann::ordered_json pair;
    std::optional<qint64> messageIndex;
    std::optional<QString> wordKey;
    QList<DialectCardRule> rules;

    // The card this pair gives: only a pair that broke no rule and carries a meaning.
    std::optional<DialectDifference> card() const;
};

// Judges every element of `pairs` against the learner messages (numbered from 1) and the word keys of
// cards shown before; one verdict per element, in order.
QList<DialectPairVerdict> applyDialectPacket(const QStringList& storedWordKeys, const QStringList& learnerMessages,
                                             const std::vector<nlohmann::ordered_json>& pairs);

// The word keys after a packet: the keys of accepted verdicts move to the front, most recent first.
QStringList nextDialectWordKeys(const QStringList& storedWordKeys, const QList<DialectPairVerdict>& verdicts);

// The key under which a dialect card counts as shown: lower case, single spaces, no leading article.
QString normDialectKey(QStringView text);

} // namespace kelmora
