/*
 * Tests the two header menus, one for the English dialect and one for the app language, with the
 * sizing helpers beneath them. The widget tests share a pattern: build the menu in a
 * ComponentStage window, click or apply new props, pump frames, then look up parts of the popover
 * by key. The dialect menu is run both holding its own open state and with an owner holding it;
 * the language menu has the fixture as its owner, which answers each request to open or close by
 * applying it.
 */
#include "app/channels/contracts/ui_language_platform.h"
#include "app/components/foundation/text_view.h"
#include "app/components/foundation/visual_element.h"
#include "app/components/header_menus/language_variant_header_menu.h"
#include "app/components/header_menus/learner_language_header_menu.h"
#include "app/components/header_menus/menu_stroke_icon.h"
#include "app/components/header_menus/needs_setup_width.h"
#include "app/components/header_menus/ui_language_popover_layout.h"
#include "app/components/header_menus/variant_flag.h"
#include "app/components/pills/pill_button.h"
#include "app/components/popovers/anchored_popover.h"
#include "app/components/surfaces/control_frame.h"
#include "app/learner_language/learner_language_choice.h"
#include "app/learner_language/learner_language_source.h"
#include "app/texts/learner_typography.h"
#include "app/texts/localization_scope.h"
#include "base/detached_task.h"
#include "tests/support/accessibility_readers.h"
#include "tests/support/component_stage.h"
#include "tests/support/frame_pump.h"
#include "tests/support/ink_rows.h"
#include "tests/support/manual_animation_driver.h"
#include "tests/support/recording_ui_language_platform.h"
#include "tests/support/ui_lookup.h"

#include <QApplication>
#include <QTest>

#include <gtest/gtest.h>

#include <cmath>

namespace kelmora::test {
namespace {

ui::TextStyle tagStyle()
{
    ui::TextStyle style;
    style.fontSize = 10.5;
    style.weight = QFont::Bold;
    style.height = 1.4;
    return style;
}

TEST(NeedsSetupWidth, GrowsInStepsOfFourUntilTwoLinesFit)
{
    const double base = needsSetupTagWidth({.text = QStringLiteral("Needs setup"), .style = tagStyle()});
    EXPECT_DOUBLE_EQ(base, 93.2);
    const double longer = needsSetupTagWidth(
        {.text = QStringLiteral("Einrichtung erforderlich, bevor es losgeht"), .style = tagStyle()});
    EXPECT_GT(longer, 93.2);
    // std::remainder gives the signed distance to the nearest multiple of 4, so a value a rounding
    // error below a step passes too; std::fmod would return almost 4 there.
    EXPECT_NEAR(std::remainder(longer - 93.2, 4.0), 0, 1e-9);
    const double scaled = needsSetupTagWidth(
        {.text = QStringLiteral("Einrichtung erforderlich, bevor es losgeht"), .style = tagStyle(), .textScale = 2});
    EXPECT_GT(scaled, longer);
    // A text of 400 letters without a space must still end the search: the width stops at 93.2 +
    // 77 * 4 = 401.2.
    const double huge = needsSetupTagWidth({.text = QString(400, QLatin1Char('W')), .style = tagStyle()});
    EXPECT_DOUBLE_EQ(huge, 401.2);
}

TEST(UiLanguagePopoverLayout, ByWindowSize)
{
    struct Case {
        QSizeF window;
        UiLanguagePopoverLayout layout;
        int rows;
    };
    // The column count switches between widths 899 and 900. The two-column widths fit the window
    // less 40, held between 280 and 560: 500 gives 460, while 300 would give 260 and is raised to
    // 280. The third value leaves 132 of the window height there, 1004 to 872 and 600 to 468, and
    // stops at 4000; with three columns a window 400 high gives 320.
    const Case cases[] = {
        {{899, 1004}, {false, 560, 872, 2, 44}, 16}, {{900, 1004}, {true, 600, 854, 3, 40}, 11},
        {{1000, 400}, {true, 600, 320, 3, 40}, 11},  {{300, 9000}, {false, 280, 4000, 2, 44}, 16},
        {{500, 600}, {false, 460, 468, 2, 44}, 16},
    };
    for (const Case& c : cases) {
        const UiLanguagePopoverLayout layout = uiLanguagePopoverLayout(c.window);
        EXPECT_EQ(layout, c.layout) << c.window.width() << "x" << c.window.height();
        // 31 options round up to whole rows: 16 in two columns, 11 in three.
        EXPECT_EQ(layout.rowsFor(31), c.rows);
    }
}

TEST(VariantFlagTest, TwoThirdsAsHighAsWide)
{
    VariantFlag flag(EnglishDialect::uk, 18);
    EXPECT_EQ(flag.size(), QSize(18, 12));
    EXPECT_TRUE(ui::isHiddenFromAccessibility(&flag));
}

class DialectMenu : public ::testing::Test {
protected:
    LanguageVariantHeaderMenu* make(LanguageVariantMenuProps props)
    {
        auto* menu = new LanguageVariantHeaderMenu(props, stage.window());
        menu->move(40, 20);
        stage.show();
        return menu;
    }

