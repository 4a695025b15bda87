/*
 * Translates an ECMAScript pattern into a PCRE one in a single left-to-right pass and compiles it
 * as a QRegularExpression. Characters and classes become sets of code-point ranges, closed over
 * case where needed and written out in hexadecimal, while groups and quantifiers are checked and
 * copied. With both Unicode and IgnoreCase set, folding is left to PCRE instead. Syntax errors
 * leave as ArgumentError, from the translator or from the final compile. Subjects must go through
 * ecmaSubject before matching; ecmaReplace does this itself and relies on the offsets staying
 * equal.
 */
#include "base/ecma_regex.h"

#include "base/errors.h"

#include <algorithm>
#include <optional>
#include <vector>

namespace kelmora {

namespace {

// Every set is written out as explicit code-point ranges, so PCRE's own meaning of \s, \w, [:…:]
// or case folding never takes part. Subjects hold no surrogate code points (ecmaSubject).
struct Range {
    char32_t first;
    char32_t last;
};
using RangeSet = std::vector<Range>;

constexpr char32_t maxCodePoint = 0x10FFFF;
constexpr char32_t firstSurrogate = 0xD800;
constexpr char32_t lastSurrogate = 0xDFFF;

const RangeSet& whiteSpaceSet()
{
    static const RangeSet set{{0x09, 0x0D},     {0x20, 0x20},     {0xA0, 0xA0},     {0x1680, 0x1680}, {0x2000, 0x200A},
                              {0x2028, 0x2029}, {0x202F, 0x202F}, {0x205F, 0x205F}, {0x3000, 0x3000}, {0xFEFF, 0xFEFF}};
    return set;
}

const RangeSet& digitSet()
{
    static const RangeSet set{{u'0', u'9'}};
    return set;
}

const RangeSet& wordSet()
{
    static const RangeSet set{{u'0', u'9'}, {u'A', u'Z'}, {u'_', u'_'}, {u'a', u'z'}};
    return set;
}

const RangeSet& lineTerminatorSet()
{
    static const RangeSet set{{0x0A, 0x0A}, {0x0D, 0x0D}, {0x2028, 0x2029}};
    return set;
}

// Sorts the ranges and merges those that overlap or touch, the form contains() and complement()
// rely on. For example a-c and d-f become a-f, because d is not beyond c + 1; the max keeps a-z
// whole when c-d follows it.
RangeSet normalized(RangeSet set)
{
    std::sort(set.begin(), set.end(), [](Range a, Range b) { return a.first < b.first; });
    RangeSet merged;
    for (const Range range : set) {
        if (!merged.empty() && range.first <= merged.back().last + 1)
            merged.back().last = std::max(merged.back().last, range.last);
        else
            merged.push_back(range);
    }
    return merged;
}

// All code points outside `set`, surrogates left out.
RangeSet complement(const RangeSet& set)
{
    RangeSet result;
    // The lowest code point not yet dealt with. For 0-9 the result is 0x0-0x2F, 0x3A-0xD7FF and
    // 0xE000-0x10FFFF.
    char32_t next = 0;
    // A gap that spans the surrogate block is split in two, and one that lies inside it adds
    // nothing.
    auto addWithoutSurrogates = [&](char32_t first, char32_t last) {
        if (first < firstSurrogate)
            result.push_back({first, std::min<char32_t>(last, firstSurrogate - 1)});
        if (last > lastSurrogate)
            result.push_back({std::max<char32_t>(first, lastSurrogate + 1), last});
    };
    for (const Range range : normalized(set)) {
        if (range.first > next)
            addWithoutSurrogates(next, range.first - 1);
        next = range.last + 1;
    }
    // A set that reaches 0x10FFFF leaves next at 0x110000, and then there is no tail to add.
    if (next <= maxCodePoint)
        addWithoutSurrogates(next, maxCodePoint);
    return result;
}

// Finds the first range that starts after the point; the range before it is then the one
// candidate. This holds only for sorted, disjoint ranges, so pass a normalized set.
bool contains(const RangeSet& normalizedSet, char32_t point)
{
    const auto after = std::upper_bound(normalizedSet.begin(), normalizedSet.end(), point,
                                        [](char32_t p, Range r) { return p < r.first; });
    return after != normalizedSet.begin() && point <= std::prev(after)->last;
}

// ECMAScript's Canonicalize without the u flag: the full upper-case mapping when it is one unit,
// but never from a non-ASCII unit to an ASCII one.
char16_t canonicalize(char16_t unit)
{
    // Surrogate halves map to themselves and so never join a case group.
    if (unit >= firstSurrogate && unit <= lastSurrogate)
        return unit;
    // Only lower-case and title-case letters have upper-case forms of several units (ß, ŉ, ᾳ …).
    const QChar::Category category = QChar::category(char32_t(unit));
    char16_t canonical = char16_t(QChar::toUpper(char32_t(unit)));
    if (category == QChar::Letter_Lowercase || category == QChar::Letter_Titlecase) {
        const QString upper = QString(QChar(unit)).toUpper();
        // ß becomes SS, two units, so it stands for itself.
        if (upper.size() != 1)
            return unit;
        canonical = upper.front().unicode();
    }
    // For example ı (U+0131) has I (0x49) as its upper case and is kept as it is, while a (0x61)
    // does become A.
    return unit >= 128 && canonical < 128 ? unit : canonical;
}

// The units that match one another case-insensitively, groups of two or more.
const std::vector<std::vector<char16_t>>& caseGroups()
{
    // Computed once, on first use, over all 65536 units, then shared by later patterns.
    static const std::vector<std::vector<char16_t>> groups = [] {
        std::vector<std::pair<char16_t, char16_t>> byCanonical; // (canonical, unit)
        byCanonical.reserve(0x10000);
        for (char32_t unit = 0; unit <= 0xFFFF; ++unit)
            byCanonical.emplace_back(canonicalize(char16_t(unit)), char16_t(unit));
        // Sorting puts units with the same canonical form side by side: (A, A) and (A, a) become
        // the group A, a.
        std::sort(byCanonical.begin(), byCanonical.end());
        std::vector<std::vector<char16_t>> result;
        for (std::size_t first = 0; first < byCanonical.size();) {
            std::size_t last = first + 1;
            while (last < byCanonical.size() && byCanonical[last].first == byCanonical[first].first)
                ++last;
            // A unit that is alone in its group would add nothing to a closure.
            if (last - first > 1) {
                std::vector<char16_t>& group = result.emplace_back();
                for (std::size_t i = first; i < last; ++i)
                    group.push_back(byCanonical[i].second);
            }
            first = last;
        }
        return result;
    }();
    return groups;
}

// Adds the whole case group of every unit in the set: a-c becomes A-C and a-c. One pass over the
// groups is enough because each unit has one canonical form, hence at most one group. Code points
// above 0xFFFF are in no group and stay as given.
RangeSet caseClosure(const RangeSet& set)
{
    const RangeSet base = normalized(set);
    RangeSet closed = base;
    for (const auto& group : caseGroups()) {
        const bool touched
            = std::any_of(group.begin(), group.end(), [&](char16_t unit) { return contains(base, unit); });
        if (touched) {
            for (const char16_t unit : group)
                closed.push_back({unit, unit});
        }
    }
    return normalized(std::move(closed));
}

QString hexEscape(char32_t point)
{
    return QStringLiteral("\\x{%1}").arg(uint(point), 0, 16);
}

QString literalText(char32_t point)
{
    // Everything else is written in hexadecimal so that PCRE cannot read it as syntax: a dot
    // becomes \x{2e}.
    const bool plain = (point >= u'a' && point <= u'z') || (point >= u'A' && point <= u'Z')
        || (point >= u'0' && point <= u'9') || point == u'_';
    return plain ? QString(QChar(char16_t(point))) : hexEscape(point);
}

QString rangesText(const RangeSet& set)
{
    QString text;
    for (const Range range : set) {
        text += hexEscape(range.first);
        if (range.last != range.first)
            text += u'-' + hexEscape(range.last);
    }
    return text;
}

// What an escape or a class member stands for: one character, a set, or (Unicode mode) a
// property class kept as PCRE writes it.
struct Item {
    // Optional, because \0 makes the character zero a valid value.
    std::optional<char32_t> character;
    RangeSet set;
    QString verbatim;
};

// Walks the pattern with a cursor, pos_, and appends the translation to out_. Each piece also sets
// atom_, which decides whether a quantifier may follow. One object serves one pattern, whose text
// must outlive it because only a view is kept.
class Translator {
public:
    Translator(QStringView pattern, EcmaRegexOptions options)
        : pattern_(pattern)
        , unicode_(options.testFlag(EcmaRegexOption::Unicode))
        , ignoreCase_(options.testFlag(EcmaRegexOption::IgnoreCase))
    {
    }

