#pragma once

#include "app/texts/plural_rules.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <QStringView>

#include <initializer_list>
#include <optional>
#include <vector>

namespace kelmora {

// One argument of a message: the text a placeholder or a select sees, and for ints the count a
// plural chooses its form by.
struct MessageArgument {
    QStringView name;
    QString text;
    std::optional<qint64> count;

    static MessageArgument string(QStringView name, const QString& value);
    // Plain decimal digits, never grouped.
    static MessageArgument integer(QStringView name, qint64 value);
    // An int shown in a form of its own (the character counter groups its digits).
    static MessageArgument integer(QStringView name, qint64 value, const QString& shownAs);
};

// The forms a plural may carry. `zero` and `one` also serve exactly 0 and 1.
enum class PluralForm { zero, one, few, many, other };

// A localised message in the syntax of the locale sources:
//   text            literal, never containing "{" or "}"
//   {name}          the argument's text
//   {name, select, case{message} ... other{message}}
//   {name, plural, zero{message} one{message} few{message} many{message} other{message}}
// Names and case keys are letters, digits and "_"; white space may stand between the parts of
// a select or plural. There is no escape: every brace is syntax, apostrophes are plain text.
class MessagePattern {
public:
    // Throws FormatError naming the fault and the character offset where it was found.
    static MessagePattern parse(QStringView source);

    // Never fails: an unknown select value takes "other", a missing argument leaves "{name}".
    QString format(std::initializer_list<MessageArgument> arguments, const PluralRules& rules) const;
    QString format(const QList<MessageArgument>& arguments, const PluralRules& rules) const;

    // How a message uses one of its arguments, for checking translations against English.
    enum class Use { placeholder, select, plural };
    struct ArgumentUse {
        QString name;
        Use use;
        QStringList cases; // the select's case keys or the plural's form names, in source order
    };
    // Every use of an argument, in source order, nested uses included.
    QList<ArgumentUse> argumentUses() const;

    struct Node;

private:
    explicit MessagePattern(std::vector<Node> nodes);

    std::vector<Node> nodes_;
};

struct MessagePattern::Node {
    enum class Kind { literal, placeholder, select, plural };
    struct Branch {
        QString key;
        std::vector<Node> body;
    };

    Kind kind = Kind::literal;
    QString text; // the literal, or the argument's name
    std::vector<Branch> branches;
};

QString pluralFormName(PluralForm form);

} // namespace kelmora
