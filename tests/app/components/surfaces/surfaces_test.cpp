/*
 * Exercises the painted surfaces and small controls in three ways: reading back their properties
 * and tags, painting them off screen and sampling pixels, and sending clicks. Pixel tests go
 * through renderOf, which gives the widget its size and returns the picture, and then mostly
 * through near, which compares one pixel with a palette colour. Sampled coordinates therefore only
 * make sense together with the size handed to renderOf. The tests share no widgets; the one thing
 * set outside a test's own objects is the detached error sink, which has to be cleared again.
 */
#include "app/components/foundation/design_tokens.h"
#include "app/components/foundation/grain_tile.h"
#include "app/components/foundation/text_view.h"
#include "app/components/foundation/visual_element.h"
#include "app/components/surfaces/composer_dock_card.h"
#include "app/components/surfaces/frame_semantics.h"
#include "app/components/surfaces/paper_surface.h"
#include "app/components/surfaces/porcelain_backdrop.h"
#include "app/components/surfaces/recording_surface.h"
#include "app/components/surfaces/send_button.h"
#include "app/components/surfaces/sound_circle.h"
#include "base/detached_task.h"
#include "tests/support/accessibility_readers.h"
#include "tests/support/qt_printers.h"

#include <QImage>
#include <QLayout>
#include <QTest>

#include <gtest/gtest.h>