    QString translate()
    {
        while (!atEnd()) {
            switch (peek()) {
            case u'\\':
                escapeOutsideClass();
                break;
            case u'[':
                out_ += characterClass();
                atom_ = true;
                break;
            case u'(':
                openGroup();
                break;
            case u')':
                take();
                out_ += u')';
                // A closed group can be repeated. Balance is not counted here: an unmatched
                // parenthesis is passed on, and PCRE's compile error becomes the ArgumentError in
                // ecmaRegex.
                atom_ = true;
                break;
            case u'|':
                take();
                out_ += u'|';
                atom_ = false;
                break;
            case u'^':
                take();
                out_ += QStringLiteral("\\A");
                atom_ = false;
                break;
            case u'$':
                take();
                // PCRE's own $ would also match before a final newline; \z matches at the very end
                // alone.
                out_ += QStringLiteral("\\z");
                atom_ = false;
                break;
            case u'.':
                take();
                // PCRE's dot follows PCRE's newline convention, so the four ECMAScript terminators
                // are excluded by an explicit set.
                out_ += setText(complement(lineTerminatorSet()));
                atom_ = true;
                break;
            case u'*':
            case u'+':
            case u'?':
                quantifier(1);
                break;
            case u'{':
                // The length is 0 for a brace that starts no quantifier, as in a{x, which is then
                // handled as a character.
                if (const qsizetype length = braceQuantifierLength())
                    quantifier(length);
                else
                    literalSyntaxCharacter();
                break;
            case u'}':
            case u']':
                literalSyntaxCharacter();
                break;
            default:
                emitCharacter(takeCodePoint());
                atom_ = true;
                break;
            }
        }
        return out_;
    }