    // Null while the popover is closed, which is how the tests tell open from closed. Fetch it
    // again after pumping frames, since closing removes the entry.
    QWidget* entry(LanguageVariantHeaderMenu* menu) { return menu->popover()->entry(); }

    ComponentStage stage;
    QList<EnglishDialect> chosen;
};

TEST_F(DialectMenu, UncontrolledOpensClosesAndReportsOnlyAChange)
{
    auto* menu = make({.current = EnglishDialect::us, .select = [&](EnglishDialect d) { chosen.append(d); }});
    QWidget* pill = findElement(stage.window(), QStringLiteral("variant-pill"));
    ASSERT_EQ(pill, menu->pill());
    EXPECT_EQ(readAccessible(menu->pill()).name, QStringLiteral("English US"));
    QTest::mouseClick(menu->pill(), Qt::LeftButton);
    pumpFrames(stage.frames());
    ASSERT_NE(entry(menu), nullptr);
    EXPECT_EQ(entry(menu)->pos(), menu->pill()->mapTo(stage.window(), QPoint(0, 32 + 6)));

    QWidget* current = findElement(entry(menu), QStringLiteral("variant-option-US"));
    ASSERT_NE(current, nullptr);
    // The same key appears twice: prefixed with the element's kind in its tag, bare as the
    // accessibility identifier.
    EXPECT_EQ(ui::elementTagsOf(current).first()->spec().id, QStringLiteral("actionButton:variant-option-US"));
    EXPECT_EQ(readAccessible(current).identifier, QStringLiteral("variant-option-US"));
    EXPECT_NE(ui::find(entry(menu), QStringLiteral("variant-option-US-check")), nullptr);
    EXPECT_EQ(ui::find(entry(menu), QStringLiteral("variant-option-UK-check")), nullptr);
    EXPECT_EQ(ui::find(entry(menu), QStringLiteral("variant-option-UK-needs-setup")), nullptr);

    static_cast<QAbstractButton*>(current)->click();
    pumpFrames(stage.frames());
    EXPECT_EQ(entry(menu), nullptr);
    // Picking the dialect already in use closes the menu but does not call select.
    EXPECT_TRUE(chosen.isEmpty());

    QTest::mouseClick(menu->pill(), Qt::LeftButton);
    pumpFrames(stage.frames());
    static_cast<QAbstractButton*>(findElement(entry(menu), QStringLiteral("variant-option-UK")))->click();
    pumpFrames(stage.frames());
    EXPECT_EQ(chosen, QList<EnglishDialect>{EnglishDialect::uk});
    EXPECT_EQ(entry(menu), nullptr);
}

TEST_F(DialectMenu, WithoutASelectionThePillIsDisabledButTheOwnerMayOpenIt)
{
    auto* menu = make({.current = EnglishDialect::uk, .open = true});
    // Leaving out select disables the pill, while open = true still shows the popover. The click
    // below therefore has to change nothing.
    EXPECT_FALSE(menu->pill()->isEnabled());
    pumpFrames(stage.frames());
    EXPECT_NE(entry(menu), nullptr);
    QTest::mouseClick(menu->pill(), Qt::LeftButton);
    pumpFrames(stage.frames());
    EXPECT_NE(entry(menu), nullptr);
}

TEST_F(DialectMenu, ControlledAsksTheOwner)
{
    QList<bool> asked;
    LanguageVariantMenuProps props{.current = EnglishDialect::us,
                                   .select = [&](EnglishDialect d) { chosen.append(d); },
                                   .open = false,
                                   .openChanged = [&](bool open) { asked.append(open); }};
    // Setting open, even to false, hands the open state to the owner: a click only calls
    // openChanged, and the entry stays null until apply brings open = true.
    auto* menu = make(props);
    QTest::mouseClick(menu->pill(), Qt::LeftButton);
    pumpFrames(stage.frames());
    EXPECT_EQ(asked, QList<bool>{true});
    EXPECT_EQ(entry(menu), nullptr);

    props.open = true;
    menu->apply(props);
    pumpFrames(stage.frames());
    // One choice produces two calls, a request to close and the new dialect; the owner's props
    // still say open at this point.
    menu->choose(EnglishDialect::uk);
    EXPECT_EQ(asked, (QList<bool>{true, false}));
    EXPECT_EQ(chosen, QList<EnglishDialect>{EnglishDialect::uk});
}

TEST_F(DialectMenu, OnlyUnreadyDialectsCarryTheTag)
{
    auto* menu = make({.current = EnglishDialect::us,
                       .select = [](EnglishDialect) {},
                       .isReady = [](EnglishDialect d) { return d == EnglishDialect::us; },
                       .open = true});
    pumpFrames(stage.frames());
    EXPECT_EQ(ui::find(entry(menu), QStringLiteral("variant-option-US-needs-setup")), nullptr);
    QWidget* tag = findElement(entry(menu), QStringLiteral("variant-option-UK-needs-setup"));
    ASSERT_NE(tag, nullptr);
    // This is the 93.2 from needsSetupTagWidth, rounded up to whole pixels so the text is not cut.
    EXPECT_EQ(tag->width(), 94);
    EXPECT_EQ(ui::elementTagsOf(tag).first()->spec().id, QStringLiteral("choiceTag:variant-option-UK-needs-setup"));
    EXPECT_GE(entry(menu)->width(), 220);
}

TEST_F(DialectMenu, ATagOfTwoLinesIsTallEnoughForBoth)
{
    // The locale is set before the menu is built, so the tag gets the Polish text, which needs two
    // lines at the tag's width.
    stage.scope()->setAppLocale(Locale(QStringLiteral("pl")));
    auto* menu = make({.current = EnglishDialect::us,
                       .select = [](EnglishDialect) {},
                       .isReady = [](EnglishDialect d) { return d == EnglishDialect::us; },
                       .open = true});
    pumpFrames(stage.frames());
    QWidget* tag = findElement(entry(menu), QStringLiteral("variant-option-UK-needs-setup"));
    ASSERT_NE(tag, nullptr);
    auto* label = tag->findChild<ui::TextView*>();
    ASSERT_NE(label, nullptr);
    EXPECT_EQ(label->plainText(), QStringLiteral("Wymaga konfiguracji"));
    EXPECT_GE(label->height(), label->heightForWidth(label->width()));
    EXPECT_GE(label->height(), 2 * 14) << "two lines of 10.5 px at line height 1.4";
    // geometry() is relative to the direct parent, so these two containment checks rely on the
    // label sitting directly in the tag and the tag directly in the option.
    EXPECT_TRUE(tag->rect().contains(label->geometry()));
    QWidget* option = findElement(entry(menu), QStringLiteral("variant-option-UK"));
    EXPECT_TRUE(option->rect().contains(tag->geometry()));
}

TEST_F(DialectMenu, AFailingSelectionIsReportedAndTheMenuStays)
{
    QStringList reported;
    // The sink holds a reference to the local list, so it is cleared before the test returns; left
    // in place it would write to a dead object on the next detached error.
    setDetachedErrorSink([&](std::exception_ptr, const QString& context) { reported.append(context); });
    auto* menu = make(
        {.current = EnglishDialect::us, .select = [](EnglishDialect) { throw std::runtime_error("navigator"); }});
    QTest::mouseClick(menu->pill(), Qt::LeftButton);
    pumpFrames(stage.frames());
    static_cast<QAbstractButton*>(findElement(entry(menu), QStringLiteral("variant-option-UK")))->click();
    pumpFrames(stage.frames());
    setDetachedErrorSink({});
    EXPECT_EQ(reported.size(), 1);
    EXPECT_TRUE(menu->pill()->isEnabled());
}

class LanguageMenu : public ::testing::Test {
protected:
    void SetUp() override
    {
        menu = new LearnerLanguageHeaderMenu(props(false), stage.window());
        menu->move(600, 20);
        stage.show();
    }

