/*
 * Checks that patterns with ECMAScript's meaning find the expected matches when run through
 * QRegularExpression, whose own rules differ for white space, classes, anchors and letter case. A
 * pattern goes through ecmaRegex and the text through ecmaSubject before the two meet, and the
 * table test compares the spans that come out. Further tests list patterns that must be refused
 * with an ArgumentError, and check what ecmaSubject does with unpaired surrogates and what
 * ecmaReplace leaves untouched.
 */
#include "base/ecma_regex.h"
#include "base/errors.h"
#include "tests/support/qt_printers.h"

#include <gtest/gtest.h>

#include <utility>
#include <vector>

namespace kelmora::test {
namespace {

using Spans = std::vector<std::pair<qsizetype, qsizetype>>;

// The offsets come from the prepared subject, yet hold for text as well, because ecmaSubject keeps
// the length.
Spans spansOf(const QRegularExpression& expression, const QString& text)
{
    Spans spans;
    auto matches = expression.globalMatch(ecmaSubject(text));
    while (matches.hasNext()) {
        const auto match = matches.next();
        spans.emplace_back(match.capturedStart(), match.capturedLength());
    }
    return spans;
}

// The anchors force the pattern to take the whole character, and the group keeps an alternation in
// the pattern from slipping past them. A point above U+FFFF fills two UTF-16 units but still has
// to match as one character.
bool matchesWhole(QStringView pattern, char32_t point, EcmaRegexOptions options = {})
{
    const QString subject = QStringView(QChar::fromUcs4(point)).toString(); // fromUcs4(char32_t*) drops U+FEFF
    return ecmaRegex(QStringLiteral("^(?:") + pattern.toString() + QStringLiteral(")$"), options)
        .match(ecmaSubject(subject))
        .hasMatch();
}

// ECMAScript's \s: WhiteSpace and LineTerminator.
const std::vector<char32_t> ecmaWhiteSpace{0x09,   0x0A,   0x0B,   0x0C,   0x0D,   0x20,   0xA0,   0x1680, 0x2000,
                                           0x2005, 0x200A, 0x2028, 0x2029, 0x202F, 0x205F, 0x3000, 0xFEFF};
// Unicode white space or format characters that ECMAScript's \s leaves out.
const std::vector<char32_t> notEcmaWhiteSpace{0x85, 0x180E, 0x200B, 0x2060, U'a', U'_', 0x1F600};

TEST(EcmaRegexWhiteSpaceTest, BackslashSIsTheEcmaSetInAndOutsideClasses)
{
    for (const char32_t point : ecmaWhiteSpace) {
        SCOPED_TRACE(::testing::Message() << std::hex << uint(point));
        EXPECT_TRUE(matchesWhole(u"\\s", point));
        EXPECT_TRUE(matchesWhole(u"[\\s]", point));
        // Here the set stands beside another member and in Unicode mode, where it has to mean the
        // same.
        EXPECT_TRUE(matchesWhole(u"[x\\s]", point, EcmaRegexOption::Unicode));
        EXPECT_FALSE(matchesWhole(u"\\S", point));
        EXPECT_FALSE(matchesWhole(u"[\\S]", point));
        // Negating the class around the set and negating the set inside a class must both turn the
        // whole list over, so [^\s] refuses what [^\S] accepts.
        EXPECT_FALSE(matchesWhole(u"[^\\s]", point));
        EXPECT_TRUE(matchesWhole(u"[^\\S]", point));
    }
    for (const char32_t point : notEcmaWhiteSpace) {
        SCOPED_TRACE(::testing::Message() << std::hex << uint(point));
        EXPECT_FALSE(matchesWhole(u"\\s", point));
        EXPECT_FALSE(matchesWhole(u"[\\s]", point));
        EXPECT_TRUE(matchesWhole(u"\\S", point));
        EXPECT_TRUE(matchesWhole(u"[\\S]", point));
        EXPECT_TRUE(matchesWhole(u"[^\\s]", point));
    }
}

// Spans are pairs of start and length in UTF-16 units, so a character above U+FFFF counts as 2. An
// empty list means that nothing may match.
struct MatchCase {
    const char16_t* pattern;
    EcmaRegexOptions options;
    const char16_t* subject;
    Spans spans;
};

class EcmaRegexMatchTest : public ::testing::TestWithParam<MatchCase> { };

// In the first case é at 3 and ï at 9 are no word characters, so \w+ breaks into the units 0 to 2,
// 4 to 5, 7 to 8 and 10 to 11.
TEST_P(EcmaRegexMatchTest, FindsTheEcmaMatches)
{
    const MatchCase& c = GetParam();
    EXPECT_EQ(spansOf(ecmaRegex(QStringView(c.pattern), c.options), QString::fromUtf16(c.subject)), c.spans);
}

constexpr EcmaRegexOptions plain = EcmaRegexOption::NoOption;
constexpr EcmaRegexOptions unicode = EcmaRegexOption::Unicode;
constexpr EcmaRegexOptions ignoreCase = EcmaRegexOption::IgnoreCase;
const EcmaRegexOptions unicodeIgnoreCase = EcmaRegexOption::Unicode | EcmaRegexOption::IgnoreCase;

// Some spans need counting. In the dot case U+0085 ends no line, so the last match runs from e at
// 8 over f to the pair at 11 and 12, giving {8, 5}. In the look-behind case the match is the
// closing quote at 3 and the two spaces at 4 and 5; the full stop before and the Y after are only
// looked at. In [[:alpha:]] the class closes at the first ], so the pattern means one of its
// members followed by a literal ], which a] and :] both satisfy.
INSTANTIATE_TEST_SUITE_P(
    Cases, EcmaRegexMatchTest,
    ::testing::Values(
        // \w, \d and \b are ASCII.
        MatchCase{u"\\w+", plain, u"café_1 naïve", {{0, 3}, {4, 2}, {7, 2}, {10, 2}}},
        MatchCase{u"\\d+", plain, u"12\u0661\uFF13", {{0, 2}}}, MatchCase{u"\\bé", plain, u" é", {}},
        MatchCase{u"\\bcaf\\w*", plain, u"xcaf café", {{5, 3}}}, MatchCase{u"[\\w-]+", plain, u"a-b é", {{0, 3}}},
        // . stops at the four line terminators only; a surrogate pair is one character.
        MatchCase{u".+", plain, u"a\nb\rc\u2028d\u2029e\u0085f\U0001F600", {{0, 1}, {2, 1}, {4, 1}, {6, 1}, {8, 5}}},
        // ^ and $ anchor at the ends of the text, also before a final line feed.
        MatchCase{u"a$", plain, u"a\n", {}}, MatchCase{u"^a", plain, u"b\na", {}},
        MatchCase{u"a$", plain, u"ba", {{1, 1}}},
        // Unicode mode: property classes.
        MatchCase{u"\\p{L}+", unicode, u"Zoë 42 日本", {{0, 3}, {7, 2}}},
        MatchCase{u"[\\p{L}\\p{N}']+", unicode, u"it's ४२!", {{0, 4}, {5, 2}}},
        MatchCase{u"^[^\\p{L}\\p{N}_]+|[^\\p{L}\\p{N}_]+$", unicode, u"«Hi_»…", {{0, 1}, {4, 2}}},
        MatchCase{u"\\p{Lu}\\.", unicode, u"É. e.", {{0, 2}}},
        // Escapes.
        MatchCase{u"[.!?\\u2026]", plain, u"a…b", {{1, 1}}},
        MatchCase{u"\\x41\\u{1F600}", unicode, u"A\U0001F600", {{0, 3}}},
        MatchCase{u"\\uD83D\\uDE00", plain, u"\U0001F600", {{0, 2}}}, MatchCase{u"\\/\\-", plain, u"/-", {{0, 2}}},
        // Look-behind and look-ahead, capture groups.
        MatchCase{u"(?<=[.!?…])([\"”’)\\]]*)(\\s+)(?=[\"“‘(\\[]?[A-Z0-9])", plain, u"Hi.” \u00A0Yo. no", {{3, 3}}},
        // Class syntax with ECMAScript's meaning: [ is a member, ] first closes an empty class.
        MatchCase{u"[[:alpha:]]", plain, u"a]:]", {{0, 2}, {2, 2}}},
        MatchCase{u"(?<word>[a-z]+)-(?:x|y)", plain, u"ab-y", {{0, 4}}}, MatchCase{u"a[]", plain, u"a", {}},
        MatchCase{u"[^]", plain, u"\n", {{0, 1}}}, MatchCase{u"[\\d-z]+", plain, u"1-z", {{0, 3}}},
        MatchCase{u"[\\b]", plain, u"\b", {{0, 1}}},
        // Braces that quantify nothing are characters outside Unicode mode.
        MatchCase{u"a{", plain, u"a{", {{0, 2}}}, MatchCase{u"x{2}", plain, u"xxx", {{0, 2}}},
        MatchCase{u"x{1,}?", plain, u"xx", {{0, 1}, {1, 1}}},
        // Case-insensitive without Unicode: single-unit upper case, never from non-ASCII to ASCII.
        MatchCase{u"st", ignoreCase, u"ST sT \u017Ft", {{0, 2}, {3, 2}}},
        MatchCase{u"k", ignoreCase, u"K\u212Ak", {{0, 1}, {2, 1}}}, MatchCase{u"é", ignoreCase, u"É", {{0, 1}}},
        MatchCase{u"ß", ignoreCase, u"ẞ", {}}, MatchCase{u"[a-c]+", ignoreCase, u"ABC", {{0, 3}}},
        MatchCase{u"no\\.$", ignoreCase, u"No.", {{0, 3}}}, MatchCase{u"[^a]", ignoreCase, u"Aa", {}},
        MatchCase{u"(?:^|[\\s(\"\\[])(?:mr|st|e\\.g)\\.$", ignoreCase, u"see E.G.", {{3, 5}}},
        // Case-insensitive in Unicode mode.
        MatchCase{u"[^a]", unicodeIgnoreCase, u"Aa", {}}, MatchCase{u"\\W", unicodeIgnoreCase, u"k", {}},
        MatchCase{u"σ", unicodeIgnoreCase, u"Σς", {{0, 1}, {1, 1}}}),
    [](const auto& info) { return std::to_string(info.index); });

TEST(EcmaRegexErrorTest, RejectsWhatHasNoEcmaMeaningHere)
{
    // Valid ECMAScript is refused too where it is not supported, such as the back-reference in
    // (a)\1 and the look-behind of open length. Some entries depend on the mode: a{ and [\d-z] are
    // accepted above without Unicode mode and refused with it, while \p{L} is the reverse.
    const std::vector<std::pair<const char16_t*, EcmaRegexOptions>> bad{
        {u"(a)\\1", plain},
        {u"(?i)a", plain},
        {u"\\p{L}", plain},
        {u"a**", plain},
        {u"*a", plain},
        {u"[z-a]", plain},
        {u"\\q", plain},
        {u"a{", unicode},
        {u"[a", plain},
        {u"(?<=a+)b", plain},
        {u"\\u12", plain},
        {u"\\uD800", plain},
        {u"a\\", plain},
        {u"[\\d-z]", unicode},
        {u"\\p{L", unicode},
        {u"(?<1a>x)", plain},
        {u"\\u{110000}", unicode},
        {u"\\x4", plain},
        {u"(a", plain},
        {u"\\08", plain},
    };
    for (const auto& [pattern, options] : bad) {
        SCOPED_TRACE(QString::fromUtf16(pattern).toStdString());
        try {
            ecmaRegex(QStringView(pattern), options);
            // Reached only if nothing was thrown. An exception of another type passes the handler
            // below and fails the test as well.
            ADD_FAILURE() << "accepted";
        } catch (const ArgumentError& error) {
            // The error has to carry the pattern as the caller wrote it, not a translated form.
            EXPECT_EQ(error.argumentName(), QStringLiteral("pattern"));
            EXPECT_EQ(error.invalidValue(), QString::fromUtf16(pattern));
        }
    }
}

TEST(EcmaSubjectTest, LoneSurrogatesStillMatchAsCharacters)
{
    // A \x escape takes every hex digit that follows, so the space after \xD800 also keeps the c
    // out of it. The lone surrogates sit at 2, 5 and 10, the proper pair at 7 and 8.
    const QString text = QString::fromUtf16(u"ab\xD800 c\xDC00 \U0001F600 \xDBFF");
    const QString subject = ecmaSubject(text);
    // The lengths are asserted first because the checks below index by position, and spans found
    // in the subject are used on the original text.
    ASSERT_EQ(subject.size(), text.size());
    EXPECT_EQ(subject[2], QChar(QChar::ReplacementCharacter));
    EXPECT_EQ(subject[5], QChar(QChar::ReplacementCharacter));
    EXPECT_EQ(subject.mid(7, 2), text.mid(7, 2));
    EXPECT_EQ(spansOf(ecmaRegex(u"\\S+"), text), (Spans{{0, 3}, {4, 2}, {7, 2}, {10, 1}}));
}

TEST(EcmaReplaceTest, ReplacesEveryMatchAndKeepsTheRest)
{
    const QString lone = QString::fromUtf16(u"a \xD800  b\u00A0\u2028c");
    // The lone surrogate comes back unchanged, so the kept pieces must be taken from the original
    // text and not from the prepared subject. Each run of white space gives one underscore,
    // including the no-break space with the line separator.
    EXPECT_EQ(ecmaReplace(ecmaRegex(u"\\s+"), lone, u"_"), QString::fromUtf16(u"a_\xD800_b_c"));
    // Both matches are empty, at 0 and 2, so the replacement is inserted and no character is lost.
    EXPECT_EQ(ecmaReplace(ecmaRegex(u"^|$"), QStringLiteral("ab"), u"|"), QStringLiteral("|ab|"));
    EXPECT_EQ(ecmaReplace(ecmaRegex(u"x"), QStringLiteral("ab"), u"y"), QStringLiteral("ab"));
}

TEST(EcmaSubjectTest, SharesWellFormedText)
{
    const QString text = QStringLiteral("well formed \U0001F600");
    // Equal pointers prove that nothing was copied: QString shares its buffer between copies, and
    // constData does not detach it.
    EXPECT_EQ(ecmaSubject(text).constData(), text.constData());
}

} // namespace
} // namespace kelmora::test