    // PCRE would fold cases by its own rules only in Unicode mode, where ECMAScript folds too.
    bool needsPcreCaseFolding() const { return unicode_ && ignoreCase_; }

private:
    // The offset is where the cursor stands, in UTF-16 units, which can be past the faulty piece:
    // the pattern \q is reported at offset 2.
    [[noreturn]] void fail(const QString& what) const
    {
        throw ArgumentError(QStringLiteral("pattern"), QStringLiteral("%1 at offset %2").arg(what).arg(pos_),
                            pattern_.toString());
    }

    bool atEnd() const { return pos_ >= pattern_.size(); }
    // Gives 0 past the end, so lookahead needs no bounds check. A NUL in the pattern looks the
    // same, which is why loops test atEnd() instead.
    char16_t peek(qsizetype ahead = 0) const
    {
        return pos_ + ahead < pattern_.size() ? pattern_[pos_ + ahead].unicode() : char16_t(0);
    }
    // Does no bounds check: callers must know that a unit is left.
    char16_t take() { return pattern_[pos_++].unicode(); }

    char32_t takeCodePoint()
    {
        const char16_t unit = take();
        // A pair is taken as one code point, so a quantifier after it repeats the whole character
        // and not its second half.
        if (QChar::isHighSurrogate(unit) && QChar::isLowSurrogate(peek()))
            return QChar::surrogateToUcs4(unit, take());
        if (QChar::isSurrogate(unit))
            fail(QStringLiteral("lone surrogate"));
        return unit;
    }

