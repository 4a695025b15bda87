/*
 * Tests the action button and the result panel that is built from such buttons. The first group
 * calls actionButtonLook, a function from the props and a hover flag to colours, sizes and text
 * style, so it needs no window. The widget tests put real buttons on a ComponentStage and check
 * clicks, accessibility, focus outline, fonts and sizing. The panel tests do the same for
 * CheckResultScreen, with most weight on its layout at given widths and on what remains of the old
 * props after apply().
 */
#include "app/components/actions/action_button.h"
#include "app/components/actions/check_result_screen.h"
#include "app/components/actions/focus_outline.h"
#include "app/components/foundation/decorated_box.h"
#include "app/components/foundation/design_tokens.h"
#include "app/components/foundation/product_theme.h"
#include "app/components/foundation/text_view.h"
#include "app/components/foundation/visual_element.h"
#include "app/texts/learner_typography.h"
#include "base/detached_task.h"
#include "tests/support/accessibility_readers.h"
#include "tests/support/component_stage.h"
#include "tests/support/qt_message_recorder.h"
#include "tests/support/qt_printers.h"
#include "tests/support/ui_lookup.h"

#include <QFontInfo>
#include <QTest>
#include <QVBoxLayout>

#include <gtest/gtest.h>

namespace kelmora::test {
namespace {

QColor role(QRgb value)
{
    return DesignTokens::color(value);
}

// Looks at the last background layer, where the look keeps its border. Gives no value for a look
// without layers or without a border, so comparing it with a colour fails and does not crash.
std::optional<QColor> borderOf(const ActionButtonLook& look)
{
    if (look.background.isEmpty() || !look.background.last().border)
        return std::nullopt;
    return look.background.last().border->color;
}

// There is no separate enabled flag: an action counts as enabled when press is set, so leaving it
// empty is how the tests make a disabled button.
ActionButtonProps cta(ActionButtonVariant variant, bool enabled)
{
    ActionButtonProps props;
    props.label = QStringLiteral("Continue");
    props.variant = variant;
    if (enabled)
        props.press = [] {};
    return props;
}

// goldWhenDisabled keeps the gold face and ink label on a disabled action but does not bring back
// the hover: the last two rows pass hovered as true and still expect no highlight.
TEST(ActionButtonLook, PrimaryByState)
{
    struct Case {
        const char* name;
        bool enabled;
        bool goldWhenDisabled;
        bool hovered;
        bool gold;
        QRgb label;
        bool highlight;
    };
    const Case cases[] = {
        {"enabled", true, false, false, true, Palette::ink, false},
        {"enabled hovered", true, false, true, true, Palette::ink, true},
        {"disabled", false, false, true, false, Palette::paper, false},
        {"disabled gold", false, true, true, true, Palette::ink, false},
    };
    for (const Case& c : cases) {
        ActionButtonProps props = cta(ActionButtonVariant::primary, c.enabled);
        props.goldWhenDisabled = c.goldWhenDisabled;
        const ActionButtonLook look = actionButtonLook(props, c.hovered);
        EXPECT_EQ(look.labelColor, role(c.label)) << c.name;
        EXPECT_EQ(look.hoverLook, c.highlight) << c.name;
        if (c.gold) {
            // Gold is drawn as a gradient, the second alternative of the variant, so a flat fill
            // beside it must stay unset. The grey of a disabled action is the opposite: a single
            // layer with a plain fill.
            EXPECT_FALSE(look.background.first().fill.has_value()) << c.name;
            EXPECT_EQ(look.background.first().gradient.index(), 1u) << c.name;
        } else {
            ASSERT_EQ(look.background.size(), 1) << c.name;
            EXPECT_EQ(look.background.first().fill, role(Palette::disabledGrey)) << c.name;
        }
        EXPECT_EQ(look.minimumSize, QSizeF(160, 52)) << c.name;
        EXPECT_EQ(look.padding, QMargins(32, 16, 32, 16)) << c.name;
    }
}

// Each style changes its own part of the look: surface the fill, border the border's colour, and
// borderAndForeground the border and the label. At rest all three look the same, so the choice
// shows only under the pointer.
TEST(ActionButtonLook, SecondaryHoverStyles)
{
    struct Case {
        SecondaryActionHover hover;
        QRgb fill;
        QRgb border;
        QRgb label;
    };
    const Case cases[] = {
        {SecondaryActionHover::surface, Palette::hoverTint, Palette::controlBorder, Palette::mutedInk},
        {SecondaryActionHover::border, Palette::paper, Palette::ink, Palette::mutedInk},
        {SecondaryActionHover::borderAndForeground, Palette::paper, Palette::ink, Palette::ink},
    };
    for (const Case& c : cases) {
        ActionButtonProps props = cta(ActionButtonVariant::secondary, true);
        props.secondaryHover = c.hover;
        const ActionButtonLook hovered = actionButtonLook(props, true);
        EXPECT_EQ(hovered.background.first().fill, role(c.fill));
        EXPECT_EQ(borderOf(hovered), role(c.border));
        EXPECT_EQ(hovered.labelColor, role(c.label));
        const ActionButtonLook rest = actionButtonLook(props, false);
        EXPECT_EQ(rest.background.first().fill, role(Palette::paper));
        EXPECT_EQ(borderOf(rest), role(Palette::controlBorder));
        EXPECT_EQ(rest.labelColor, role(Palette::mutedInk));
        EXPECT_EQ(rest.background.first().border->width, 1.5);
    }
}

// Without press, neither the real hover, nor forcedHover, nor focused has any effect. With press
// set, forcedHover gives the hover look even though the hover flag passed in is false.
TEST(ActionButtonLook, ForcedHoverNeverOnADisabledAction)
{
    for (ActionButtonVariant variant :
         {ActionButtonVariant::primary, ActionButtonVariant::secondary, ActionButtonVariant::text}) {
        ActionButtonProps props = cta(variant, false);
        props.forcedHover = true;
        props.focused = true;
        EXPECT_FALSE(actionButtonLook(props, true).hoverLook);
        EXPECT_FALSE(actionButtonLook(props, true).showsFocusOutline);
        props.press = [] {};
        EXPECT_TRUE(actionButtonLook(props, false).hoverLook);
        EXPECT_TRUE(actionButtonLook(props, false).showsFocusOutline);
    }
}

TEST(ActionButtonLook, DisabledOpacityOnlyOnPillsWhileDisabled)
{
    for (ActionButtonVariant variant :
         {ActionButtonVariant::primary, ActionButtonVariant::secondary, ActionButtonVariant::text}) {
        ActionButtonProps props = cta(variant, false);
        props.disabledOpacity = 0.45;
        // disabledOpacity does not reach the text variant, which stays at 1, while both pills take
        // 0.45. Once press is set, the value is ignored by all three.
        EXPECT_EQ(actionButtonLook(props, false).opacity, variant == ActionButtonVariant::text ? 1 : 0.45);
        props.press = [] {};
        EXPECT_EQ(actionButtonLook(props, false).opacity, 1);
    }
}

TEST(ActionButtonLook, CompactAndGivenSizes)
{
    ActionButtonProps compact = cta(ActionButtonVariant::primary, true);
    compact.compact = true;
    // Compact drops the minimum width from 160 to 0 and the height from 52 to 36, and takes the
    // vertical padding away, so the height comes from the minimum size.
    EXPECT_EQ(actionButtonLook(compact, false).minimumSize, QSizeF(0, 36));
    EXPECT_EQ(actionButtonLook(compact, false).padding, QMargins(20, 0, 20, 0));
    ActionButtonProps secondary = cta(ActionButtonVariant::secondary, true);
    EXPECT_EQ(actionButtonLook(secondary, false).minimumSize, QSizeF(0, 48));
    EXPECT_EQ(actionButtonLook(secondary, false).padding, QMargins(26, 14, 26, 14));
    // A given size replaces the variant's minimum even where it is smaller: 40 is used and not the
    // usual 48.
    secondary.fixedSize = QSizeF(200, 40);
    EXPECT_EQ(actionButtonLook(secondary, false).minimumSize, QSizeF(200, 40));
}

TEST(ActionButtonLook, FixedSizeMakesATextActionTheBorderedPill)
{
    ActionButtonProps props = cta(ActionButtonVariant::text, true);
    ui::TextStyle ignored;
    // An odd size on purpose: the plain form must take it over, and the bordered form must put its
    // own 13.5 bold in its place.
    ignored.fontSize = 30;
    props.textStyle = ignored;
    const ActionButtonLook plain = actionButtonLook(props, false);
    EXPECT_TRUE(plain.background.isEmpty());
    EXPECT_EQ(plain.labelStyle.fontSize, 30);
    EXPECT_EQ(plain.padding, QMargins());

    // Setting fixedSize is what switches the text variant to the bordered form, with a fill, a
    // border and a padding that the plain form does not have.
    props.fixedSize = QSizeF(180, 44);
    const ActionButtonLook bordered = actionButtonLook(props, true);
    EXPECT_EQ(bordered.labelStyle.fontSize, 13.5);
    EXPECT_EQ(bordered.labelStyle.weight, QFont::Bold);
    EXPECT_EQ(bordered.padding, QMargins(20, 12, 20, 12));
    // The border does not change on hover.
    EXPECT_EQ(borderOf(bordered), role(Palette::controlBorder));
    EXPECT_EQ(bordered.background.first().fill, role(Palette::hoverTint));
}

TEST(ActionButtonLook, LinkHoverUnderlinesInDeepInk)
{
    ActionButtonProps props = cta(ActionButtonVariant::text, true);
    // With the link hover, deep ink replaces even a textColor the caller has set, and the text is
    // underlined. No background appears, so the action still reads as a link.
    props.textHover = TextActionHover::link;
    props.textColor = role(Palette::warmAccent);
    const ActionButtonLook rest = actionButtonLook(props, false);
    EXPECT_EQ(rest.labelColor, role(Palette::warmAccent));
    EXPECT_FALSE(rest.labelStyle.underline);
    const ActionButtonLook hovered = actionButtonLook(props, true);
    EXPECT_EQ(hovered.labelColor, role(Palette::deepInk));
    EXPECT_TRUE(hovered.labelStyle.underline);
    EXPECT_TRUE(hovered.background.isEmpty());
}

// The buttons are made as children of the stage's window and so belong to it; the tests hold plain
// pointers and delete a button just where the next case needs an empty window.
class ActionButtonWidget : public ::testing::Test {
protected:
    ComponentStage stage;
};

TEST_F(ActionButtonWidget, PressesOnceAndSpeaksItsNode)
{
    int presses = 0;
    ActionButtonProps props = cta(ActionButtonVariant::primary, true);
    props.press = [&] { ++presses; };
    props.semanticsIdentifier = QStringLiteral("welcome-continue");
    props.semanticsValue = QStringLiteral("ready");
    props.key = QStringLiteral("welcome-continue-key");
    auto* button = new ActionButton(props, stage.window());
    stage.show();
    button->move(40, 40);

    QTest::mouseClick(button, Qt::LeftButton);
    EXPECT_EQ(presses, 1);
    // The key serves to look the widget up, and the semantics identifier is what accessibility
    // reports; they are separate values.
    EXPECT_EQ(ui::find(stage.window(), QStringLiteral("welcome-continue-key")), button);
    const AccessibleReading reading = readAccessible(button);
    EXPECT_EQ(reading.identifier, QStringLiteral("welcome-continue"));
    EXPECT_EQ(reading.name, QStringLiteral("Continue"));
    EXPECT_EQ(reading.value, QStringLiteral("ready"));
    EXPECT_EQ(reading.role, QAccessible::Button);
    // The label inside must not show up as a node of its own, or a screen reader would speak the
    // text twice.
    EXPECT_EQ(reading.childCount, 0);
    // A lower bound and not an exact size, because the label's width depends on the font in use.
    EXPECT_GE(button->width(), 160);
    EXPECT_GE(button->height(), 52);
}

// A missing press disables the QWidget itself, so Qt drops the click, and the accessible state
// says disabled as well.
TEST_F(ActionButtonWidget, WithoutAnActionItIsDisabledAndIgnoresClicks)
{
    auto* button = new ActionButton(cta(ActionButtonVariant::primary, false), stage.window());
    stage.show();
    QTest::mouseClick(button, Qt::LeftButton);
    EXPECT_FALSE(button->isEnabled());
    EXPECT_TRUE(readAccessible(button).state.disabled);
}

TEST_F(ActionButtonWidget, AThrowingActionIsReportedAndTheButtonStays)
{
    int presses = 0;
    ActionButtonProps props = cta(ActionButtonVariant::secondary, true);
    // Counts before it throws, so the count shows that the second click ran the action again after
    // the first one had failed.
    props.press = [&] {
        ++presses;
        throw std::runtime_error("navigator state");
    };
    auto* button = new ActionButton(props, stage.window());
    stage.show();
    QStringList reported;
    // The exception must end here and not travel through Qt's event handling, which does not
    // support exceptions thrown from handlers.
    setDetachedErrorSink([&](std::exception_ptr, const QString& context) { reported.append(context); });
    QTest::mouseClick(button, Qt::LeftButton);
    QTest::mouseClick(button, Qt::LeftButton);
    // Has to be reset before the test ends: the sink refers to the local list, and a later report
    // would write to it after its life is over.
    setDetachedErrorSink({});
    EXPECT_EQ(presses, 2);
    EXPECT_EQ(reported.size(), 2);
    EXPECT_TRUE(button->isEnabled());
}

TEST_F(ActionButtonWidget, FocusOutlineLiesFourUnitsOutsideOnlyWhileEnabled)
{
    ActionButtonProps props = cta(ActionButtonVariant::secondary, true);
    props.focused = true;
    auto* button = new ActionButton(props, stage.window());
    button->setGeometry(100, 100, 200, 48);
    stage.show();
    FocusOutline* outline = button->focusOutline();
    ASSERT_NE(outline, nullptr);
    EXPECT_TRUE(outline->isVisible());
    // The outline reaches 6 pixels past the button on each side: 100 - 6 = 94, 200 + 12 = 212 and
    // 48 + 12 = 60.
    EXPECT_EQ(outline->geometry(), QRect(94, 94, 212, 60));
    // The outline covers the button's area, so without this attribute it could take the clicks
    // meant for the button.
    EXPECT_TRUE(outline->testAttribute(Qt::WA_TransparentForMouseEvents));
    button->move(50, 60);
    // The outline follows when the button moves: 50 - 6 = 44 and 60 - 6 = 54.
    EXPECT_EQ(outline->geometry().topLeft(), QPoint(44, 54));

    // focused is still true in these props; losing the action alone is enough to hide the outline.
    props.press = {};
    button->apply(props);
    EXPECT_FALSE(outline->isVisible());
}

TEST_F(ActionButtonWidget, UnderTheProductThemeTheBorderedTextFormIsInTheSameFaceAsThePlainOne)
{
    // As at start-up: the theme on the root, which every widget below inherits.
    applyProductTheme(stage.window(), buildProductTheme(Locale(QStringLiteral("en"))));
    ActionButtonProps bordered = cta(ActionButtonVariant::text, true);
    bordered.label = QStringLiteral("Cancel");
    bordered.fixedSize = QSizeF(94.4, 39);
    ActionButtonProps plain = cta(ActionButtonVariant::text, true);
    plain.label = QStringLiteral("Try again");
    auto* cancel = new ActionButton(bordered, stage.window());
    auto* retry = new ActionButton(plain, stage.window());
    stage.show();
    // QFontInfo tells which family is really used, while QFont repeats what was asked for. The
    // text style is resolved against the label's own font, so a face inherited from the theme
    // counts too.
    const auto faceOf = [](const ActionButton* button) {
        return QFontInfo(button->label()->textStyle().font(button->label()->font())).family();
    };
    EXPECT_EQ(faceOf(cancel), faceOf(retry));
    // Comparing the two forms with each other would also pass if both were wrong, so one of them
    // is checked against the product's sans face.
    EXPECT_EQ(faceOf(retry), QFontInfo(Typography(Locale(QStringLiteral("en"))).sans(QFont())).family());
}

TEST_F(ActionButtonWidget, LongLabelKeepsOneLineInsideThePadding)
{
    ActionButtonProps props = cta(ActionButtonVariant::primary, true);
    props.label = QStringLiteral("A very long call to action label that cannot fit");
    props.fixedSize = QSizeF(180, 52);
    auto* button = new ActionButton(props, stage.window());
    stage.show();
    EXPECT_EQ(button->size(), QSize(180, 52));
    // With a width of 180 and a right padding of 32, the label has to end by 148.
    EXPECT_LE(button->label()->geometry().right(), 180 - 32);
    // Makes sure the label really was held below the width it asks for; with a short text the
    // check above would prove little.
    EXPECT_LT(button->label()->width(), button->label()->sizeHint().width());
}

TEST_F(ActionButtonWidget, EveryTextFormSizesItselfWithoutAQtWarning)
{
    struct Case {
        const char* name;
        std::optional<QSizeF> fixedSize;
        std::optional<QSizeF> minimumSize;
    };
    const Case cases[] = {
        {"plain", std::nullopt, std::nullopt},
        {"given minimum", std::nullopt, QSizeF(80, 30)},
        {"bordered", QSizeF(98, 48), std::nullopt},
    };
    for (const Case& c : cases) {
        QtMessageRecorder recorder;
        ActionButtonProps props = cta(ActionButtonVariant::text, true);
        props.fixedSize = c.fixedSize;
        props.minimumSize = c.minimumSize;
        auto* button = new ActionButton(props, stage.window());
        stage.show();
        // Qt writes a warning when a widget is given a negative minimum size. A form without a
        // size of its own must therefore not pass on an unset or negative one, which the two
        // checks below look at directly.
        EXPECT_EQ(QtMessageRecorder::messages, QStringList()) << c.name;
        EXPECT_GE(button->minimumWidth(), 0) << c.name;
        EXPECT_GE(button->minimumHeight(), 0) << c.name;
        // Leaves the window without a button, so the next case is shown and measured alone.
        delete button;
    }
}

// The panel's actionHeight becomes the button's minimum height unless the action brings its own:
// 44 from the panel, then 50 once action.height is set. The width stays at 0, so the label decides
// it.
TEST(ResultActionCta, TakesThePanelsHeightAndCompactness)
{
    CheckResultProps panel;
    panel.actionHeight = 44;
    panel.compactActions = true;
    ResultAction action{.ring = true, .label = QStringLiteral("Retry"), .secondary = true};
    const ActionButtonProps props = resultActionCta(action, panel);
    EXPECT_EQ(props.variant, ActionButtonVariant::secondary);
    EXPECT_EQ(props.minimumSize, QSizeF(0, 44));
    EXPECT_TRUE(props.compact);
    EXPECT_TRUE(props.ring);
    action.height = 50;
    EXPECT_EQ(resultActionCta(action, panel).minimumSize, QSizeF(0, 50));
}

class ResultPanel : public ::testing::Test {
protected:
    ComponentStage stage;
};

TEST_F(ResultPanel, DefaultIdsAndNoBodyGapWhenTheBodyIsEmpty)
{
    CheckResultProps props;
    props.title = QStringLiteral("Microphone blocked");
    props.body = QStringLiteral("Allow it in the settings.");
    props.iconGlyph = Glyph::mic;
    auto* panel = new CheckResultScreen(props, stage.window());
    stage.show();
    panel->adjustSize();
    // These identifiers are used when the props name none, so a search for them finds the parts of
    // a panel with default props.
    for (const char* id : {"r11-result-icon", "r11-result-title", "r11-result-body"}) {
        QWidget* element = findElement(stage.window(), QString::fromLatin1(id));
        ASSERT_NE(element, nullptr);
        EXPECT_EQ(ui::accessibilityIdentifierOf(element), QString::fromLatin1(id));
    }
    EXPECT_EQ(panel->badge()->size(), QSize(60, 60));
    // The badge is 60 high and the gap below it 18, so the title starts at 78.
    EXPECT_EQ(panel->title()->geometry().top(), 60 + 18);
    const int withBody = panel->sizeHint().height();

    props.body.clear();
    panel->apply(props);
    panel->adjustSize();
    EXPECT_FALSE(panel->body()->isVisibleTo(panel));
    // Removing the body must save its text height and also the gap of 12 above it. A panel that
    // just hid the text would leave that gap and be 12 too tall. The hidden body can still be
    // asked for its height at the panel's width.
    EXPECT_EQ(withBody - panel->sizeHint().height(), 12 + panel->body()->heightForWidth(panel->width()));
}

TEST_F(ResultPanel, VerticalActionsHaveOneSpacingBetweenThem)
{
    CheckResultProps props;
    props.title = QStringLiteral("Try again");
    props.actions = {ResultAction{.label = QStringLiteral("Retry"), .press = [] {}},
                     ResultAction{.label = QStringLiteral("Skip"), .press = [] {}, .secondary = true}};
    props.verticalActions = true;
    props.actionSpacing = 10;
    auto* panel = new CheckResultScreen(props, stage.window());
    stage.show();
    panel->adjustSize();
    ASSERT_EQ(panel->actions().size(), 2);
    // QRect::bottom() is top + height - 1, so the free space between two rectangles needs a
    // further 1 taken off.
    EXPECT_EQ(panel->actions()[1]->geometry().top() - panel->actions()[0]->geometry().bottom() - 1, 10);

    props.verticalActions = false;
    panel->apply(props);
    panel->adjustSize();
    // actionSpacing is still 10 here, yet the gap in a row is 8: side by side the actions keep a
    // fixed distance, and the given spacing counts for stacked actions and wrapped runs.
    EXPECT_EQ(panel->actions()[1]->geometry().left() - panel->actions()[0]->geometry().right() - 1, 8);
}

// A panel narrower than its primary's label (a phone's width): the action is held to the panel's
// width, and the panel is as tall as its content at that width, so nothing is cut at its bottom.
TEST_F(ResultPanel, AnActionWiderThanThePanelIsHeldToItsWidthAndNothingIsCut)
{
    CheckResultProps props;
    props.title = QStringLiteral("Allow speech recognition");
    props.body = QStringLiteral("Kelmora needs speech recognition access to check the words you say.");
    props.actions = {ResultAction{.label = QStringLiteral("Open the speech recognition settings of this system"),
                                  .press = [] {},
                                  .height = 52},
                     ResultAction{.label = QStringLiteral("Check again"), .press = [] {}, .secondary = true}};
    props.verticalActions = true;
    props.actionSpacing = 16;
    auto* host = new QWidget(stage.window());
    auto* column = new QVBoxLayout(host);
    column->setContentsMargins(0, 0, 0, 0);
    auto* panel = new CheckResultScreen(props, host);
    column->addWidget(panel);
    // The stretch takes up the rest of the 800, so the panel gets the height it asks for. Without
    // it the panel would be stretched, and content cut at the bottom would go unseen.
    column->addStretch(1);
    host->setGeometry(0, 0, 240, 800);
    stage.show();
    ASSERT_EQ(panel->actions().size(), 2);
    const ActionButton* primary = panel->actions().first();
    // A condition for the test itself: if the label fitted into 240, nothing would have to be held
    // back and the checks below would pass without meaning.
    ASSERT_GT(primary->sizeHint().width(), 240);
    EXPECT_EQ(primary->width(), 240);
    EXPECT_LE(primary->label()->geometry().right(), 240 - primary->look().padding.right());
    const ActionButton* last = panel->actions().last();
    // The button's geometry is relative to its parent, so its lower edge is mapped into the panel
    // before it is compared with the panel's height.
    EXPECT_LE(last->mapTo(panel, QPoint(0, last->height())).y(), panel->height());
    EXPECT_EQ(panel->body()->height(), panel->body()->heightForWidth(240)) << "the body's lines show whole";
    // A layout holding the panel measures its height at no more than the width it gives.
    EXPECT_LE(panel->minimumSizeHint().width(), 240);
}

TEST_F(ResultPanel, RowActionsTooWideForThePanelWrapWithTheActionSpacingBetweenRuns)
{
    CheckResultProps props;
    props.title = QStringLiteral("Try again");
    props.actions = {ResultAction{.label = QStringLiteral("Send the message again"), .press = [] {}},
                     ResultAction{.label = QStringLiteral("Edit message"), .press = [] {}, .secondary = true}};
    props.actionSpacing = 8;
    auto* panel = new CheckResultScreen(props, stage.window());
    stage.show();
    // The width at which both actions just fit in one row, taken from their size hints so that it
    // holds for any font. The panel is then made 20 narrower, which forces the second action into
    // a run of its own.
    const int together = panel->actions()[0]->sizeHint().width() + 8 + panel->actions()[1]->sizeHint().width();
    panel->resize(together - 20, panel->heightForWidth(together - 20));
    // Lets posted layout requests run, so that the positions read below belong to the new width.
    QCoreApplication::processEvents();
    const QRect first = panel->actions()[0]->geometry();
    const QRect second = panel->actions()[1]->geometry();
    EXPECT_EQ(second.top() - first.bottom() - 1, 8) << "the second action starts a run of its own";
    EXPECT_NEAR(second.center().x(), first.center().x(), 1) << "a centred panel centres each run";
    // The actions lie in a widget inside the panel, so their coordinates have to be mapped before
    // they say anything about the panel's height.
    const QWidget* row = panel->actions()[1]->parentWidget();
    EXPECT_LE(row->mapTo(panel, second.bottomLeft()).y(), panel->height()) << "the panel is as tall as both runs";
}

TEST_F(ResultPanel, AReusedButtonAnswersOnlyToItsNewAction)
{
    // Derives all names from one id: "retry" gives the label "RETRY", the identifier "retry" and,
    // if keyed, the key "retry-key". A name left over from the old action can thus be told from
    // the new ones.
    const auto action = [](const char* id, bool keyed) {
        return ResultAction{.label = QString::fromLatin1(id).toUpper(),
                            .press = [] {},
                            .key = keyed ? std::optional<QString>(QString::fromLatin1(id) + QStringLiteral("-key"))
                                         : std::nullopt,
                            .semanticsIdentifier = QString::fromLatin1(id)};
    };
    struct Case {
        const char* name;
        QList<ResultAction> before;
        QList<ResultAction> after;
        const char* gone;
        const char* found;
    };
    // The first two rows remove the leading action and look for it by key and by identifier. The
    // third goes from an action with a key to one without, where the old key must be cleared and
    // not just left in place.
    const Case cases[] = {
        {"the first of two goes",
         {action("retry", true), action("edit", true)},
         {action("edit", true)},
         "retry-key",
         "edit-key"},
        {"by its identifier", {action("retry", true), action("edit", true)}, {action("edit", true)}, "retry", "edit"},
        {"to an action without a key", {action("retry", true)}, {action("skip", false)}, "retry-key", "skip"},
    };
    for (const Case& c : cases) {
        CheckResultProps props;
        props.title = QStringLiteral("Something went wrong");
        props.actions = c.before;
        auto* panel = new CheckResultScreen(props, stage.window());
        stage.show();
        props.actions = c.after;
        panel->apply(props);
        ASSERT_EQ(panel->actions().size(), 1) << c.name;
        ActionButton* button = panel->actions().first();
        // The old name must find nothing, or a lookup for "retry" would return a button that now
        // carries out another action.
        EXPECT_EQ(ui::find(panel, QString::fromLatin1(c.gone)), nullptr) << c.name;
        EXPECT_EQ(ui::find(panel, QString::fromLatin1(c.found)), button) << c.name;
        const AccessibleReading reading = readAccessible(button);
        // The accessible identifier and name have to change together with the action, since a
        // screen reader would otherwise announce the old one.
        EXPECT_EQ(reading.identifier, c.after.first().semanticsIdentifier) << c.name;
        EXPECT_EQ(reading.name, c.after.first().label) << c.name;
        // Removes this case's panel from the shared window before the next one is built, as the
        // cases use the same ids.
        delete panel;
    }
}

} // namespace
} // namespace kelmora::test
