/*
 * Texts with names in braces are filled from a set of named values, or searched for the names they
 * use, and the results are compared with fixed strings. The filling cases form a table that one
 * loop runs through.
 */
#include "app/texts/text_placeholders.h"
#include "tests/support/qt_printers.h"

#include <gtest/gtest.h>

namespace kelmora::test {
namespace {

using namespace Qt::Literals::StringLiterals;

TEST(TextPlaceholdersTest, FillsEveryKnownPlaceholderInOnePass)
{
    const TextParameters values{{u"name"_s, u"Ann"_s}, {u"dialect"_s, u"British English"_s}};
    struct Case {
        QString text;
        TextParameters parameters;
        QString filled;
    };
    // Unknown names, and braces without a plain name inside, pass through unchanged. The {a}{b}
    // row tells one pass from two: replacing {a} and then {b} would end as {a}{a}.
    const std::vector<Case> cases{
        {u"Hello {name}, speak {dialect}. {name}!"_s, values, u"Hello Ann, speak British English. Ann!"_s},
        {u"{unknown} and {name}"_s, values, u"{unknown} and Ann"_s},
        {u"{\"reply\":\"{name}\"} {} { name } {na-me}"_s, values, u"{\"reply\":\"Ann\"} {} { name } {na-me}"_s},
        // A value is never scanned again, so a name that looks like a placeholder stays as it is.
        {u"{name} speaks {dialect}"_s,
         {{u"name"_s, u"{dialect}"_s}, {u"dialect"_s, u"US"_s}},
         u"{dialect} speaks US"_s},
        {u"{a}{b}"_s, {{u"a"_s, u"{b}"_s}, {u"b"_s, u"{a}"_s}}, u"{b}{a}"_s},
        {u"no placeholders"_s, values, u"no placeholders"_s},
        {QString(), values, QString()},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text.toStdString());
        EXPECT_EQ(fillPlaceholders(c.text, c.parameters), c.filled);
    }
}

TEST(TextPlaceholdersTest, NamesEachPlaceholderOnceInOrder)
{
    // The quoted word in braces is no name, while c_1 shows that a digit and an underscore may be
    // part of one.
    EXPECT_EQ(placeholderNames(u"{b} {a} {b} {\"x\"} {c_1}"_s), (QStringList{u"b"_s, u"a"_s, u"c_1"_s}));
}

} // namespace
} // namespace kelmora::test