    // Copies the quantifier and an optional lazy mark, then clears atom_ so that a second
    // quantifier fails. This matters for a++, which PCRE would accept as a possessive quantifier.
    void quantifier(qsizetype length)
    {
        if (!atom_)
            fail(QStringLiteral("nothing to repeat"));
        out_ += pattern_.mid(pos_, length);
        pos_ += length;
        if (peek() == u'?') {
            take();
            out_ += u'?';
        }
        atom_ = false;
    }

    // Length of {n}, {n,} or {n,m} at the current position, 0 when the brace is no quantifier.
    qsizetype braceQuantifierLength() const
    {
        qsizetype at = pos_ + 1;
        auto digits = [&] {
            const qsizetype start = at;
            // isDigit() also accepts digits of other scripts, hence the ASCII test.
            while (at < pattern_.size() && pattern_[at].isDigit() && pattern_[at].unicode() < 128)
                ++at;
            return at > start;
        };
        // {,5} has no lower bound and counts as no quantifier.
        if (!digits())
            return 0;
        if (at < pattern_.size() && pattern_[at] == u',') {
            ++at;
            // The result is ignored because the upper bound may be missing, as in {2,}.
            digits();
        }
        // For {2,5} the cursor offset of the closing brace is 4, which gives a length of 5.
        return at < pattern_.size() && pattern_[at] == u'}' ? at + 1 - pos_ : 0;
    }

    // A brace or bracket that opens or closes nothing: a character without the u flag.
    void literalSyntaxCharacter()
    {
        if (unicode_)
            fail(QStringLiteral("lone '%1'").arg(QChar(peek())));
        emitCharacter(take());
        atom_ = true;
    }

    void openGroup()
    {
        take();
        // Nothing can be repeated right after an opening, so (* fails here and does not reach
        // PCRE, where it would begin a verb.
        atom_ = false;
        if (peek() != u'?') {
            out_ += u'(';
            return;
        }
        const QStringView rest = pattern_.mid(pos_);
        // Lookbehinds have to be tried before the named group below, since they share its start,
        // ?<.
        for (const QStringView prefix : {u"?:", u"?=", u"?!", u"?<=", u"?<!"}) {
            if (rest.startsWith(prefix)) {
                out_ += u'(' + prefix.toString();
                pos_ += prefix.size();
                return;
            }
        }
        // Inline flags such as (?i) and atomic groups end here.
        if (!rest.startsWith(u"?<"))
            fail(QStringLiteral("unsupported group"));
        // Starts behind ?< and stops at the first unit that cannot be in a name. For ?<year> it
        // stops at 6, and 7 units are copied.
        qsizetype end = 2;
        while (end < rest.size() && (rest[end].isLetterOrNumber() || rest[end] == u'_') && rest[end].unicode() < 128)
            ++end;
        if (end == 2 || end >= rest.size() || rest[end] != u'>' || rest[2].isDigit())
            fail(QStringLiteral("bad group name"));
        out_ += u'(' + rest.left(end + 1).toString();
        pos_ += end + 1;
    }

    void escapeOutsideClass()
    {
        take();
        if (atEnd())
            fail(QStringLiteral("trailing backslash"));
        if (peek() == u'b' || peek() == u'B') {
            // PCRE's \b without Unicode properties looks at ASCII word characters only.
            out_ += u'\\';
            out_ += QChar(take());
            // An assertion is no atom, so \b+ is refused.
            atom_ = false;
            return;
        }
        const Item item = escapeItem(false);
        if (item.character)
            emitCharacter(*item.character);
        else if (!item.verbatim.isEmpty())
            out_ += item.verbatim;
        else
            out_ += setText(item.set);
        atom_ = true;
    }

