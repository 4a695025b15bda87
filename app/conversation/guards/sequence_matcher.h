#pragma once

#include "base/enum_names.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <QStringView>

namespace kelmora {

// One step of turning sequence a into sequence b: the half-open ranges [rawStart, rawEnd) of a
// and [modelStart, modelEnd) of b are equal, replaced, deleted from a or inserted from b.
struct SequenceOpcode {
    enum class Tag { equal, replace, delete_, insert };

    Tag tag = Tag::equal;
    qsizetype rawStart = 0;
    qsizetype rawEnd = 0;
    qsizetype modelStart = 0;
    qsizetype modelEnd = 0;

    friend bool operator==(const SequenceOpcode&, const SequenceOpcode&) = default;
};

template<>
struct EnumNames<SequenceOpcode::Tag> {
    static constexpr std::string_view type = "SequenceOpcodeTag";
    static constexpr std::array<std::string_view, 4> members{"equal", "replace", "delete", "insert"};
};

// The steps from word list a to word list b, from Ratcliff/Obershelp matching (the longest common
// block first, the earliest in a and then in b among equally long ones; no junk elements).
QList<SequenceOpcode> sequenceOpcodes(const QStringList& a, const QStringList& b);

// 2 × matched UTF-16 units / all units of x and y, by the same matching (1.0 for two empty texts).
double similarityRatio(QStringView x, QStringView y);

// similarityRatio(x, y) < threshold, skipping the matching when the lengths or the units in
// common already bound the ratio below the threshold.
bool similarityBelow(QStringView x, QStringView y, double threshold);

} // namespace kelmora
