/*
 * Checks the page on which the learner picks the app's language, from its sizing rules up to
 * clicks, keys and pixels. The first three tests cover plain functions: form by width, the list of
 * entries and the balanced title width. The fixture's tests build the screen over a language
 * source that starts in English and a system language, Polish unless a test says otherwise. A pick
 * changes the source, whose signal sets the stage's app locale, and the screen is then shown in
 * that language. Because this rebuilds the tiles, tests look elements up again after a pick and do
 * not keep old pointers.
 */
#include "app/components/actions/action_button.h"
#include "app/components/foundation/decorated_box.h"
#include "app/components/foundation/design_tokens.h"
#include "app/components/foundation/text_layout.h"
#include "app/components/foundation/text_view.h"
#include "app/components/foundation/visual_element.h"
#include "app/learner_language/learner_language_choice.h"
#include "app/learner_language/learner_language_source.h"
#include "app/screens/setup/ui_language/balanced_title.h"
#include "app/screens/setup/ui_language/ui_language_props.h"
#include "app/screens/setup/ui_language/ui_language_screen.h"
#include "app/texts/learner_typography.h"
#include "app/texts/localization_scope.h"
#include "tests/support/accessibility_readers.h"
#include "tests/support/component_stage.h"
#include "tests/support/frame_pump.h"
#include "tests/support/glyph_faces.h"
#include "tests/support/manual_animation_driver.h"
#include "tests/support/qt_printers.h"
#include "tests/support/recording_ui_language_platform.h"
#include "tests/support/screenshot.h"
#include "tests/support/scroll_bars.h"
#include "tests/support/ui_lookup.h"

#include <QApplication>
#include <QScrollArea>
#include <QScrollBar>
#include <QTest>

#include <gtest/gtest.h>

namespace kelmora::test {
namespace {

// The pairs 900 and 899, and 375 and 374, pin both limits to the pixel: 900 is still wide and 375
// still stacked. Stacked and compact share two columns and the 48 tile height and differ in the
// title size, 30 against 28.
TEST(UiLanguageFormTest, ByWidth)
{
    struct Case {
        double width;
        UiLanguageForm form;
        int columns;
        double tile;
        double title;
    };
    const Case cases[] = {
        {1440, UiLanguageForm::wide, 3, 44, 38},   {900, UiLanguageForm::wide, 3, 44, 38},
        {899, UiLanguageForm::stacked, 2, 48, 30}, {375, UiLanguageForm::stacked, 2, 48, 30},
        {374, UiLanguageForm::compact, 2, 48, 28},
    };
    for (const Case& c : cases) {
        const UiLanguageFormSizes sizes = uiLanguageFormFor(c.width);
        EXPECT_EQ(sizes.form, c.form) << c.width;
        EXPECT_EQ(sizes.columns, c.columns) << c.width;
        EXPECT_EQ(sizes.tileMinimumHeight, c.tile) << c.width;
        EXPECT_EQ(sizes.titleSize, c.title) << c.width;
    }
}

// There are 31 languages, so taking the suggested one out leaves 30. Codes are compared whole:
// with pt suggested, pt_PT remains among the others, and the other way round.
TEST(UiLanguageEntriesTest, SuggestedFirstOthersNeverRepeatIt)
{
    for (const char* tag : {"en", "pt", "pt_PT", "zh_Hant", "ko"}) {
        const UiLanguageEntries entries = uiLanguageEntries(QString::fromLatin1(tag));
        EXPECT_EQ(entries.suggested.code, QString::fromLatin1(tag));
        EXPECT_EQ(entries.others.size(), 30);
        for (const LearnerLanguageAutonym& other : entries.others)
            EXPECT_NE(other.code, entries.suggested.code);
    }
    // An element id is made from the code in lower case with a hyphen for the underscore, so pt_PT
    // ends in pt-pt and stays distinct from plain pt.
    EXPECT_EQ(uiLanguageChoiceId(LearnerLanguageAutonyms::of(QStringLiteral("pt_PT"))),
              QStringLiteral("ui-language-choice-pt-pt"));
}

TEST(BalancedTitle, KeepsTheLineCountOfTheFullWidth)
{
    ui::TextStyle style;
    style.fontSize = 38;
    style.height = 1.4;
    style.families = Typography(Locale(QStringLiteral("en"))).serif(QFont()).families();
    // The full width is sixteen times the width of the digit 0 in the title's own style, worked
    // out here independently so that it can be held against the function's result for
    // widthInCharacters 16.
    const double full = ui::TextLayoutEngine::measure(ui::TextSpan::plain(QStringLiteral("0")), style, {},
                                                      ui::TextLayoutEngine::unbounded)
                            .size.width()
        * 16;
    // Counts the lines by laying the text out at the given width, the same measure for the
    // balanced and the full width.
    const auto lines = [&](const QString& text, double width) {
        return ui::TextLayoutEngine::measure(ui::TextSpan::plain(text), style, {}, width).lineCount;
    };
    for (const QString& text : {QStringLiteral("Short"), QStringLiteral("Which language should the app use?"),
                                QStringLiteral("A much longer title that needs three lines at least to fit in")}) {
        const double width = balancedTitleWidth({.text = text, .style = style, .widthInCharacters = 16});
        // Two pixels are allowed for rounding up. The next check is the stricter rule: narrowing
        // the title must not cost it an extra line.
        EXPECT_LE(width, full + 2) << text.toStdString();
        EXPECT_EQ(lines(text, width), lines(text, full)) << text.toStdString();
        // Any narrower and it would need another line (or hit the third of the width).
        EXPECT_TRUE(lines(text, width - 3) > lines(text, full) || width - 3 < full / 3 + 2) << text.toStdString();
    }
}

class UiLanguage : public ::testing::Test {
protected:
    // The system language decides which tile is suggested, while the source decides which one is
    // selected. With the defaults Polish is suggested and English is selected, so a test can tell
    // the two apart.
    UiLanguageScreen* show(QSize size, const char* system = "pl")
    {
        // Replaces the choice from an earlier call, so a screen built over that one has to be
        // deleted before show() runs again.
        choice = std::make_unique<LearnerLanguageChoice>(source, Locale(QString::fromLatin1(system)), platform,
                                                         [](std::exception_ptr) {});
        // Carries a picked language over to the stage's locale; without it the source would change
        // but the texts on screen would not. The window is the context object, so Qt drops the
        // connection when the window is destroyed.
        QObject::connect(&source, &LearnerLanguageSource::changed, stage.window(),
                         [this] { stage.scope()->setAppLocale(source.locale()); });
        auto* screen = new UiLanguageScreen(
            *choice, [this] { ++continues; }, stage.window());
        screen->setGeometry(QRect(QPoint(), size));
        screen->show();
        stage.show();
        return screen;
    }

