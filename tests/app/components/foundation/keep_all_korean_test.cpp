/*
 * Checks that word joiners go between adjacent Hangul characters, so that lines do not break
 * inside Korean words, while the readable text stays as it was. The plain string function is
 * tested by table, the span version for runs that cross child spans, and TextView for applying it
 * under a Korean locale only.
 */
#include "app/components/foundation/keep_all_korean.h"
#include "app/components/foundation/text_view.h"
#include "app/texts/localization_scope.h"
#include "tests/support/qt_printers.h"

#include <gtest/gtest.h>

namespace kelmora::test {
namespace {

// U+2060 is the word joiner: it has no width and forbids a line break where it stands.
const QString joiner = QString(QChar(0x2060));

struct JoinCase {
    const char* name;
    QString text;
    QString joined;
};

class KeepAllKorean : public ::testing::TestWithParam<JoinCase> { };

TEST_P(KeepAllKorean, JoinsOnlyAdjacentHangul)
{
    EXPECT_EQ(ui::keepAllKorean(GetParam().text), GetParam().joined);
}

// A run of n Hangul characters gets n - 1 joiners, so the three of 한국어 get two. Spaces and Latin
// letters end a run and get none, and a conjoining jamo counts as Hangul like a full syllable.
INSTANTIATE_TEST_SUITE_P(
    Texts, KeepAllKorean,
    ::testing::Values(JoinCase{"single", QStringLiteral("한"), QStringLiteral("한")},
                      JoinCase{"pair", QStringLiteral("한국"), QStringLiteral("한") + joiner + QStringLiteral("국")},
                      JoinCase{"spaced", QStringLiteral("한 국"), QStringLiteral("한 국")},
                      JoinCase{"amidLatin", QStringLiteral("a한국b"),
                               QStringLiteral("a한") + joiner + QStringLiteral("국b")},
                      JoinCase{"three", QStringLiteral("한국어"),
                               QStringLiteral("한") + joiner + QStringLiteral("국") + joiner + QStringLiteral("어")},
                      JoinCase{"jamoAndSyllable", QStringLiteral("\u1100\uAC00"),
                               QStringLiteral("\u1100") + joiner + QStringLiteral("\uAC00")},
                      JoinCase{"latinOnly", QStringLiteral("hello"), QStringLiteral("hello")},
                      JoinCase{"empty", QString(), QString()}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(KeepAllKoreanSpan, CarriesTheRunAcrossSpansButNotAcrossAnEmbeddedView)
{
    ui::TextSpan across = ui::TextSpan::plain(QStringLiteral("가"));
    across.children.append(ui::TextSpan::plain(QStringLiteral("나다")));
    const ui::TextSpan joined = ui::keepAllKoreanSpan(across);
    // The leading joiner belongs to the pair 가나, whose first half is the parent's text; it is put
    // at the start of the later span.
    EXPECT_EQ(joined.children[0].text, joiner + QStringLiteral("나") + joiner + QStringLiteral("다"));
    // The label keeps the text without joiners, so accessibility readers do not meet them.
    EXPECT_EQ(joined.children[0].semanticsLabel, QStringLiteral("나다"));
    EXPECT_EQ(joined.accessibleText(), QStringLiteral("가나다"));

    ui::TextSpan broken = ui::TextSpan::plain(QStringLiteral("가"));
    // The embedded view stands between the two characters, so they are not adjacent and 나 gets no
    // joiner.
    broken.children.append(ui::TextSpan::embedded({QSizeF(10, 10), {}}));
    broken.children.append(ui::TextSpan::plain(QStringLiteral("나")));
    EXPECT_EQ(ui::keepAllKoreanSpan(broken).children[1].text, QStringLiteral("나"));
}

TEST(KeepAllKoreanSpan, AnEmptySpanKeepsTheRunGoing)
{
    ui::TextSpan span = ui::TextSpan::plain(QStringLiteral("가"));
    // Unlike an embedded view, an empty text puts nothing between its neighbours.
    span.children.append(ui::TextSpan::plain(QString()));
    span.children.append(ui::TextSpan::plain(QStringLiteral("나")));
    EXPECT_EQ(ui::keepAllKoreanSpan(span).children[1].text, joiner + QStringLiteral("나"));
}

TEST(TextViewInKorean, ShowsJoinedWordsAndReadsThemUnjoined)
{
    QWidget root;
    // The views take their language from the scope on their parent, so it is set up before they
    // are made.
    new LocalizationScope(Locale(QStringLiteral("ko")), &root);
    auto* word = new ui::TextView(QStringLiteral("한국"), {}, &root);
    auto* latin = new ui::TextView(QStringLiteral("hello"), {}, &root);
    EXPECT_EQ(word->shownText(), QStringLiteral("한") + joiner + QStringLiteral("국"));
    EXPECT_EQ(word->accessibleText(), QStringLiteral("한국"));
    EXPECT_EQ(word->plainText(), QStringLiteral("한국"));
    EXPECT_EQ(latin->shownText(), QStringLiteral("hello"));
    // displayedText() has to give the same form as the view shows, so that other code can compare
    // or measure against it.
    EXPECT_EQ(ui::displayedText(word, QStringLiteral("한국")), word->shownText());
}

TEST(TextViewInKorean, OtherLanguagesLeaveHangulAlone)
{
    QWidget root;
    new LocalizationScope(Locale(QStringLiteral("ja")), &root);
    auto* word = new ui::TextView(QStringLiteral("한국"), {}, &root);
    // The text is the same as in the Korean test; only the locale decides that it stays unjoined.
    EXPECT_EQ(word->shownText(), QStringLiteral("한국"));
    EXPECT_EQ(ui::displayedText(word, QStringLiteral("한국")), QStringLiteral("한국"));
}

} // namespace
} // namespace kelmora::test
