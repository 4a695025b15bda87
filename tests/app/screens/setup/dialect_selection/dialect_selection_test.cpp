/*
 * Drives the dialect selection screen as a user would: it finds elements by key, reads their texts
 * and props, and sends mouse clicks. The fixture builds the screen on a stage window with
 * callbacks that write to its own list of chosen dialects and its back counter, so a test clicks
 * and then reads those two members. GoogleTest makes a new fixture for each test, so no click
 * carries over.
 */
#include "app/components/actions/action_button.h"
#include "app/components/foundation/text_view.h"
#include "app/components/foundation/visual_element.h"
#include "app/components/wizard_frame/onboarding_stepper.h"
#include "app/components/wizard_frame/top_header.h"
#include "app/screens/setup/dialect_selection/dialect_selection_screen.h"
#include "app/screens/setup/entry_product_area/entry_product_area.h"
#include "app/texts/localization_scope.h"
#include "tests/support/accessibility_readers.h"
#include "tests/support/component_stage.h"
#include "tests/support/frame_pump.h"
#include "tests/support/screenshot.h"
#include "tests/support/ui_lookup.h"

#include <QTest>

#include <gtest/gtest.h>

namespace kelmora::test {
namespace {

class DialectSelection : public ::testing::Test {
protected:
    void SetUp() override
    {
        screen = new DialectSelectionScreen(
            {.onSelect = [this](EnglishDialect dialect) { chosen.append(dialect); }, .onBack = [this] { ++backs; }},
            stage.window());
        // The size is set by hand before the stage is shown, so the gap between the two choices is
        // measured on a known layout.
        screen->setGeometry(0, 0, 1440, 1004);
        stage.show();
    }

    ComponentStage stage;
    DialectSelectionScreen* screen = nullptr;
    QList<EnglishDialect> chosen;
    int backs = 0;
};

TEST_F(DialectSelection, FirstStepCurrentWithItsTexts)
{
    const OnboardingStep* first = screen->stepper()->steps().first();
    EXPECT_TRUE(first->props().current);
    for (const OnboardingStep* step : screen->stepper()->steps())
        EXPECT_FALSE(step->props().done);
    struct Case {
        QString id;
        QString text;
    };
    const Case cases[] = {
        {QStringLiteral("choose-variant-kicker"), QStringLiteral("FIRST STEP")},
        {QStringLiteral("choose-variant-heading"), QStringLiteral("Which English do you want to learn now?")},
        {QStringLiteral("choose-variant-body"),
         QStringLiteral("This setting applies to the whole app, whichever tutor you choose.\nYou can change it at any "
                        "time.")},
    };
    for (const Case& c : cases) {
        auto* text = findElement<ui::TextView>(screen, c.id);
        // Stops the test on a wrong id, since the next line reads through the pointer.
        ASSERT_NE(text, nullptr);
        EXPECT_EQ(text->plainText(), c.text);
    }
    // Pills asked for without a dialect: the header shows none.
    EXPECT_EQ(screen->area()->header()->pills(), nullptr);
    EXPECT_EQ(ui::find(screen, QStringLiteral("variant-pill")), nullptr);
}

TEST_F(DialectSelection, ChoicesAreGoldRingedAndNamedInEveryLanguage)
{
    stage.scope()->setAppLocale(Locale(QStringLiteral("de")));
    // The locale switch needs frames to reach the screen before its texts are read.
    pumpFrames(stage.frames());
    struct Case {
        QString key;
        QString identifier;
        QString label;
        EnglishDialect dialect;
    };
    // Both labels are expected in their English form although the locale is German.
    const Case cases[] = {
        {QStringLiteral("select-dialect-us"), QStringLiteral("choose-variant-us"), QStringLiteral("English US"),
         EnglishDialect::us},
        {QStringLiteral("select-dialect-uk"), QStringLiteral("choose-variant-uk"), QStringLiteral("English UK"),
         EnglishDialect::uk},
    };
    for (const Case& c : cases) {
        auto* button = findElement<ActionButton>(screen, c.key);
        ASSERT_NE(button, nullptr);
        EXPECT_EQ(readAccessible(button).identifier, c.identifier);
        EXPECT_EQ(button->label()->plainText(), c.label);
        EXPECT_TRUE(button->props().ring);
        EXPECT_EQ(button->props().variant, ActionButtonVariant::primary);
        QTest::mouseClick(button, Qt::LeftButton);
        // last() needs a non-empty list, so this relies on the click having reached onSelect. In
        // the second pass a lost click shows up too, because us would still be last.
        EXPECT_EQ(chosen.last(), c.dialect);
    }
    const QRect us = screen->choices()[0]->geometry();
    const QRect uk = screen->choices()[1]->geometry();
    // QRect::right() is left + width - 1, hence the extra 1: a button over x 0 to 99 has right()
    // 99, and a neighbour starting at 114 leaves 114 - 99 - 1 = 14 pixels.
    EXPECT_EQ(uk.left() - us.right() - 1, 14);
    // Proves that the switch to German took effect; otherwise the label checks above would say
    // nothing about other languages.
    EXPECT_NE(findElement<ui::TextView>(screen, QStringLiteral("choose-variant-kicker"))->plainText(),
              QStringLiteral("FIRST STEP"));
}

TEST_F(DialectSelection, BackGoesBack)
{
    QTest::mouseClick(findElement(screen, QStringLiteral("back-button")), Qt::LeftButton);
    EXPECT_EQ(backs, 1);
}

TEST_F(DialectSelection, Screenshot)
{
    EXPECT_FALSE(saveScreenshot(stage.window(), QStringLiteral("dialect_selection")).isEmpty());
}

} // namespace
} // namespace kelmora::test