    ComponentStage stage;
    LearnerLanguageSource source{LearnerLanguageService(Locale(QStringLiteral("en")))};
    RecordingUiLanguagePlatform platform;
    // Declared after the source and the platform it is built with, and therefore destroyed before
    // them.
    std::unique_ptr<LearnerLanguageChoice> choice;
    int continues = 0;
};

TEST_F(UiLanguage, SuggestedTileFirstThirtyAfterAndTheCurrentChecked)
{
    UiLanguageScreen* screen = show(QSize(1440, 1004), "pl");
    EXPECT_EQ(screen->body()->form().form, UiLanguageForm::wide);
    // Searches for all matches, because the suggested language must not turn up a second time in
    // the list below.
    const QList<QWidget*> polish = ui::findAll(screen, QStringLiteral("ui-language-choice-pl"));
    EXPECT_EQ(polish.size(), 1);
    QWidget* suggestedLabel = findElement(screen, QStringLiteral("ui-language-suggested-label"));
    QWidget* allLabel = findElement(screen, QStringLiteral("ui-language-all-label"));
    ASSERT_TRUE(suggestedLabel && allLabel && !polish.isEmpty());
    // Maps to screen coordinates, since the labels and the tiles may have different parents and
    // their own y values could not be compared.
    const auto top = [screen](QWidget* widget) { return widget->mapTo(screen, QPoint()).y(); };
    EXPECT_GT(top(polish.first()), top(suggestedLabel));
    EXPECT_LT(top(polish.first()), top(allLabel));
    int tiles = 0;
    for (const LearnerLanguageAutonym& entry : LearnerLanguageAutonyms::all()) {
        auto* tile = findElement<UiLanguageChoiceTile>(screen, uiLanguageChoiceId(entry));
        ASSERT_NE(tile, nullptr);
        ++tiles;
        const AccessibleReading node = readAccessible(tile);
        EXPECT_EQ(node.name, entry.autonym);
        EXPECT_EQ(node.role, QAccessible::RadioButton);
        // English is the current language here. The suggested Polish tile must therefore not be
        // selected, although it stands first.
        EXPECT_EQ(tile->selected(), entry.code == QStringLiteral("en")) << entry.code.toStdString();
        // Each name is set in the fonts of its own language, not in those of the language the page
        // is shown in.
        EXPECT_EQ(tile->autonym()->textStyle().families, Typography(entry.typesetLocale()).sans(QFont()).families());
        EXPECT_GE(tile->height(), 44);
    }
    // Guards the loop itself: with an empty or shortened catalogue its checks would pass without
    // having looked at every language.
    EXPECT_EQ(tiles, 31);
    // Under an English UI the Chinese names are drawn in Chinese shapes, not the system's Japanese default.
    for (const auto& [code, face] : {std::pair{"zh", "Noto Sans CJK SC"}, std::pair{"zh_Hant", "Noto Sans CJK TC"},
                                     std::pair{"ja", "Noto Sans CJK JP"}}) {
        const auto* tile = findElement<UiLanguageChoiceTile>(
            screen, uiLanguageChoiceId(LearnerLanguageAutonyms::of(QString::fromLatin1(code))));
        ASSERT_NE(tile, nullptr);
        EXPECT_EQ(facesSetting(*tile->autonym()), QStringList(QString::fromLatin1(face))) << code;
    }
    // Three columns, equal widths.
    const QRect first = findElement(screen, QStringLiteral("ui-language-choice-id"))->geometry();
    const QRect second = findElement(screen, QStringLiteral("ui-language-choice-ms"))->geometry();
    // QRect::right() is the last pixel inside, so one more is taken off to get the free pixels
    // between the tiles, which are 8.
    EXPECT_EQ(second.left() - first.right() - 1, 8);
    // Three columns may not divide the width evenly, so neighbours may differ by the one pixel
    // left from rounding.
    EXPECT_LE(std::abs(first.width() - second.width()), 1);
    EXPECT_EQ(readAccessible(findElement(screen, QStringLiteral("ui-language-picker"))).name,
              QStringLiteral("App language"));
    saveScreenshot(stage.window(), QStringLiteral("ui_language_wide"));
}

TEST_F(UiLanguage, ATapPreviewsAndOnlyContinueConfirms)
{
    UiLanguageScreen* screen = show(QSize(1440, 1004));
    QTest::mouseClick(findElement(screen, QStringLiteral("ui-language-choice-de")), Qt::LeftButton);
    pumpFrames(stage.frames());
    EXPECT_EQ(source.locale(), Locale(QStringLiteral("de")));
    // A tap changes the language at once but stores nothing: the recording platform has not been
    // asked to save.
    EXPECT_TRUE(platform.saved.isEmpty());
    EXPECT_TRUE(findElement<UiLanguageChoiceTile>(screen, QStringLiteral("ui-language-choice-de"))->selected());
    EXPECT_FALSE(findElement<UiLanguageChoiceTile>(screen, QStringLiteral("ui-language-choice-en"))->selected());
    auto* title = findElement<ui::TextView>(screen, QStringLiteral("ui-language-title"));
    // Just the difference from the English title is checked, which is enough to show that the page
    // was translated.
    EXPECT_NE(title->plainText(), QStringLiteral("Which language should the app use?"));
    EXPECT_EQ(continues, 0);
    QTest::mouseClick(screen->body()->continueButton(), Qt::LeftButton);
    EXPECT_EQ(continues, 1);
    // Pressed through accessibility, on the button's own node.
    const AccessibleReading node = readAccessible(screen->body()->continueButton());
    EXPECT_EQ(node.identifier, QStringLiteral("ui-language-continue"));
    // The button carries the German word because its name follows the previewed language, not the
    // one the page was opened in.
    EXPECT_EQ(node.name, QStringLiteral("Weiter"));
    // Calls the press action as a screen reader would, without a mouse event. The count going from
    // 1 to 2 shows that both ways lead to the same callback.
    QAccessible::queryAccessibleInterface(screen->body()->continueButton())
        ->actionInterface()
        ->doAction(QAccessibleActionInterface::pressAction());
    EXPECT_EQ(continues, 2);
    saveScreenshot(stage.window(), QStringLiteral("ui_language_preview_de"));
}

TEST_F(UiLanguage, PickingALanguageWithTheKeyboardKeepsTheFocusOnItsTile)
{
    UiLanguageScreen* screen = show(QSize(1440, 1004));
    findElement(screen, QStringLiteral("ui-language-choice-de"))->setFocus(Qt::TabFocusReason);
    // The key goes to whatever holds the focus, so this also fails if the tile did not take the
    // focus on the line before.
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Space);
    pumpFrames(stage.frames());
    // An assertion that stops the test: if the language had not changed, the tiles would not have
    // been rebuilt and the focus check below would prove nothing.
    ASSERT_EQ(source.locale(), Locale(QStringLiteral("de")));
    // Every tile was built again for the new language; the keyboard is on the one it picked.
    auto* tile = findElement<UiLanguageChoiceTile>(screen, QStringLiteral("ui-language-choice-de"));
    EXPECT_TRUE(tile->selected());
    EXPECT_EQ(QApplication::focusWidget(), tile);
}

TEST_F(UiLanguage, OnlyTheSelectedTileRingsAndLiftsItself)
{
    UiLanguageScreen* screen = show(QSize(1440, 1004));
    // The decoration is copied out of the first layer. value(0) gives a default one, without
    // shadows, when there is no layer, so the size check after it also covers that case.
    const ui::Decoration selected
        = findElement<UiLanguageChoiceTile>(screen, QStringLiteral("ui-language-choice-en"))->card()->layers().value(0);
    ASSERT_EQ(selected.shadows.size(), 2);
    // The first shadow is the ring: no blur and a spread of 0.5 make a sharp ink line around the
    // tile. The second is the lift, blurred and shifted downwards.
    EXPECT_EQ(selected.shadows[0].color, DesignTokens::color(Palette::ink));
    EXPECT_EQ(selected.shadows[0].spread, 0.5);
    EXPECT_EQ(selected.shadows[0].blur, 0);
    EXPECT_GT(selected.shadows[1].blur, 0);
    EXPECT_GT(selected.shadows[1].offset.y(), 0);
    EXPECT_TRUE(findElement<UiLanguageChoiceTile>(screen, QStringLiteral("ui-language-choice-de"))
                    ->card()
                    ->layers()
                    .value(0)
                    .shadows.isEmpty());
    // The ring is drawn outside the tile, by the page behind it.
    const QImage frame = stage.window()->grab().toImage();
    auto* tile = findElement<UiLanguageChoiceTile>(screen, QStringLiteral("ui-language-choice-en"));
    // The suggested tile stands alone in its row: beside it is the page.
    const QPoint ring = tile->mapTo(stage.window(), QPoint(tile->width(), tile->height() / 2));
    const QPoint page = tile->mapTo(stage.window(), QPoint(tile->width() + 40, tile->height() / 2));
    // Asks for a clear step of more than 40 grey levels, so that slight differences in rendering
    // cannot pass for a ring.
    EXPECT_LT(qGray(frame.pixel(ring)), qGray(frame.pixel(page)) - 40);
}

TEST_F(UiLanguage, NarrowFormsKeepContinueInTheBottomBar)
{
    ManualAnimationDriver animations;
    struct Case {
        int width;
        UiLanguageForm form;
        int padding;
    };
    // The widest width of each narrow form, paired with the side padding that form gives the
    // bottom bar.
    const Case cases[] = {{899, UiLanguageForm::stacked, 20}, {374, UiLanguageForm::compact, 16}};
    for (const Case& c : cases) {
        UiLanguageScreen* screen = show(QSize(c.width, 1004));
        UiLanguageBody* body = screen->body();
        EXPECT_EQ(body->form().form, c.form);
        ASSERT_NE(body->bottomBar(), nullptr);
        EXPECT_EQ(body->continueBox()->parentWidget(), body->bottomBar());
        // The bar touches the lower edge: bottom() names the last row inside, which is height - 1.
        EXPECT_EQ(body->bottomBar()->geometry().bottom(), body->height() - 1);
        // The button's box fills the bar apart from the padding on both sides, 40 pixels in the
        // stacked form and 32 in the compact one.
        EXPECT_EQ(body->continueBox()->width(), body->bottomBar()->width() - 2 * c.padding) << c.width;
        const QRect first = findElement(screen, QStringLiteral("ui-language-choice-id"))->geometry();
        const QRect second = findElement(screen, QStringLiteral("ui-language-choice-ms"))->geometry();
        // Two columns: the second language starts the second column.
        EXPECT_EQ(first.top(), second.top());
        EXPECT_GT(second.left(), first.left());
        EXPECT_GE(first.height(), 48);

        // The list scrolls under the product's bar, shown while it scrolls; no platform bar.
        EXPECT_TRUE(platformScrollBarsShown(screen).isEmpty()) << c.width;
        const QList<QScrollArea*> scrolls = body->findChildren<QScrollArea*>();
        ASSERT_EQ(scrolls.size(), 1);
        ui::OverlayScrollBar* bar = overlayBarOf(scrolls.first());
        ASSERT_NE(bar, nullptr);
        EXPECT_EQ(bar->visibility(), ui::ThumbVisibility::whileScrolling);
        EXPECT_EQ(bar->height(), scrolls.first()->height());
        QScrollBar* position = scrolls.first()->verticalScrollBar();
        ASSERT_GT(position->maximum(), 0) << c.width;
        position->setValue(position->maximum());
        // Scrolled to the end, the thumb must stop its margin short of the bar's lower edge; the 1
        // is taken off because bottom() is inclusive.
        EXPECT_EQ(bar->thumbRect().bottom(), bar->height() - 1 - ui::OverlayScrollBar::margin);
        saveScreenshot(stage.window(), QStringLiteral("ui_language_%1").arg(c.width));
        // The next show() replaces the choice this screen was built over and uses the same window,
        // so the screen goes first.
        delete screen;
    }
}

TEST_F(UiLanguage, ScrolledToTheEndTheLastRowEndsThePaddingAboveTheContentsBottom)
{
    // Wrapping texts are far taller at their narrowest: the content must be as tall as its rows
    // at the width it has, not at another.
    for (const int width : {899, 375, 374}) {
        UiLanguageScreen* screen = show(QSize(width, 1004));
        pumpFrames(stage.frames(), 2);
        auto* scroll = screen->body()->findChild<QScrollArea*>();
        ASSERT_NE(scroll, nullptr) << width;
        QWidget* content = scroll->widget();
        QScrollBar* position = scroll->verticalScrollBar();
        ASSERT_GT(position->maximum(), 0) << width;
        position->setValue(position->maximum());
        // Taken from the same Polish suggestion that show() uses by default, so that this is the
        // last tile on the page and not merely the last language in the catalogue.
        const LearnerLanguageAutonym last = uiLanguageEntries(QStringLiteral("pl")).others.last();
        QWidget* lastTile = findElement(screen, uiLanguageChoiceId(last));
        ASSERT_NE(lastTile, nullptr) << width;
        // A y equal to the tile's height is the first row below it, so the distance to the
        // content's height is exactly the free space, 28.
        const int lastRowBottom = lastTile->mapTo(content, QPoint(0, lastTile->height())).y();
        EXPECT_EQ(lastRowBottom + 28, content->height()) << width;
        // The same 28 seen from the viewport: at the end of the scroll range the content's bottom
        // and the viewport's bottom coincide.
        EXPECT_EQ(lastTile->mapTo(scroll->viewport(), QPoint(0, lastTile->height())).y() + 28,
                  scroll->viewport()->height())
            << width;
        saveScreenshot(stage.window(), QStringLiteral("ui_language_%1_end").arg(width));
        delete screen;
    }
}

TEST_F(UiLanguage, TheStackedColumnIsCentredAndAtMost560Wide)
{
    UiLanguageScreen* screen = show(QSize(899, 1004));
    auto* scroll = screen->body()->findChild<QScrollArea*>();
    ASSERT_NE(scroll, nullptr);
    QWidget* view = scroll->viewport();
    QWidget* picker = findElement(screen, QStringLiteral("ui-language-picker"));
    ASSERT_NE(picker, nullptr);
    // Measured in the viewport's coordinates, since the column is centred in what is visible.
    const QRect shown(picker->mapTo(view, QPoint()), picker->size());
    EXPECT_EQ(shown.width(), 560);
    // left + right is twice the centre, which avoids halves. In a viewport 899 wide the free 339
    // pixels cannot be split evenly: a left edge at 169 gives 897 and one at 170 gives 899 against
    // 898, so a difference of 1 is accepted.
    EXPECT_LE(std::abs((shown.left() + shown.right()) - (view->width() - 1)), 1) << shown.left();
}

} // namespace
} // namespace kelmora::test
