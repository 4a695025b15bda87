/*
 * Pins how long a learner message counts as being and where an overlong one is cut. Length is
 * measured in UTF-16 units after trimming, with 9000 still allowed. Truncation prefers the last
 * sentence end within the limit, then the last word boundary, then a hard cut that does not split
 * a surrogate pair.
 */
#include "app/conversation/guards/learner_message_limit.h"
#include "tests/support/qt_printers.h"

#include <gtest/gtest.h>

namespace kelmora::test {
namespace {

using namespace Qt::Literals::StringLiterals;

QString repeated(QStringView unit, qsizetype count)
{
    return unit.toString().repeated(count);
}

TEST(LearnerMessageLengthTest, CountsTheTrimmedText)
{
    // The no-break space and U+FEFF are trimmed like ordinary white space: 9004 units go in and
    // 9000 count.
    const QString exact = u"\u00A0 "_s + repeated(u"a", 9000) + u"\n\uFEFF"_s;
    EXPECT_EQ(learnerMessageLength(exact), 9000);
    EXPECT_FALSE(learnerMessageTooLong(exact));
    EXPECT_TRUE(learnerMessageTooLong(repeated(u"a", 9001)));
    EXPECT_EQ(learnerMessageLength(u" \t "), 0);
    // One emoji takes two units, so the limit is not a count of visible characters.
    EXPECT_EQ(learnerMessageLength(u"\U0001F600"), 2);
}

TEST(LearnerMessageLengthTest, ExceptionNamesTheLength)
{
    const LearnerMessageTooLongException error(9001);
    EXPECT_EQ(error.length(), 9001);
    EXPECT_EQ(error.text(), QStringLiteral("LearnerMessageTooLongException: 9001 > 9000"));
}

struct TruncateCase {
    const char* name;
    QString input;
    QString expected;
};

// A sentence end wins however early it comes: the "! " case keeps 101 units although word
// boundaries lie close to 9000. It needs white space behind it, so ".b" does not count, and
// closing quotes or brackets between the mark and the white space are kept.
std::vector<TruncateCase> truncateCases()
{
    const QString filler = repeated(u"word ", 800); // 4,000 units of words, no sentence end
    // Some cases sit right on the limit. With 8999 letters and a full stop, the white space that
    // confirms the sentence end is at index 9000, just outside the kept text, and still counts. A
    // pair at indexes 8999 and 9000 would be split, so the result has 8999 units; one unit earlier
    // it fits and all 9000 are used. The em space gives no cut: 5000 + 2 + 3998 = 9000.
    return {
        {"fits after trimming", u"  "_s + repeated(u"a", 9000) + u"  "_s, repeated(u"a", 9000)},
        {"last sentence end before the limit", repeated(u"a", 8989) + u". "_s + repeated(u"bbbb ", 602),
         repeated(u"a", 8989) + u"."_s},
        {"sentence end beats a later word boundary", repeated(u"a", 100) + u"! "_s + filler + filler + filler,
         repeated(u"a", 100) + u"!"_s},
        {"closing quote after the full stop", repeated(u"a", 8000) + u".\u201D "_s + filler,
         repeated(u"a", 8000) + u".\u201D"_s},
        {"every closing character", repeated(u"a", 8000) + u"?\"')]\u2019\u201D\t"_s + filler,
         repeated(u"a", 8000) + u"?\"')]\u2019\u201D"_s},
        {"ellipsis", repeated(u"a", 8000) + u"\u2026\n"_s + filler, repeated(u"a", 8000) + u"\u2026"_s},
        {"white space at index 9000 after a full stop", repeated(u"a", 8999) + u". "_s + filler,
         repeated(u"a", 8999) + u"."_s},
        {"word boundary drops the run of white space", repeated(u"a", 8000) + u" \u00A0\v "_s + repeated(u"b", 2000),
         repeated(u"a", 8000)},
        {"word boundary after a full stop without white space", repeated(u"a", 3000) + u".b "_s + repeated(u"c", 7000),
         repeated(u"a", 3000) + u".b"_s},
        {"an em space is no cut position", repeated(u"a", 5000) + u".\u2003"_s + repeated(u"b", 5000),
         repeated(u"a", 5000) + u".\u2003"_s + repeated(u"b", 3998)},
        {"hard cut", repeated(u"a", 9500), repeated(u"a", 9000)},
        {"one unit over", repeated(u"a", 9001), repeated(u"a", 9000)},
        {"hard cut keeps a surrogate pair whole", repeated(u"a", 8999) + u"\U0001F600"_s + repeated(u"a", 499),
         repeated(u"a", 8999)},
        {"hard cut after a whole pair", repeated(u"a", 8998) + u"\U0001F600"_s + repeated(u"a", 499),
         repeated(u"a", 8998) + u"\U0001F600"_s},
        {"a mebibyte without white space", repeated(u"\u00E9", 1 << 19), repeated(u"\u00E9", 9000)},
        {"blank", u" \t\u3000 "_s, QString()},
    };
}

TEST(TruncateLearnerMessageTest, CutsAtTheBestBoundary)
{
    for (const TruncateCase& c : truncateCases()) {
        SCOPED_TRACE(c.name);
        const QString cut = truncateLearnerMessage(c.input);
        EXPECT_LE(cut.size(), learnerMessageLimit);
        // Compared ahead of the text because two numbers show a wrong cut more clearly than
        // thousands of equal letters.
        EXPECT_EQ(cut.size(), c.expected.size());
        EXPECT_EQ(cut, c.expected);
    }
}

} // namespace
} // namespace kelmora::test
