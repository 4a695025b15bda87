/*
 * Exercises the message syntax of the translations from source text to finished string. Parsing
 * checks the whole structure and throws a FormatError naming reason and position, so formatting
 * meets only well-formed patterns and copes with unsuitable arguments without throwing. Formatting
 * picks select cases by value and plural forms by count under the locale's plural rules, then
 * fills in the placeholders. The last test covers the list of argument uses, by which a pattern
 * can be compared with another one.
 */
#include "app/texts/message_pattern.h"
#include "base/errors.h"
#include "tests/support/qt_printers.h"

#include <gtest/gtest.h>

using namespace kelmora;

namespace {

// Parses and formats in one step. The locale only chooses the plural rules, so it matters just to
// patterns with a plural.
QString format(const QString& source, const QList<MessageArgument>& arguments, const char* locale = "en")
{
    return MessagePattern::parse(source).format(arguments, PluralRules::forLocale(QString::fromLatin1(locale)));
}

TEST(MessagePattern, SelectTakesTheValueThenItsMemberNameThenOther)
{
    const QString source = QStringLiteral("{mode, select, vent{V} sortThoughts{S} other{O}}");
    // The whole value is tried first, then the part after its last dot: "a.b.sortThoughts" finds
    // sortThoughts. Matching is case-sensitive, and "vent." leaves an empty name after the dot, so
    // both "Vent" and "vent." end at other.
    const std::vector<std::pair<QString, QString>> cases{
        {QStringLiteral("vent"), QStringLiteral("V")},
        {QStringLiteral("sortThoughts"), QStringLiteral("S")},
        {QStringLiteral("LearnerGoal.vent"), QStringLiteral("V")},
        {QStringLiteral("a.b.sortThoughts"), QStringLiteral("S")},
        {QStringLiteral("sort_thoughts"), QStringLiteral("O")},
        {QStringLiteral("Vent"), QStringLiteral("O")},
        {QStringLiteral("vent."), QStringLiteral("O")},
        {QString(), QStringLiteral("O")},
        {QStringLiteral("other"), QStringLiteral("O")},
    };
    for (const auto& [value, expected] : cases)
        EXPECT_EQ(format(source, {MessageArgument::string(u"mode", value)}), expected) << value.toStdString();
}

TEST(MessagePattern, PluralTakesExactZeroAndOneBeforeTheLocaleCategory)
{
    const QString withExactForms = QStringLiteral("{n, plural, zero{Z} one{1:{n}} few{F} many{M} other{O:{n}}}");
    // Without zero and one forms the count has to go through the locale's categories, which is
    // what the Russian, Czech and Polish cases need.
    const QString withoutExactForms = QStringLiteral("{n, plural, few{F} many{M} other{O}}");
    struct Case {
        const char* locale;
        qint64 count;
        QString source;
        const char* expected;
    };
    // The same count can differ by language: 20 is many in Russian, but in Czech, where many is
    // kept for fractions, it is other. 22 is few in Russian because it ends in 2 and not in 12.
    // For -1 the magnitude 1 selects the form, while {n} still prints the sign.
    const std::vector<Case> cases{
        {"ja", 1, withExactForms, "1:1"}, // Japanese has no one category, the exact form wins
        {"ja", 0, withExactForms, "Z"},
        {"en", 0, withoutExactForms, "O"},
        {"fr", 0, QStringLiteral("{n, plural, one{one} other{O}}"), "one"}, // CLDR: 0 is one in French
        {"pt", 0, QStringLiteral("{n, plural, one{one} other{O}}"), "one"},
        {"pt_PT", 0, QStringLiteral("{n, plural, one{one} other{O}}"), "O"},
        {"ru", 20, withoutExactForms, "M"},
        {"ru", 22, withoutExactForms, "F"},
        {"cs", 20, withoutExactForms, "O"},
        {"cs", 3, withoutExactForms, "F"},
        {"pl", 9000, withoutExactForms, "M"},
        {"pl", 9000, QStringLiteral("{n, plural, one{one} other{O}}"), "O"}, // an absent form falls back to other
        {"en", -1, withExactForms, "1:-1"}, // negative counts take the category of their magnitude
        {"en", -5, withExactForms, "O:-5"},
        {"en", std::numeric_limits<qint64>::max(), withExactForms, "O:9223372036854775807"},
        // Ends in 01, so "one" in Russian; rounded to a double it would be 10^18, a "many".
        {"ru", 1000000000000000001LL, QStringLiteral("{n, plural, one{one} few{F} many{M} other{O}}"), "one"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(format(c.source, {MessageArgument::integer(u"n", c.count)}, c.locale), QString::fromUtf8(c.expected))
            << c.locale << " " << c.count;
    }
}

TEST(MessagePattern, NestedPluralResolvesAfterItsSelect)
{
    // The other case has a plural with nothing but an other form, so the two branches need not
    // offer the same forms.
    const QString source = QStringLiteral(
        "{d, select, us{US {n, plural, zero{none} one{one} other{{n} things}}} other{UK {n, plural, other{{n}}}}}");
    // The number is passed before the select value although the pattern uses them the other way
    // round: arguments are found by name, not by position.
    EXPECT_EQ(format(source, {MessageArgument::integer(u"n", 0), MessageArgument::string(u"d", QStringLiteral("us"))}),
              QStringLiteral("US none"));
    EXPECT_EQ(format(source, {MessageArgument::integer(u"n", 3), MessageArgument::string(u"d", QStringLiteral("us"))}),
              QStringLiteral("US 3 things"));
    // "uk" is not among the cases and takes other; the plural inside has no one form, so a count
    // of 1 takes other too and gives "UK 1".
    EXPECT_EQ(format(source, {MessageArgument::integer(u"n", 1), MessageArgument::string(u"d", QStringLiteral("uk"))}),
              QStringLiteral("UK 1"));
}

TEST(MessagePattern, PlaceholdersTakeTheirArgumentUnchanged)
{
    // An inserted value is not parsed again, so the braces in "{x}" come out as they went in.
    EXPECT_EQ(format(QStringLiteral("{a} and {a}, {n}"),
                     {MessageArgument::string(u"a", QStringLiteral("{x}")), MessageArgument::integer(u"n", -1234)}),
              QStringLiteral("{x} and {x}, -1234"));
    EXPECT_EQ(format(QStringLiteral("“{p}”"), {MessageArgument::string(u"p", {})}), QStringLiteral("“”"));
    // Only a caller that passes the wrong arguments meets these; the text still comes out.
    EXPECT_EQ(format(QStringLiteral("x {missing} y"), {}), QStringLiteral("x {missing} y"));
    // A plural needs an integer argument: the string "1" is not converted and takes other,
    // although a one form is there.
    EXPECT_EQ(format(QStringLiteral("{n, plural, one{one} other{other}}"),
                     {MessageArgument::string(u"n", QStringLiteral("1"))}),
              QStringLiteral("other"));
    // Apostrophes are ordinary characters here, unlike in ICU message syntax, where they can quote
    // braces.
    EXPECT_EQ(format(QStringLiteral("It's l'app's\n2nd line"), {}), QStringLiteral("It's l'app's\n2nd line"));
}

TEST(MessagePattern, FaultsNameTheirReasonAndPlace)
{
    // Positions count from 0 and point at the offending character, or at the opening brace when
    // something is left unclosed. In "{a, select, x{1 other{3}}" the inner "{3}" reads as a
    // placeholder and the last brace closes case x, so the one left open is at 0. An other case
    // that is not last is refused with the same words as a missing one.
    const std::vector<std::pair<const char*, const char*>> cases{
        {"a {b", "unclosed \"{\" opened at character 2"},
        {"a } b", "unmatched \"}\" at character 2"},
        {"{}", "argument name expected at character 1, found \"}\""},
        {"{a b}", "\",\" expected at character 3, found \"b\""},
        {"{a, number}", "unknown argument type \"number\" at character 4 (types are select and plural)"},
        {"{a, select, x{1}}", "the select opened at character 0 must end with an \"other\" case"},
        {"{a, select, other{1} x{2}}", "the select opened at character 0 must end with an \"other\" case"},
        {"{a, plural, two{1} other{2}}",
         "unknown plural form \"two\" at character 12 (forms are zero, one, few, many and other)"},
        {"{a, plural, =1{1} other{2}}", "plural form expected at character 12, found \"=\""},
        {"{a, select, x{1} x{2} other{3}}", "\"x\" given twice at character 17"},
        {"{a, select, x{1 other{3}}", "unclosed \"{\" opened at character 0"},
        {"{a, select, x 1}", "\"{\" expected at character 14, found \"1\""},
        {"{a, select,", "unclosed \"{\" opened at character 0"},
        {"{a, select, x{1} other", "unclosed \"{\" opened at character 0"},
    };
    for (const auto& [source, reason] : cases) {
        try {
            MessagePattern::parse(QString::fromUtf8(source));
            // Reached only if parse accepted the source; the loop then goes on with the remaining
            // cases.
            ADD_FAILURE() << "accepted: " << source;
        } catch (const FormatError& error) {
            EXPECT_EQ(error.message().toStdString(), reason) << source;
        }
    }
}

TEST(MessagePattern, ArgumentUsesListEveryUseWithItsCases)
{
    const auto uses
        = MessagePattern::parse(QStringLiteral("{s, select, known{A {m}} other{B {n, plural, one{x} other{{n}}}}}"))
              .argumentUses();
    // Uses come in reading order, outer before inner: s, m, n as the plural, and n again as the
    // placeholder inside it. An argument is thus listed once per use, not once per name. ASSERT
    // stops here on a wrong count, before the indexing below.
    ASSERT_EQ(uses.size(), 4);
    EXPECT_EQ(uses[0].name, u"s");
    EXPECT_EQ(uses[0].use, MessagePattern::Use::select);
    EXPECT_EQ(uses[0].cases, QStringList({QStringLiteral("known"), QStringLiteral("other")}));
    EXPECT_EQ(uses[1].name, u"m");
    EXPECT_EQ(uses[1].use, MessagePattern::Use::placeholder);
    EXPECT_EQ(uses[2].use, MessagePattern::Use::plural);
    EXPECT_EQ(uses[2].cases, QStringList({QStringLiteral("one"), QStringLiteral("other")}));
    EXPECT_EQ(uses[3].name, u"n");
}

} // namespace