    // The escape after a backslash, inside or outside a class.
    Item escapeItem(bool inClass)
    {
        const char16_t letter = take();
        switch (letter) {
        case u'd':
            return {std::nullopt, digitSet(), {}};
        case u'D':
            return {std::nullopt, complement(digitSet()), {}};
        case u'w':
            return {std::nullopt, wordSet(), {}};
        case u'W':
            // Under PCRE's case folding an explicit complement would let k match through U+212A.
            if (needsPcreCaseFolding())
                return {std::nullopt, {}, QStringLiteral("\\W")};
            return {std::nullopt, complement(wordSet()), {}};
        case u's':
            return {std::nullopt, whiteSpaceSet(), {}};
        case u'S':
            return {std::nullopt, complement(whiteSpaceSet()), {}};
        case u't':
            return {U'\t', {}, {}};
        case u'n':
            return {U'\n', {}, {}};
        case u'v':
            return {U'\v', {}, {}};
        case u'f':
            return {U'\f', {}, {}};
        case u'r':
            return {U'\r', {}, {}};
        case u'0':
            // \0 is NUL only when no digit follows; \01 is refused.
            if (peek() >= u'0' && peek() <= u'9')
                fail(QStringLiteral("octal escape"));
            return {U'\0', {}, {}};
        case u'c': {
            const char16_t control = peek();
            if (!((control >= u'a' && control <= u'z') || (control >= u'A' && control <= u'Z')))
                fail(QStringLiteral("bad control escape"));
            take();
            // Both letter cases give the same control character: J is 74 and j is 106, and each
            // leaves 10, a line feed.
            return {char32_t(control % 32), {}, {}};
        }
        case u'x':
            return {hexCharacter(2), {}, {}};
        case u'u':
            return {unicodeEscape(), {}, {}};
        case u'p':
        case u'P':
            return {std::nullopt, {}, propertyClass(letter)};
        default:
            break;
        }
        // Inside a class \b is a backspace; outside, escapeOutsideClass has already taken it as a
        // word boundary.
        if (inClass && letter == u'b')
            return {U'\b', {}, {}};
        if (inClass && letter == u'-')
            return {U'-', {}, {}};
        if (QStringView(u"^$\\.*+?()[]{}|/").contains(QChar(letter)))
            return {letter, {}, {}};
        if (letter >= u'1' && letter <= u'9')
            fail(QStringLiteral("backreferences are not supported"));
        // Without the u flag an escaped symbol such as \# stands for itself. Letters and digits
        // are refused, so an unknown escape is an error and not a silent literal.
        const bool identityEscape = !unicode_ && !QChar(letter).isLetterOrNumber() && !QChar::isSurrogate(letter);
        if (!identityEscape)
            fail(QStringLiteral("unknown escape \\%1").arg(QChar(letter)));
        return {letter, {}, {}};
    }

    static bool isHexDigits(QStringView digits)
    {
        // False for an empty view, which is how a missing closing brace shows up in unicodeEscape.
        return !digits.isEmpty() && std::all_of(digits.begin(), digits.end(), [](QChar c) {
            return (c >= u'0' && c <= u'9') || (c >= u'a' && c <= u'f') || (c >= u'A' && c <= u'F');
        });
    }

    char32_t hexCharacter(qsizetype digits)
    {
        const QStringView text = pattern_.mid(pos_, digits);
        // mid() returns fewer units near the end of the pattern, so \x4 at the end fails on its
        // size.
        if (text.size() != digits || !isHexDigits(text))
            fail(QStringLiteral("bad hexadecimal escape"));
        pos_ += digits;
        return text.toUInt(nullptr, 16);
    }