    // Plays the owner: each request is recorded in asked, then answered by applying fresh props
    // with the wanted state. A direct menu->apply(props(...)) in a test skips the request, so it
    // adds nothing to asked. The callback uses menu, so it may run only once SetUp has assigned
    // it.
    LearnerLanguageMenuProps props(bool open)
    {
        return {.choice = &choice, .source = &source, .open = open, .openChanged = [this](bool wanted) {
                    asked.append(wanted);
                    menu->apply(props(wanted));
                }};
    }

    ComponentStage stage;
    // choice is constructed from source and platform, so both must be declared above it; members
    // are initialised in declaration order.
    LearnerLanguageSource source{LearnerLanguageService(Locale(QStringLiteral("de")))};
    RecordingUiLanguagePlatform platform;
    LearnerLanguageChoice choice{source, Locale(QStringLiteral("en")), platform, [](std::exception_ptr) {}};
    LearnerLanguageHeaderMenu* menu = nullptr;
    QList<bool> asked;
};

TEST_F(LanguageMenu, PillNamesTheLanguageInItsOwnFace)
{
    EXPECT_EQ(readAccessible(menu->pill()).name, QStringLiteral("App language: Deutsch"));
    EXPECT_EQ(readAccessible(menu->pill()).identifier, QStringLiteral("ui-language-pill"));
    EXPECT_EQ(menu->pill()->autonym()->plainText(), QStringLiteral("Deutsch"));
    source.change(LearnerLanguageService(Locale(QStringLiteral("ja"))));
    EXPECT_EQ(menu->pill()->autonym()->plainText(), QStringLiteral("日本語"));
    EXPECT_EQ(menu->pill()->autonym()->textStyle().families,
              Typography(Locale(QStringLiteral("ja"))).sans(QFont()).families());
}

TEST_F(LanguageMenu, TheNameStandsLevelWithTheChevron)
{
    // Each name opens with a capital whose stem spans the cap height; its middle is where the
    // eye puts the text. Latin and Cyrillic, in the bundled faces.
    // Each one is a change of language: the texts too, as the product changes them.
    for (const char* code : {"en", "de", "pl", "ru"}) {
        stage.scope()->setAppLocale(Locale(QString::fromLatin1(code)));
        source.change(LearnerLanguageService(Locale(QString::fromLatin1(code))));
        pumpFrames(stage.frames());
        UiLanguagePill* pill = menu->pill();
        // Inside the rounded border: the pill's paper only.
        const QRect inner = pill->rect().adjusted(16, 2, -16, -2);
        const QImage picture = pill->grab(inner).toImage();
        // Maps a part of the pill to picture columns. QRect::right() is the last column inside,
        // hence the + 1 for an end one past it.
        const auto columns = [&](const QWidget* part) {
            const QRect box = part->geometry().translated(-inner.topLeft());
            return std::pair{box.left(), box.right() + 1};
        };
        const auto [chevronLeft, chevronRight] = columns(pill->chevron());
        const std::optional<InkRows> chevron = inkRowsIn(picture, chevronLeft, chevronRight);
        const std::optional<int> stem = firstInkColumn(picture, columns(pill->autonym()).first);
        ASSERT_TRUE(chevron && stem) << code;
        // Only two columns of the first capital's stem are measured; the whole word would include
        // descenders, such as the g in English, and pull the middle down.
        const std::optional<InkRows> capitals = inkRowsIn(picture, *stem, *stem + 2);
        ASSERT_TRUE(capitals) << code;
        EXPECT_NEAR(capitals->middle(), chevron->middle(), 1.0) << code;
        // The chevron is checked against the picture's middle as well, since name and chevron
        // could agree and both sit off centre.
        EXPECT_NEAR(chevron->middle(), picture.height() / 2.0, 1.0) << code;
    }
}

TEST_F(LanguageMenu, ChoosingClosesSwitchesAndFocusesThePill)
{
    QTest::mouseClick(menu->pill(), Qt::LeftButton);
    pumpFrames(stage.frames());
    QWidget* entry = menu->popover()->entry();
    ASSERT_NE(entry, nullptr);
    EXPECT_EQ(entry->width(), 600);
    QWidget* portuguese = findElement(entry, QStringLiteral("ui-language-option-pt-pt"));
    ASSERT_NE(portuguese, nullptr);
    EXPECT_GE(portuguese->height(), 40);
    EXPECT_TRUE(readAccessible(findElement(entry, QStringLiteral("ui-language-option-de"))).state.selected);
    EXPECT_NE(ui::find(entry, QStringLiteral("ui-language-option-zh-hant")), nullptr);

    static_cast<QAbstractButton*>(portuguese)->click();
    pumpFrames(stage.frames(), 2);
    // The choice goes through the owner as well: the click on the pill asked for true, the option
    // asks for false.
    EXPECT_EQ(asked, (QList<bool>{true, false}));
    EXPECT_EQ(menu->popover()->entry(), nullptr);
    EXPECT_EQ(menu->pill()->autonym()->plainText(), QStringLiteral("Português (Portugal)"));
    EXPECT_TRUE(menu->pill()->hasFocus());
    EXPECT_EQ(platform.saved.size(), 1);
}

TEST_F(LanguageMenu, TheChevronTurnsHalfRoundOverOneHundredAndEightyMilliseconds)
{
    ManualAnimationDriver animations;
    KeptRunningAnimation running;
    EXPECT_EQ(menu->pill()->chevron()->props().turns, 0);
    menu->apply(props(true));
    // Animation time is moved by hand. The turn runs evenly from 0 to 0.5 over 180 ms, so 90 ms
    // gives 0.25.
    animations.advanceBy(std::chrono::milliseconds(90));
    EXPECT_NEAR(menu->pill()->chevron()->props().turns, 0.25, 0.01);
    animations.advanceBy(std::chrono::milliseconds(90));
    EXPECT_EQ(menu->pill()->chevron()->props().turns, 0.5);
    // Closing turns it back over the same time.
    menu->apply(props(false));
    // 45 of 180 ms is a quarter of the way back: 0.5 - 0.125 = 0.375. A symmetric easing curve
    // would pass the halfway check above but miss this one.
    animations.advanceBy(std::chrono::milliseconds(45));
    EXPECT_NEAR(menu->pill()->chevron()->props().turns, 0.375, 0.01);
    animations.advanceBy(std::chrono::milliseconds(135));
    EXPECT_EQ(menu->pill()->chevron()->props().turns, 0);
}

TEST_F(LanguageMenu, EscapeClosesOnlyWhatIsOpen)
{
    menu->pill()->setFocus();
    QTest::keyClick(menu->pill(), Qt::Key_Escape);
    EXPECT_TRUE(asked.isEmpty());
    menu->apply(props(true));
    pumpFrames(stage.frames(), 2);
    QWidget* focused = QApplication::focusWidget();
    ASSERT_NE(focused, nullptr);
    // Focus has moved into the popover by itself; Escape is sent from there, and closing gives
    // focus back to the pill.
    EXPECT_TRUE(menu->popover()->entry()->isAncestorOf(focused));
    QTest::keyClick(focused, Qt::Key_Escape);
    EXPECT_EQ(asked, QList<bool>{false});
    EXPECT_TRUE(menu->pill()->hasFocus());
}

TEST_F(LanguageMenu, ThePopoverIsARoundedCard)
{
    // A backdrop of its own colour, as the product's pages paint theirs.
    auto* backdrop = new QWidget(stage.window());
    backdrop->setGeometry(stage.window()->rect());
    backdrop->setAutoFillBackground(true);
    QPalette blue = backdrop->palette();
    blue.setColor(QPalette::Window, QColor(0x40, 0x60, 0xC0));
    backdrop->setPalette(blue);
    backdrop->show();
    // A new child is stacked on top of its siblings, so without lowering it the backdrop would
    // cover the menu.
    backdrop->lower();
    menu->apply(props(true));
    pumpFrames(stage.frames(), 2);
    QWidget* card = findElement(menu->popover()->entry(), QStringLiteral("ui-language-popover"));
    ASSERT_NE(card, nullptr);
    // The whole window is grabbed, not the card alone, so the corners show what is really painted
    // behind them.
    const QImage picture = stage.window()->grab().toImage();
    const QRect box(card->mapTo(stage.window(), QPoint()), card->size());
    // A point 1 px in from a corner lies 15 * 1.41 = 21.2 px from the centre of the 16 px curve,
    // clearly outside it.
    const QColor backdropColor = blue.color(QPalette::Window);
    // The 16 px corners leave the backdrop showing; nothing square is painted over them.
    for (const QPoint corner : {box.topLeft() + QPoint(1, 1), box.topRight() + QPoint(-1, 1),
                                box.bottomLeft() + QPoint(1, -1), box.bottomRight() + QPoint(-1, -1)})
        EXPECT_EQ(picture.pixelColor(corner), backdropColor) << corner.x() << "," << corner.y();
}

TEST_F(LanguageMenu, NarrowWindowGivesTwoColumns)
{
    stage.window()->resize(899, 1004);
    menu->apply(props(true));
    pumpFrames(stage.frames());
    QWidget* entry = menu->popover()->entry();
    QWidget* first = findElement(entry, uiLanguageOptionId(LearnerLanguageAutonyms::all()[0]));
    QWidget* third = findElement(entry, uiLanguageOptionId(LearnerLanguageAutonyms::all()[2]));
    ASSERT_TRUE(first && third);
    // In two columns the third option starts the second row, under the first; in three it would
    // stand beside it.
    EXPECT_EQ(first->x(), third->x());
    EXPECT_GE(first->height(), 44);
    EXPECT_EQ(entry->width(), 560);
}

} // namespace
} // namespace kelmora::test
