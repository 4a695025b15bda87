/*
 * Builds one page holding the surfaces, buttons, glyphs and text features at fixed positions, then
 * saves it as a screenshot. The constructor places everything by hand, row by row from the top,
 * without a layout, so a new item has to be given a free spot. The children hang on the page and
 * go with it. The test checks only that a file of reasonable size was written; how the page looks
 * is left to a person.
 */
#include "app/components/foundation/design_tokens.h"
#include "app/components/foundation/text_styles.h"
#include "app/components/foundation/text_view.h"
#include "app/components/glyphs/glyph_icon.h"
#include "app/components/surfaces/card_frame.h"
#include "app/components/surfaces/composer_dock_card.h"
#include "app/components/surfaces/control_frame.h"
#include "app/components/surfaces/gold_surface.h"
#include "app/components/surfaces/paper_surface.h"
#include "app/components/surfaces/porcelain_backdrop.h"
#include "app/components/surfaces/recording_surface.h"
#include "app/components/surfaces/send_button.h"
#include "app/components/surfaces/sound_circle.h"
#include "app/texts/localization_scope.h"
#include "tests/support/screenshot.h"

#include <QFileInfo>
#include <QVBoxLayout>

#include <gtest/gtest.h>

namespace kelmora::test {
namespace {

// The height comes from the text at the given width, so wrapped text is not cut. It is worked out
// once: a caller that changes the text options afterwards has to size the view again.
ui::TextView* label(const QString& text, const ui::TextStyle& style, QWidget* parent, QPoint at, int width = 300)
{
    auto* view = new ui::TextView(text, style, parent);
    view->setGeometry(at.x(), at.y(), width, view->heightForWidth(width));
    return view;
}

// Every surface, glyph and text feature on one porcelain page, to compare by eye.
class Gallery : public PorcelainBackdrop {
public:
    Gallery()
    {
        const ui::TextStyle caption = ui::inEnglish(TextStyles::hint());
        label(QStringLiteral("Gold: plain, border, ring, shadow + ring, highlighted"), caption, this, {40, 24}, 600);
        // One entry for each gold look named in the caption, in the same order, so both have to
        // change together.
        const GoldSurfaceFlags flags[] = {{},
                                          {.border = true},
                                          {.border = true, .ring = true},
                                          {.ring = true, .shadow = true},
                                          {.border = true, .highlight = true, .shadow = true}};
        int x = 40;
        for (const GoldSurfaceFlags& flag : flags) {
            auto* gold = new GoldSurface(flag, this);
            gold->setGeometry(x, 52, 160, 52);
            // Each surface is 160 wide and the step is 190, leaving 30 between them. Starting at
            // 40, five steps end at 990, and the recording surface takes that place at the end of
            // the row.
            x += 190;
        }
        auto* recording = new RecordingSurface(this);
        recording->setGeometry(x, 52, 160, 52);

        label(QStringLiteral("Paper bubble, composer dock, highlighted dock"), caption, this, {40, 140}, 600);
        PaperSurfaceProps bubble;
        // The gradient runs from paperBright at the top, position 0, to bubbleShade at the bottom,
        // position 1.
        bubble.radius = 24;
        bubble.verticalGradient
            = {{0, DesignTokens::color(Palette::paperBright)}, {1, DesignTokens::color(Palette::bubbleShade)}};
        bubble.shadows = DesignTokens::paperBubbleShadows();
        bubble.padding = QMargins(18, 14, 18, 14);
        auto* paper = new PaperSurface(bubble, this);
        paper->setChild(new ui::TextView(QStringLiteral("A tutor bubble on paper."),
                                         ui::inEnglish(TextStyles::actionLabel().withWeight(QFont::Normal))));
        paper->setGeometry(40, 170, 320, 80);
        auto* dock = new ComposerDockCard({.elementId = QStringLiteral("chat-composer"), .sideInset = 0}, this);
        dock->setChild(new ui::TextView(QStringLiteral("Composer dock"), ui::inEnglish(TextStyles::hint())));
        dock->setGeometry(400, 170, 400, 110);
        // Differs from the dock beside it in the highlight; both get the same size so the two can
        // be compared.
        auto* highlighted = new ComposerDockCard({.highlighted = true}, this);
        highlighted->setChild(new ui::TextView(QStringLiteral("Training dock"), ui::inEnglish(TextStyles::hint())));
        highlighted->setGeometry(840, 170, 400, 110);

        label(QStringLiteral("Send enabled and disabled; sound circles play and translate; frames"), caption, this,
              {40, 310}, 700);
        auto* send = new SendButton(this);
        // The label is set before sizeHint() is read, as the button's size is taken from it once
        // and not updated later.
        send->setLabel(QStringLiteral("Send"));
        send->setPressAction([] {});
        send->setGeometry(QRect(QPoint(40, 340), send->sizeHint()));
        // No press action is set on this one, and that alone makes it the disabled example.
        auto* disabled = new SendButton(this);
        disabled->setLabel(QStringLiteral("Send"));
        disabled->setGeometry(QRect(QPoint(160, 340), disabled->sizeHint()));
        auto* play = new SoundCircle({Glyph::play, 20, std::nullopt, 28}, this);
        play->move(300, 352);
        auto* translate = new SoundCircle({Glyph::translate, 20, std::nullopt, 28}, this);
        translate->move(350, 352);
        auto* card = new CardFrame({DesignTokens::color(Palette::errorTint),
                                    DesignTokens::color(Palette::errorBorder),
                                    14,
                                    QMargins(16, 12, 16, 12),
                                    {}},
                                   this);
        card->column()->addWidget(
            new ui::TextView(QStringLiteral("Error card frame"),
                             ui::inEnglish(TextStyles::hint().withColor(DesignTokens::color(Palette::errorRed)))));
        card->setGeometry(420, 340, 220, 52);
        auto* control = new ControlFrame(
            {DesignTokens::color(Palette::paper), DesignTokens::color(Palette::controlBorder)}, this);
        control->setChild(new ui::TextView(QStringLiteral("Control frame"), ui::inEnglish(TextStyles::pillLabel())));
        control->setGeometry(680, 350, 160, 32);

        // The range in this caption is plain text, while the loop below follows glyphCount, so the
        // caption has to be edited when glyphs are added.
        label(QStringLiteral("Glyphs 0-14 at 24 and 12"), caption, this, {40, 420}, 400);
        // The index is cast straight to Glyph, which needs the glyph values to run from 0 without
        // gaps.
        for (int index = 0; index < glyphCount; ++index) {
            auto* large = new GlyphIcon({Glyph(index), 24, DesignTokens::color(Palette::ink), 2}, this);
            large->move(40 + index * 48, 450);
            auto* small = new GlyphIcon({Glyph(index), 12, DesignTokens::color(Palette::mutedInk), 2}, this);
            // The small glyph starts 6 further right, half of 24 - 12, so it is centred under the
            // large one. Columns are 48 apart: index 2 has its large glyph at 136 and its small
            // one at 142.
            small->move(46 + index * 48, 484);
        }

        label(QStringLiteral("Text"), caption, this, {40, 520});
        label(QStringLiteral("Zażółć gęślą jaźń – serif title"), ui::inEnglish(TextStyles::serifTitle(31), true), this,
              {40, 548}, 700);
        label(QStringLiteral("Action label 14.5 / 700 in Instrument Sans"), ui::inEnglish(TextStyles::actionLabel()),
              this, {40, 600}, 700);
        // The label is first sized for all its lines. Once the two-line limit is set its height
        // must be asked for again, or the view would keep the taller box and the ellipsis would
        // stand above empty space.
        auto* capped = label(QStringLiteral("A long hint that wraps onto more lines than it may show, so its last "
                                            "shown line ends with an ellipsis"),
                             ui::inEnglish(TextStyles::hint()), this, {40, 640}, 260);
        ui::TextLayoutOptions twoLines;
        twoLines.maxLines = 2;
        twoLines.overflow = ui::TextOverflow::ellipsis;
        capped->setOptions(twoLines);
        capped->resize(260, capped->heightForWidth(260));
        ui::TextSpan hint
            = ui::TextSpan::plain(QStringLiteral("Speak now - press "), ui::inEnglish(TextStyles::hint()));
        // The glyph is a piece of the line with a box of 14 by 14 kept free for it. The function
        // draws into the box it is handed, so the glyph moves with the text around it.
        hint.children.append(ui::TextSpan::embedded({QSizeF(14, 14), [](QPainter& painter, const QRectF& box) {
                                                         paintGlyph(painter, box, Glyph::stop,
                                                                    DesignTokens::color(Palette::ink), 2);
                                                     }}));
        // This piece is given no style of its own; the span it is added to carries the hint style.
        hint.children.append(ui::TextSpan::plain(QStringLiteral(" when you're done.")));
        auto* inlineGlyph = new ui::TextView(this);
        inlineGlyph->setSpan(hint);
        inlineGlyph->setGeometry(40, 700, 400, 24);
        // A separate parent keeps the Korean scope to this one sample; the labels placed directly
        // on the page are outside it. The label's position is therefore relative to this widget,
        // not to the page.
        auto* korean = new QWidget(this);
        new LocalizationScope(Locale(QStringLiteral("ko")), korean);
        korean->setGeometry(480, 640, 220, 120);
        label(QStringLiteral("한국어 문장은 단어 단위로 줄을 바꿉니다"), ui::inEnglish(TextStyles::actionLabel()),
              korean, {0, 0}, 200);
    }
};

TEST(Gallery, RendersEverySurfaceAndGlyph)
{
    Gallery gallery;
    const QString path = saveScreenshot(&gallery, QStringLiteral("ui-foundation-gallery"));
    // An empty path means nothing was saved, so the test stops before asking for a file size.
    ASSERT_FALSE(path.isEmpty());
    // The size is in bytes and is only a lower bound that a missing or nearly empty image should
    // not reach. It does not notice a wrong colour or a misplaced item.
    EXPECT_GT(QFileInfo(path).size(), 10000);
}

} // namespace
} // namespace kelmora::test