    char32_t unicodeEscape()
    {
        if (unicode_ && peek() == u'{') {
            const qsizetype close = pattern_.indexOf(u'}', pos_);
            const QStringView digits = close < 0 ? QStringView() : pattern_.mid(pos_ + 1, close - pos_ - 1);
            // Malformed digits are turned into a value just above the limit, so that the one test
            // below refuses them too. Six digits at most are taken, leading zeros included.
            const uint value
                = isHexDigits(digits) && digits.size() <= 6 ? digits.toUInt(nullptr, 16) : maxCodePoint + 1;
            if (value > maxCodePoint || (value >= firstSurrogate && value <= lastSurrogate))
                fail(QStringLiteral("bad code point escape"));
            pos_ = close + 1;
            return value;
        }
        const char32_t unit = hexCharacter(4);
        if (QChar::isHighSurrogate(unit) && pattern_.mid(pos_, 2) == u"\\u") {
            const qsizetype save = pos_;
            pos_ += 2;
            const char32_t low = hexCharacter(4);
            if (QChar::isLowSurrogate(low))
                return QChar::surrogateToUcs4(char16_t(unit), char16_t(low));
            // Puts the cursor back behind the first escape, so that the error below reports that
            // offset.
            pos_ = save;
        }
        if (QChar::isSurrogate(unit))
            fail(QStringLiteral("lone surrogate escape"));
        return unit;
    }

    QString propertyClass(char16_t letter)
    {
        if (!unicode_)
            fail(QStringLiteral("\\%1 needs the Unicode option").arg(QChar(letter)));
        const qsizetype close = pattern_.indexOf(u'}', pos_);
        const QStringView name = close < 0 ? QStringView() : pattern_.mid(pos_ + 1, close - pos_ - 1);
        // The name was cut out as if a brace stood at the cursor; peek() confirms that it does.
        // Names with other characters, such as Script=Greek, are refused, and a name PCRE does not
        // know fails when ecmaRegex compiles the result.
        const bool plainName = !name.isEmpty() && peek() == u'{' && std::all_of(name.begin(), name.end(), [](QChar c) {
            return c.unicode() < 128 && (c.isLetterOrNumber() || c == u'_');
        });
        if (!plainName)
            fail(QStringLiteral("bad property class"));
        pos_ = close + 1;
        return u'\\' + QString(QChar(letter)) + u'{' + name.toString() + u'}';
    }

    // A class member: its character when it is one.
    Item classMember()
    {
        if (peek() != u'\\')
            return {takeCodePoint(), {}, {}};
        take();
        if (atEnd())
            fail(QStringLiteral("trailing backslash"));
        return escapeItem(true);
    }

    // Gathers the members into one set, plus the property classes as text, and applies the
    // negation at the end, once the whole class is known.
    QString characterClass()
    {
        take();
        const bool negated = peek() == u'^';
        if (negated)
            take();
        RangeSet set;
        QString verbatim;
        auto add = [&](const Item& item) {
            if (item.character)
                set.push_back({*item.character, *item.character});
            set.insert(set.end(), item.set.begin(), item.set.end());
            verbatim += item.verbatim;
        };
        for (;;) {
            if (atEnd())
                fail(QStringLiteral("unterminated character class"));
            // A bracket directly after the opening closes the class, where PCRE would read it as a
            // member. The class [] thus reaches setText with an empty set.
            if (peek() == u']') {
                take();
                break;
            }
            const Item first = classMember();
            // The dash is a range sign only between two members; in [a-] it is read as a character
            // on the next turn.
            if (peek() != u'-' || peek(1) == u']' || pos_ + 1 >= pattern_.size()) {
                add(first);
                continue;
            }
            take();
            const Item last = classMember();
            if (first.character && last.character) {
                if (*first.character > *last.character)
                    fail(QStringLiteral("range out of order"));
                set.push_back({*first.character, *last.character});
                continue;
            }
            // Without the u flag [\d-x] holds the digits, the dash and x.
            if (unicode_)
                fail(QStringLiteral("class escape in a range"));
            // Without the u flag a dash next to a class escape is a character.
            add(first);
            add({U'-', {}, {}});
            add(last);
        }
        // Here PCRE must do the negating itself, after folding. An explicit complement of k would
        // contain K, which PCRE's folding would then match with k.
        if (!verbatim.isEmpty() || (negated && needsPcreCaseFolding()))
            return QStringLiteral("[") + (negated ? QStringLiteral("^") : QString()) + rangesText(normalized(set))
                + verbatim + u']';
        // The set is folded before it is negated: for [^a] with IgnoreCase both a and A are left
        // out. setText folds once more, which changes nothing, as the complement of whole case
        // groups is made of whole groups.
        return setText(negated ? complement(foldedForCase(set)) : set);
    }

