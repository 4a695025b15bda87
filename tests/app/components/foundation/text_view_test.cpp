/*
 * Tests text measurement at two levels: the layout engine, which returns fractional sizes, line
 * counts and scale, and the TextView widget, which turns them into whole-pixel hints and heights.
 * Many widget checks compare its answer with a fresh engine measure of the same text, style and
 * options, so a remembered height that has gone stale shows up as a mismatch. Widths are mostly
 * derived from other measurements instead of written as pixels, since glyph widths depend on the
 * font in use. The balanced-width test uses the engine in the same way to build its inputs.
 */
#include "app/components/foundation/balanced_width.h"
#include "app/components/foundation/design_tokens.h"
#include "app/components/foundation/text_view.h"
#include "tests/support/accessibility_readers.h"
#include "tests/support/qt_printers.h"

#include <QFontMetricsF>
#include <QImage>
#include <QPainter>

#include <gtest/gtest.h>

namespace kelmora::test {
namespace {

using ui::TextLayoutEngine;
using ui::TextLayoutOptions;
using ui::TextSpan;
using ui::TextStyle;

// One fixed family for these styles, so that measurements compared with each other differ only in
// size, height or the property under test.
TextStyle sansStyle(double size, double height)
{
    TextStyle style;
    style.fontSize = size;
    style.height = height;
    style.families = {QStringLiteral("Instrument Sans")};
    return style;
}

TEST(TextLayout, EachLineBoxIsExactlySizeTimesHeight)
{
    const TextStyle style = sansStyle(13.5, 1.5);
    const auto one = TextLayoutEngine::measure(TextSpan::plain(QStringLiteral("One line")), style, {}, 400);
    // 13.5 * 1.5 = 20.25: the engine keeps the fraction and the font's own ascent and descent do
    // not enter. Three lines make 60.75, so no rounding builds up per line.
    EXPECT_DOUBLE_EQ(one.size.height(), 20.25);
    const auto three = TextLayoutEngine::measure(TextSpan::plain(QStringLiteral("One\nTwo\nThree")), style, {}, 400);
    EXPECT_EQ(three.lineCount, 3);
    EXPECT_DOUBLE_EQ(three.size.height(), 60.75);
}

TEST(TextLayout, WrapsAtTheWidthAndStopsAtMaxLines)
{
    const TextStyle style = sansStyle(14, 1.4);
    const TextSpan text
        = TextSpan::plain(QStringLiteral("one two three four five six seven eight nine ten eleven twelve"));
    const auto wrapped = TextLayoutEngine::measure(text, style, {}, 80);
    // More than three lines without a limit proves that the limit of 2 below really cuts text off.
    EXPECT_GT(wrapped.lineCount, 3);
    EXPECT_LE(wrapped.size.width(), 80);
    TextLayoutOptions limited;
    limited.maxLines = 2;
    limited.overflow = ui::TextOverflow::ellipsis;
    const auto capped = TextLayoutEngine::measure(text, style, limited, 80);
    EXPECT_EQ(capped.lineCount, 2);
    EXPECT_TRUE(capped.didExceedMaxLines);
    EXPECT_DOUBLE_EQ(capped.size.height(), 2 * 14 * 1.4);
    EXPECT_LE(capped.size.width(), 80);
}

TEST(TextLayout, LetterSpacingWidensEveryCharacter)
{
    TextStyle style = sansStyle(14, 1.4);
    const TextSpan text = TextSpan::plain(QStringLiteral("abcd"));
    const double plain = TextLayoutEngine::measure(text, style, {}, TextLayoutEngine::unbounded).size.width();
    style.letterSpacing = 2;
    const double spaced = TextLayoutEngine::measure(text, style, {}, TextLayoutEngine::unbounded).size.width();
    // Four characters at 2 each give 8, not 6, so the spacing after the last character counts
    // towards the width too. The tolerance absorbs small differences in glyph advances.
    EXPECT_NEAR(spaced - plain, 8, 0.5);
}

TEST(TextLayout, ScaleToFitShrinksOneLineToTheWidth)
{
    TextLayoutOptions fit;
    fit.scaleDownToFit = true;
    const TextSpan text = TextSpan::plain(QStringLiteral("A rather long single line of text"));
    const auto natural = TextLayoutEngine::measure(text, sansStyle(20, 1.4), fit, TextLayoutEngine::unbounded);
    // Half the natural width must give a scale of 0.5 on a single line, whereas twice that width
    // leaves the scale at 1: text is shrunk to fit but not enlarged.
    const auto fitted = TextLayoutEngine::measure(text, sansStyle(20, 1.4), fit, natural.size.width() / 2);
    EXPECT_EQ(fitted.lineCount, 1);
    EXPECT_NEAR(fitted.scale, 0.5, 0.001);
    EXPECT_NEAR(fitted.size.width(), natural.size.width() / 2, 0.01);
    const auto roomy = TextLayoutEngine::measure(text, sansStyle(20, 1.4), fit, natural.size.width() * 2);
    EXPECT_DOUBLE_EQ(roomy.scale, 1);
}

TEST(TextLayout, AnInlineSlotTakesItsWidthAndIsPaintedOnItsLine)
{
    const TextStyle style = sansStyle(14, 1.4);
    QList<QRectF> painted;
    TextSpan withSlot = TextSpan::plain(QStringLiteral("press "));
    // The slot reserves 30 x 12 in the line, and its callback records the box it is given at paint
    // time. The list is captured by reference, so it must outlive the engine's paint call.
    withSlot.children.append(
        TextSpan::embedded({QSizeF(30, 12), [&](QPainter&, const QRectF& box) { painted.append(box); }}));
    withSlot.children.append(TextSpan::plain(QStringLiteral(" now")));
    // Two spaces, because the slot text has one on each side; with the same characters in both,
    // the difference in width is the slot's alone.
    const TextSpan without = TextSpan::plain(QStringLiteral("press  now"));
    const double slotWidth = TextLayoutEngine::measure(withSlot, style, {}, TextLayoutEngine::unbounded).size.width()
        - TextLayoutEngine::measure(without, style, {}, TextLayoutEngine::unbounded).size.width();
    EXPECT_NEAR(slotWidth, 30, 0.5);

    TextLayoutEngine engine(withSlot, style, {});
    engine.layout(400);
    QImage image(400, 40, QImage::Format_ARGB32);
    QPainter painter(&image);
    engine.paint(painter, 400);
    // Fatal on a wrong count, because the checks below index the first recorded box.
    ASSERT_EQ(painted.size(), 1);
    const double pressWidth
        = TextLayoutEngine::measure(TextSpan::plain(QStringLiteral("press ")), style, {}, TextLayoutEngine::unbounded)
              .size.width();
    EXPECT_NEAR(painted[0].left(), pressWidth, 1);
    // The line is 14 * 1.4 = 19.6 high, so the 12 high slot is centred on 9.8 and does not sit on
    // the baseline.
    EXPECT_NEAR(painted[0].center().y(), 14 * 1.4 / 2, 0.01);
}

TEST(TextView, ShowsMarkupAsPlainText)
{
    ui::TextView markup(QStringLiteral("<b>x</b>"), sansStyle(14, 1.4));
    ui::TextView letter(QStringLiteral("x"), sansStyle(14, 1.4));
    EXPECT_EQ(markup.shownText(), QStringLiteral("<b>x</b>"));
    // The eight characters of markup must take room as written; were the tags interpreted, the
    // view would be about as wide as the single letter.
    EXPECT_GT(markup.sizeHint().width(), 3 * letter.sizeHint().width());
}

TEST(TextView, SizesToItsTextAndWrapsForAWidth)
{
    ui::TextView view(QStringLiteral("one two three four five six"), sansStyle(13.5, 1.5));
    // A widget needs whole pixels, so the 20.25 high line is rounded up to 21; rounding down would
    // cut it.
    EXPECT_EQ(view.sizeHint().height(), 21);
    EXPECT_TRUE(view.hasHeightForWidth());
    const auto narrow = TextLayoutEngine::measure(TextSpan::plain(view.plainText()), view.textStyle(), {}, 40);
    EXPECT_GT(narrow.lineCount, 1);
    // Rounding is applied once to the total, not per line: two lines would give 40.5 and so 41,
    // not 42.
    EXPECT_EQ(view.heightForWidth(40), int(std::ceil(narrow.lineCount * 20.25)));
}

// A centred column offers its whole width; a text capped narrower than its one line still
// answers with the lines it gets at its cap, so the column gives it room for all of them.
TEST(TextView, ACappedTextIsMeasuredAtItsCap)
{
    ui::TextView view(QStringLiteral("one two three four five six"), sansStyle(13.5, 1.5));
    const int natural = view.sizeHint().width();
    view.setMaximumWidth(natural / 2);
    EXPECT_EQ(view.sizeHint().width(), natural / 2);
    EXPECT_GT(view.sizeHint().height(), 21);
    // Offering more than the maximum width changes nothing, since the height is worked out at the
    // cap. The size hint must use that same capped width, or its width and height would describe
    // different layouts.
    EXPECT_EQ(view.heightForWidth(natural * 2), view.heightForWidth(natural / 2));
    EXPECT_EQ(view.sizeHint().height(), view.heightForWidth(natural / 2));
}

// A CJK line of one character is given company; other texts keep their width.
TEST(BalancedWidth, ALoneCjkCharacterIsGivenCompany)
{
    const TextStyle style = sansStyle(14.5, 1.6);
    ui::BalancedWidthRequest request{.text = TextSpan::plain(QStringLiteral("あいうえおかきくけこさ")), .style = style};
    const double perCharacter
        = TextLayoutEngine::measure(TextSpan::plain(QStringLiteral("あ")), style, {}, TextLayoutEngine::unbounded)
              .size.width();
    // Room for ten of the eleven characters, with 2 to spare against rounding, leaves the last one
    // alone on a second line. The assertion after it confirms this starting point, without which
    // the rest would prove nothing.
    request.width = perCharacter * 10 + 2;
    ASSERT_TRUE(ui::endsInLoneCjkCharacter(request, request.width));
    const double width = ui::widthAvoidingLoneCjkCharacter(request);
    EXPECT_LT(width, request.width);
    // The narrower width moves characters down to join the last one but must not create a third
    // line.
    EXPECT_EQ(TextLayoutEngine::measure(request.text, style, {}, width).lineCount, 2);
    EXPECT_FALSE(ui::endsInLoneCjkCharacter(request, width));

    ui::BalancedWidthRequest english{.text = TextSpan::plain(QStringLiteral("one two three four five six I")),
                                     .style = style};
    // Fits everything up to "six" and leaves the "I" alone on its line. A lone Latin letter is
    // accepted, so the width comes back unchanged.
    english.width = TextLayoutEngine::measure(TextSpan::plain(QStringLiteral("one two three four five six")), style, {},
                                              TextLayoutEngine::unbounded)
                        .size.width()
        + 2;
    EXPECT_EQ(ui::widthAvoidingLoneCjkCharacter(english), english.width);
}

// Layouts ask for several widths in turn, and more widths than are remembered; every answer must
// match a fresh measure of the text shown at that moment.
TEST(TextView, HeightsForWidthsAskedInTurnFollowTheText)
{
    ui::TextView view(QStringLiteral("one two three four five six"), sansStyle(13.5, 1.5));
    const auto fresh = [&](int width) {
        return int(std::ceil(
            TextLayoutEngine::measure(TextSpan::plain(view.plainText()), view.textStyle(), {}, width).size.height()));
    };
    // Eleven different widths, with 40, 90 and 400 asked again: 40 returns at once after 400, and
    // again, like 90, after the run from 30 to 37 has had the chance to push it out.
    const int widths[] = {40, 400, 40, 90, 400, 30, 31, 32, 33, 34, 35, 36, 37, 40, 90};
    for (int width : widths)
        EXPECT_EQ(view.heightForWidth(width), fresh(width)) << width;
    view.setText(QStringLiteral("one two three four five six seven eight nine ten eleven twelve"));
    // The same widths on the same view: an answer kept from the shorter text would fail here. The
    // style change further down is checked likewise at 400.
    for (int width : widths)
        EXPECT_EQ(view.heightForWidth(width), fresh(width)) << "after the text changed, " << width;
    EXPECT_GT(view.heightForWidth(90), view.heightForWidth(400));
    view.setTextStyle(sansStyle(27, 1.5));
    EXPECT_EQ(view.heightForWidth(400), fresh(400)) << "after the style changed";
}

// Once the natural size is known, a width the lines fit in is answered from it: every answer must
// be the fresh measure's, whatever the alignment, line limit, paragraphs or tracking.
TEST(TextView, HeightsAtWidthsTheLinesFitInAreThoseOfAFreshMeasure)
{
    struct Case {
        const char* what;
        QString text;
        TextLayoutOptions options;
        double letterSpacing = 0;
    };
    const Case cases[] = {
        {"plain", QStringLiteral("one two three"), {}},
        {"centred", QStringLiteral("one two three"), {.alignment = Qt::AlignHCenter}},
        {"paragraphs", QStringLiteral("one\ntwo three\nfour"), {}},
        {"two of three paragraphs",
         QStringLiteral("one\ntwo three\nfour"),
         {.overflow = ui::TextOverflow::ellipsis, .maxLines = 2}},
        {"scaled to fit", QStringLiteral("one two three"), {.softWrap = false, .scaleDownToFit = true}},
        {"tracked", QStringLiteral("Ελληνικά 日本語"), {}, 1.5},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TextStyle style = sansStyle(13.5, 1.5);
        style.letterSpacing = c.letterSpacing;
        ui::TextView view(c.text, style);
        view.setOptions(c.options);
        // Asking for the hint first makes the natural size known before the heights are requested,
        // which is the state this test is about.
        const int natural = view.sizeHint().width();
        // The widths straddle the boundary: half and one pixel less may force a wrap or a smaller
        // scale, while the natural width, one more and double must fit. An error of one pixel in
        // the comparison shows up here.
        for (int width : {natural / 2, natural - 1, natural, natural + 1, 2 * natural}) {
            const double fresh
                = TextLayoutEngine::measure(TextSpan::plain(view.plainText()), view.textStyle(), c.options, width)
                      .size.height();
            EXPECT_EQ(view.heightForWidth(width), int(std::ceil(fresh))) << width;
        }
    }
}

TEST(TextView, ReadsItsTextOrItsLabelToAccessibility)
{
    ui::TextView view(QStringLiteral("Shown"), {});
    AccessibleReading reading = readAccessible(&view);
    EXPECT_EQ(reading.role, QAccessible::StaticText);
    EXPECT_EQ(reading.name, QStringLiteral("Shown"));
    view.setSemanticsLabel(QStringLiteral("Read instead"));
    EXPECT_EQ(readAccessible(&view).name, QStringLiteral("Read instead"));
}

} // namespace
} // namespace kelmora::test
