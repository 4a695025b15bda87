/*
 * Checks trimming, the blank test and case mapping in kelmora::text with fixed UTF-16 inputs and
 * expected results.
 */
#include "base/text.h"

#include <QLocale>

#include <gtest/gtest.h>

namespace kelmora::text {
namespace {

struct TrimCase {
    const char16_t* input;
    const char16_t* trimmed;
};

class TrimTest : public ::testing::TestWithParam<TrimCase> { };

TEST_P(TrimTest, RemovesUnicodeWhiteSpaceAndByteOrderMark)
{
    const auto& c = GetParam();
    // fromUtf16 without a length stops at the first NUL, so a case cannot hold an embedded one.
    EXPECT_EQ(trim(QString::fromUtf16(c.input)), QString::fromUtf16(c.trimmed));
}

INSTANTIATE_TEST_SUITE_P(
    Cases, TrimTest,
    ::testing::Values(TrimCase{u"", u""}, TrimCase{u"  hello  ", u"hello"}, TrimCase{u"\uFEFFhello\uFEFF", u"hello"},
                      TrimCase{u"\u00A0\u2003 a b \u3000\u2029", u"a b"},
                      TrimCase{u"\u200Bword", u"\u200Bword"}, // zero-width space is not White_Space
                      TrimCase{u"\u0085\u1680x\u202F\u205F", u"x"}),
    [](const auto& info) { return std::to_string(info.index); });

TEST(BlankTest, BlankMeansEmptyAfterTrimming)
{
    EXPECT_TRUE(isBlank(u""));
    EXPECT_TRUE(isBlank(u" \t\n\uFEFF\u00A0"));
    EXPECT_FALSE(isBlank(u" . "));
}

TEST(TrimSideTest, TrimsOneSideOnly)
{
    EXPECT_EQ(trimLeft(u"  a  "), QStringLiteral("a  "));
    EXPECT_EQ(trimRight(u"  a  "), QStringLiteral("  a"));
}

TEST(CaseTest, IgnoresTheProcessLocale)
{
    QLocale::setDefault(QLocale(QLocale::Turkish));
    EXPECT_EQ(toLower(u"I"), QStringLiteral("i"));
    EXPECT_EQ(toUpper(u"i"), QStringLiteral("I"));
    QLocale::setDefault(QLocale::c());
}

} // namespace
} // namespace kelmora::text