namespace kelmora::test {
namespace {

// Paints a widget that need not be shown. Resizing comes first because the sampled positions
// assume that exact size.
QImage renderOf(QWidget& widget, const QSize& size)
{
    widget.resize(size);
    QImage image(size, QImage::Format_ARGB32);
    // A new QImage holds uninitialised pixels, so the white fill makes unpainted or translucent
    // areas predictable.
    image.fill(Qt::white);
    widget.render(&image);
    return image;
}

// Compares red, green and blue separately and ignores alpha. The tolerance is inclusive: with 6,
// an expected 100 accepts 94 to 106, and with 0 the three channels must match exactly.
bool near(const QColor& actual, QRgb expected, int tolerance = 6)
{
    const QColor want = QColor::fromRgba(expected);
    return std::abs(actual.red() - want.red()) <= tolerance && std::abs(actual.green() - want.green()) <= tolerance
        && std::abs(actual.blue() - want.blue()) <= tolerance;
}

TEST(SoundCircle, TranslateIsFlatGreenWithAPaperGlyphAndAnyOtherAGoldBead)
{
    SoundCircle translate({Glyph::translate, 20, std::nullopt, 28});
    SoundCircle play({Glyph::play, 20, QStringLiteral("replay-glyph"), 28});
    EXPECT_EQ(translate.size(), QSize(28, 28));
    EXPECT_EQ(translate.glyphIcon()->props().color, DesignTokens::color(Palette::paper));
    EXPECT_EQ(play.glyphIcon()->props().color, DesignTokens::color(Palette::ink));
    EXPECT_TRUE(translate.layers().front().shadows.isEmpty());
    EXPECT_EQ(play.layers().front().shadows, DesignTokens::soundCircleShadows());
    EXPECT_EQ(play.layers().front().border->color, DesignTokens::color(Palette::goldBorder));
    // The owner tag reports ink for both circles, although the translate glyph is drawn in paper.
    // The tag's colour is thus not simply the icon's current colour.
    for (SoundCircle* circle : {&translate, &play}) {
        const QList<ui::PaintOwnerTag*> owners = ui::paintOwnerTagsOf(circle->glyphIcon());
        ASSERT_EQ(owners.size(), 1);
        EXPECT_EQ(owners[0]->visualPartId(), QStringLiteral("glyph"));
        EXPECT_EQ(owners[0]->colors(),
                  (QList<std::pair<ui::VisualPaintAspect, QColor>>{
                      {ui::VisualPaintAspect::glyph, DesignTokens::color(Palette::ink)}}));
    }
    EXPECT_EQ(ui::find(&play, QStringLiteral("replay-glyph")), play.glyphIcon());
    const QImage green = renderOf(translate, QSize(28, 28));
    EXPECT_TRUE(near(green.pixelColor(5, 14), Palette::translationGreen));
    // The bead is sampled near its top with a wide tolerance of 40, whereas the flat green circle
    // has to match within the default 6.
    const QImage bead = renderOf(play, QSize(28, 28));
    EXPECT_TRUE(near(bead.pixelColor(14, 3), 0xFFF6E2AE, 40));
}

TEST(ComposerDockCard, AddsAnElementOnlyWithAnId)
{
    ComposerDockCard plain({.sideInset = 24});
    EXPECT_TRUE(ui::elementTagsOf(plain.surface()).isEmpty());
    EXPECT_TRUE(plain.findChildren<ui::ElementTag*>().isEmpty());
    // The side inset of 24 goes to the left and right margins alike, while the bottom keeps 16.
    EXPECT_EQ(plain.layout()->contentsMargins(), QMargins(24, 0, 24, 16));

    ComposerDockCard identified({.elementId = QStringLiteral("chat-composer")});
    ASSERT_EQ(ui::elementTagsOf(identified.surface()).size(), 1);
    EXPECT_EQ(ui::elementTagsOf(identified.surface()).front()->spec().role, QStringLiteral("card"));
    // Applying the same id with another role must replace the tag's content. A second tag on the
    // surface would fail the size check below.
    identified.apply({.elementId = QStringLiteral("chat-composer"), .elementRole = QStringLiteral("voice_composer")});
    ASSERT_EQ(ui::elementTagsOf(identified.surface()).size(), 1);
    EXPECT_EQ(ui::elementTagsOf(identified.surface()).front()->spec().role, QStringLiteral("voice_composer"));
}

TEST(ComposerDockCard, HighlightedIsFlatHighlightGreen)
{
    ComposerDockCard highlighted({.highlighted = true});
    const QImage image = renderOf(highlighted, QSize(300, 116));
    // A tolerance of 1 leaves practically no room for a gradient, which is what makes the
    // highlighted card count as flat.
    EXPECT_TRUE(near(image.pixelColor(150, 60), Palette::highlightGreen, 1));
    ComposerDockCard paper(ComposerDockCardProps{});
    const QImage plain = renderOf(paper, QSize(300, 116));
    EXPECT_TRUE(near(plain.pixelColor(150, 3), Palette::paperBright, 2));
    // With 16 of the 116 rows taken by the bottom margin, the surface covers rows 0 to 99. Row 97
    // is therefore as close to its bottom edge as row 3 is to its top.
    EXPECT_TRUE(near(plain.pixelColor(150, 97), Palette::paperShade, 2));
    // The white line inside the top edge.
    EXPECT_EQ(plain.pixelColor(150, 0), QColor(Qt::white));
}

TEST(SendButton, IsGoldWithAnActionAndDisabledWithoutOne)
{
    SendButton button;
    button.setLabel(QStringLiteral("Send"));
    EXPECT_FALSE(button.isEnabled());
    EXPECT_EQ(button.label()->textStyle().color, DesignTokens::color(Palette::softInk));
    EXPECT_EQ(button.sizeHint().height(), 52);
    EXPECT_GE(button.sizeHint().width(), 94);
    // Row 4 lies near the top edge, away from the centred label, so the sample reads the fill and
    // not text.
    const QImage disabled = renderOf(button, button.sizeHint());
    EXPECT_TRUE(near(disabled.pixelColor(button.sizeHint().width() / 2, 4), Palette::disabledFill, 1));

    int presses = 0;
    // Setting an action is all it takes to enable the button and turn its label from soft ink to
    // ink.
    button.setPressAction([&] { ++presses; });
    EXPECT_TRUE(button.isEnabled());
    EXPECT_EQ(button.label()->textStyle().color, DesignTokens::color(Palette::ink));
    button.resize(button.sizeHint());
    // Without a position the click lands in the middle of the widget, so the button needs a real
    // size first.
    QTest::mouseClick(&button, Qt::LeftButton);
    EXPECT_EQ(presses, 1);
    EXPECT_EQ(button.label()->plainText(), QStringLiteral("Send"));
    EXPECT_EQ(button.label()->textStyle().fontSize, 14.5);
}

TEST(SendButton, AFailingPressIsReportedOnceAndTheButtonKeepsWorking)
{
    QStringList reports;
    // The sink captures the local list by reference, so it must be cleared before this test
    // returns.
    setDetachedErrorSink([&](std::exception_ptr, const QString& context) { reports.append(context); });
    SendButton button;
    button.setLabel(QStringLiteral("Send"));
    int presses = 0;
    button.setPressAction([&] {
        // Only the first press throws. Two clicks must give two presses but a single report, which
        // shows that the exception neither escapes nor blocks later presses.
        if (++presses == 1)
            throw std::runtime_error("send failed");
    });
    button.resize(button.sizeHint());
    QTest::mouseClick(&button, Qt::LeftButton);
    QTest::mouseClick(&button, Qt::LeftButton);
    setDetachedErrorSink({});
    EXPECT_EQ(reports, QStringList{QStringLiteral("send_button.press")});
    EXPECT_EQ(presses, 2);
}

TEST(SoundCircle, ItsGlyphIsSkippedByAccessibility)
{
    SoundCircle circle(SoundCircleProps{});
    EXPECT_EQ(readAccessible(&circle).childCount, 0);
}

TEST(RecordingSurface, HasALightTopEdgeAndADarkBottomEdge)
{
    RecordingSurface surface;
    const QImage image = renderOf(surface, QSize(200, 52));
    EXPECT_GT(image.pixelColor(100, 0).lightness(), image.pixelColor(100, 2).lightness());
    EXPECT_LT(image.pixelColor(100, 51).lightness(), image.pixelColor(100, 49).lightness());
}

TEST(PorcelainBackdrop, TwoBackdropsShowTheSameGrain)
{
    PorcelainBackdrop first;
    PorcelainBackdrop second;
    // QImage equality compares pixels, so the grain has to come out identical for every instance
    // and may not depend on a fresh random seed.
    EXPECT_EQ(renderOf(first, QSize(400, 300)), renderOf(second, QSize(400, 300)));
}

TEST(PorcelainBackdrop, WithoutATileItStillPaintsFillAndGlowAndTriesAgain)
{
    int attempts = 0;
    // The tile's source yields a null image and counts how often it is asked. Declared before the
    // backdrop, the tile is also destroyed after it.
    ui::GrainTile failing([&] {
        ++attempts;
        return QImage();
    });
    PorcelainBackdrop plain;
    plain.setGrainTile(&failing);
    const QImage image = renderOf(plain, QSize(400, 300));
    // The far corner shows the bare fill exactly, while the opposite corner is lighter because of
    // the glow.
    EXPECT_TRUE(near(image.pixelColor(399, 299), Palette::porcelain, 0));
    EXPECT_GT(image.pixelColor(2, 2).lightness(), image.pixelColor(399, 299).lightness());
    renderOf(plain, QSize(400, 300));
    // One attempt for each of the two renders: a null result is not kept as the final answer.
    EXPECT_EQ(attempts, 2);
    PorcelainBackdrop grained;
    EXPECT_NE(renderOf(grained, QSize(400, 300)).pixelColor(399, 299), image.pixelColor(399, 299));
}

TEST(FrameSemantics, AddsANodeOnlyWhenSomethingIsSet)
{
    QWidget bare;
    FrameSemantics{}.wrap(&bare);
    EXPECT_EQ(ui::semanticsTagOf(&bare), nullptr);
    QWidget labelled;
    FrameSemantics{std::nullopt, QStringLiteral("Card"), std::nullopt}.wrap(&labelled);
    ASSERT_NE(ui::semanticsTagOf(&labelled), nullptr);
    // A label alone is enough to create the node, but does not turn it into a container.
    EXPECT_FALSE(ui::semanticsTagOf(&labelled)->spec().container);
    EXPECT_EQ(ui::semanticsTagOf(&labelled)->spec().label, QStringLiteral("Card"));
}

} // namespace
} // namespace kelmora::test
