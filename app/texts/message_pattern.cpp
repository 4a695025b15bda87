#include "app/texts/message_pattern.h"

#include "base/errors.h"

#include <array>

namespace kelmora {

namespace {

using Node = MessagePattern::Node;

constexpr std::array<PluralForm, 5> pluralForms{PluralForm::zero, PluralForm::one, PluralForm::few, PluralForm::many,
                                                PluralForm::other};

std::optional<PluralForm> pluralFormNamed(QStringView name)
{
    for (const PluralForm form : pluralForms) {
        if (pluralFormName(form) == name)
            return form;
    }
    return std::nullopt;
}

bool isNameCharacter(QChar c)
{
    return (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z') || (c >= u'0' && c <= u'9') || c == u'_';
}

bool isSpace(QChar c)
{
    return c == u' ' || c == u'\t' || c == u'\n' || c == u'\r';
}

// Recursive descent over the source; every fault names its offset in UTF-16 units.
class Parser {
public:
    explicit Parser(QStringView source)
        : source_(source)
    {
    }

    std::vector<Node> parseMessage()
    {
        std::vector<Node> nodes = parseNodes();
        if (position_ < source_.size())
            fail(QStringLiteral("unmatched \"}\" at character %1").arg(position_));
        return nodes;
    }

private:
    [[noreturn]] void fail(const QString& reason) const { throw FormatError(reason); }

    bool atEnd() const { return position_ >= source_.size(); }
    QChar current() const { return source_[position_]; }

    void skipSpaces()
    {
        while (!atEnd() && isSpace(current()))
            ++position_;
    }

    // Literal text and arguments up to an unmatched "}" or the end.
    std::vector<Node> parseNodes()
    {
        std::vector<Node> nodes;
        QString literal;
        while (!atEnd() && current() != u'}') {
            if (current() == u'{') {
                if (!literal.isEmpty())
                    nodes.push_back(Node{Node::Kind::literal, std::exchange(literal, {}), {}});
                nodes.push_back(parseArgument());
            } else {
                literal += current();
                ++position_;
            }
        }
        if (!literal.isEmpty())
            nodes.push_back(Node{Node::Kind::literal, literal, {}});
        return nodes;
    }

    QString parseName(const QString& what)
    {
        skipSpaces();
        const qsizetype start = position_;
        while (!atEnd() && isNameCharacter(current()))
            ++position_;
        if (position_ == start) {
            fail(atEnd()
                     ? QStringLiteral("%1 expected at the end").arg(what)
                     : QStringLiteral("%1 expected at character %2, found \"%3\"").arg(what).arg(start).arg(current()));
        }
        return source_.sliced(start, position_ - start).toString();
    }

    void expect(QChar expected, qsizetype openedAt)
    {
        skipSpaces();
        if (atEnd())
            fail(QStringLiteral("unclosed \"{\" opened at character %1").arg(openedAt));
        if (current() != expected)
            fail(QStringLiteral("\"%1\" expected at character %2, found \"%3\"")
                     .arg(expected)
                     .arg(position_)
                     .arg(current()));
        ++position_;
    }

    Node parseArgument()
    {
        const qsizetype openedAt = position_++;
        Node node{Node::Kind::placeholder, parseName(QStringLiteral("argument name")), {}};
        skipSpaces();
        if (!atEnd() && current() == u'}') {
            ++position_;
            return node;
        }
        expect(u',', openedAt);
        skipSpaces();
        const qsizetype typeAt = position_;
        const QString type = parseName(QStringLiteral("argument type"));
        if (type == u"select")
            node.kind = Node::Kind::select;
        else if (type == u"plural")
            node.kind = Node::Kind::plural;
        else
            fail(QStringLiteral("unknown argument type \"%1\" at character %2 (types are select and plural)")
                     .arg(type)
                     .arg(typeAt));
        expect(u',', openedAt);
        parseBranches(node, openedAt);
        return node;
    }

    void parseBranches(Node& node, qsizetype openedAt)
    {
        const bool plural = node.kind == Node::Kind::plural;
        while (true) {
            skipSpaces();
            if (atEnd())
                fail(QStringLiteral("unclosed \"{\" opened at character %1").arg(openedAt));
            if (current() == u'}')
                break;
            const qsizetype keyAt = position_;
            const QString key = parseName(plural ? QStringLiteral("plural form") : QStringLiteral("select case"));
            if (plural && !pluralFormNamed(key)) {
                fail(QStringLiteral(
                         "unknown plural form \"%1\" at character %2 (forms are zero, one, few, many and other)")
                         .arg(key)
                         .arg(keyAt));
            }
            for (const Node::Branch& branch : node.branches) {
                if (branch.key == key)
                    fail(QStringLiteral("\"%1\" given twice at character %2").arg(key).arg(keyAt));
            }
            skipSpaces();
            const qsizetype bodyAt = position_;
            expect(u'{', openedAt);
            std::vector<Node> body = parseNodes();
            if (atEnd())
                fail(QStringLiteral("unclosed \"{\" opened at character %1").arg(bodyAt));
            ++position_;
            node.branches.push_back(Node::Branch{key, std::move(body)});
        }
        ++position_;
        if (node.branches.empty() || node.branches.back().key != u"other") {
            fail(QStringLiteral("the %1 opened at character %2 must end with an \"other\" %3")
                     .arg(plural ? QStringLiteral("plural") : QStringLiteral("select"))
                     .arg(openedAt)
                     .arg(plural ? QStringLiteral("form") : QStringLiteral("case")));
        }
    }

    QStringView source_;
    qsizetype position_ = 0;
};

const MessageArgument* argumentNamed(const QList<MessageArgument>& arguments, QStringView name)
{
    for (const MessageArgument& argument : arguments) {
        if (argument.name == name)
            return &argument;
    }
    return nullptr;
}

const Node::Branch* branchKeyed(const Node& node, QStringView key)
{
    for (const Node::Branch& branch : node.branches) {
        if (branch.key == key)
            return &branch;
    }
    return nullptr;
}

// The value's own case, else the case of its part after the last "." ("LearnerGoal.vent"), else other.
const Node::Branch& selectBranch(const Node& node, const MessageArgument* argument)
{
    if (argument) {
        if (const Node::Branch* exact = branchKeyed(node, argument->text))
            return *exact;
        const QStringView value = argument->text;
        if (const Node::Branch* member = branchKeyed(node, value.sliced(value.lastIndexOf(u'.') + 1)))
            return *member;
    }
    return node.branches.back();
}

std::optional<PluralForm> formForCategory(PluralCategory category)
{
    switch (category) {
    case PluralCategory::zero:
        return PluralForm::zero;
    case PluralCategory::one:
        return PluralForm::one;
    case PluralCategory::two:
    case PluralCategory::few:
        return PluralForm::few;
    case PluralCategory::many:
        return PluralForm::many;
    case PluralCategory::other:
        break;
    }
    return std::nullopt;
}

// Exact 0 and 1 first, where the message has those forms; then the locale's CLDR category.
const Node::Branch& pluralBranch(const Node& node, const MessageArgument* argument, const PluralRules& rules)
{
    if (!argument || !argument->count)
        return node.branches.back();
    const qint64 count = *argument->count;
    const auto branchFor = [&](PluralForm form) { return branchKeyed(node, pluralFormName(form)); };
    if (count == 0) {
        if (const Node::Branch* zero = branchFor(PluralForm::zero))
            return *zero;
    }
    if (count == 1) {
        if (const Node::Branch* one = branchFor(PluralForm::one))
            return *one;
    }
    if (const std::optional<PluralForm> form = formForCategory(rules.categoryOf(count))) {
        if (const Node::Branch* branch = branchFor(*form))
            return *branch;
    }
    return node.branches.back();
}

void formatNodes(const std::vector<Node>& nodes, const QList<MessageArgument>& arguments, const PluralRules& rules,
                 QString& out)
{
    for (const Node& node : nodes) {
        const MessageArgument* argument
            = node.kind == Node::Kind::literal ? nullptr : argumentNamed(arguments, node.text);
        switch (node.kind) {
        case Node::Kind::literal:
            out += node.text;
            break;
        case Node::Kind::placeholder:
            out += argument ? argument->text : u'{' + node.text + u'}';
            break;
        case Node::Kind::select:
            formatNodes(selectBranch(node, argument).body, arguments, rules, out);
            break;
        case Node::Kind::plural:
            formatNodes(pluralBranch(node, argument, rules).body, arguments, rules, out);
            break;
        }
    }
}

void collectUses(const std::vector<Node>& nodes, QList<MessagePattern::ArgumentUse>& uses)
{
    for (const Node& node : nodes) {
        if (node.kind == Node::Kind::literal)
            continue;
        MessagePattern::ArgumentUse use{node.text, MessagePattern::Use::placeholder, {}};
        if (node.kind != Node::Kind::placeholder) {
            use.use = node.kind == Node::Kind::select ? MessagePattern::Use::select : MessagePattern::Use::plural;
            for (const Node::Branch& branch : node.branches)
                use.cases.append(branch.key);
        }
        uses.append(use);
        for (const Node::Branch& branch : node.branches)
            collectUses(branch.body, uses);
    }
}

} // namespace

MessageArgument MessageArgument::string(QStringView name, const QString& value)
{
    return MessageArgument{name, value, std::nullopt};
}

MessageArgument MessageArgument::integer(QStringView name, qint64 value)
{
    return MessageArgument{name, QString::number(value), value};
}

MessageArgument MessageArgument::integer(QStringView name, qint64 value, const QString& shownAs)
{
    return MessageArgument{name, shownAs, value};
}

QString pluralFormName(PluralForm form)
{
    switch (form) {
    case PluralForm::zero:
        return QStringLiteral("zero");
    case PluralForm::one:
        return QStringLiteral("one");
    case PluralForm::few:
        return QStringLiteral("few");
    case PluralForm::many:
        return QStringLiteral("many");
    case PluralForm::other:
        break;
    }
    return QStringLiteral("other");
}

MessagePattern::MessagePattern(std::vector<Node> nodes)
    : nodes_(std::move(nodes))
{
}

MessagePattern MessagePattern::parse(QStringView source)
{
    return MessagePattern(Parser(source).parseMessage());
}

QString MessagePattern::format(std::initializer_list<MessageArgument> arguments, const PluralRules& rules) const
{
    return format(QList<MessageArgument>(arguments), rules);
}

QString MessagePattern::format(const QList<MessageArgument>& arguments, const PluralRules& rules) const
{
    QString out;
    formatNodes(nodes_, arguments, rules, out);
    return out;
}

QList<MessagePattern::ArgumentUse> MessagePattern::argumentUses() const
{
    QList<ArgumentUse> uses;
    collectUses(nodes_, uses);
    return uses;
}

} // namespace kelmora