    RangeSet foldedForCase(const RangeSet& set) const
    {
        return ignoreCase_ && !unicode_ ? caseClosure(set) : normalized(set);
    }

    QString setText(const RangeSet& set) const
    {
        const RangeSet members = foldedForCase(set);
        // PCRE has no empty class, so the negation of every code point is written, which matches
        // nothing.
        if (members.empty())
            return QStringLiteral("[^\\x{0}-\\x{10ffff}]");
        // The letter a is written bare; with IgnoreCase and no Unicode its set has two ranges and
        // becomes [\x{41}\x{61}].
        if (members.size() == 1 && members.front().first == members.front().last)
            return literalText(members.front().first);
        return u'[' + rangesText(members) + u']';
    }

    // Goes through setText so that single characters get the same case handling as classes.
    void emitCharacter(char32_t point) { out_ += setText({{point, point}}); }

    QStringView pattern_;
    bool unicode_;
    bool ignoreCase_;
    qsizetype pos_ = 0;
    // True when the last piece written can take a quantifier; false at the start, so a leading *
    // fails.
    bool atom_ = false;
    QString out_;
};

} // namespace

QRegularExpression ecmaRegex(QStringView pattern, EcmaRegexOptions options)
{
    Translator translator(pattern, options);
    const QString translated = translator.translate();
    QRegularExpression::PatternOptions pcreOptions = QRegularExpression::NoPatternOption;
    if (translator.needsPcreCaseFolding())
        pcreOptions |= QRegularExpression::CaseInsensitiveOption;
    QRegularExpression expression(translated, pcreOptions);
    // Catches what the translator copies unchecked, such as unbalanced parentheses, {3,1} or an
    // unknown property name.
    if (!expression.isValid())
        throw ArgumentError(QStringLiteral("pattern"), expression.errorString(), pattern.toString());
    return expression;
}

QString ecmaSubject(const QString& text)
{
    // Judges a unit by its neighbour: a high half needs a low one after it, a low half a high one
    // before it. In high, high, low only the first is lone.
    auto lone = [&](qsizetype i) {
        const char16_t unit = text[i].unicode();
        if (QChar::isHighSurrogate(unit))
            return i + 1 >= text.size() || !QChar::isLowSurrogate(text[i + 1].unicode());
        if (QChar::isLowSurrogate(unit))
            return i == 0 || !QChar::isHighSurrogate(text[i - 1].unicode());
        return false;
    };
    qsizetype i = 0;
    while (i < text.size() && !lone(i))
        ++i;
    if (i == text.size())
        return text;
    QString sound = text;
    for (; i < text.size(); ++i) {
        // One unit replaces one unit, which keeps all offsets. lone() reads text and not the
        // changed copy, so earlier replacements do not affect later tests.
        if (lone(i))
            sound[i] = QChar(QChar::ReplacementCharacter);
    }
    return sound;
}

QString ecmaReplace(const QRegularExpression& expression, const QString& text, QStringView replacement)
{
    auto matches = expression.globalMatch(ecmaSubject(text));
    if (!matches.hasNext())
        return text;
    QString result;
    // End of the last match in text. Replacing \d+ by # in a1b22 copies a, adds #, moves to 2,
    // copies b, adds # and moves to 5, giving a#b#.
    qsizetype copied = 0;
    while (matches.hasNext()) {
        const auto match = matches.next();
        // Offsets found in the subject are used on text itself, so lone surrogates between matches
        // survive. An empty match copies up to its position and inserts the replacement there.
        result += QStringView(text).mid(copied, match.capturedStart() - copied);
        result += replacement;
        copied = match.capturedEnd();
    }
    result += QStringView(text).mid(copied);
    return result;
}

} // namespace kelmora
