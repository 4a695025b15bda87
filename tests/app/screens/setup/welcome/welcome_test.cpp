/*
 * Checks the welcome screen in two stages: first the plain functions for its layout, headline and
 * fan of tutors, then the built screen on a stage. Sizes expected from the functions come back as
 * widget geometry in the later tests, so a changed number usually touches both. The fixture's
 * show() has to run before an element is looked up, and presses of the start button are counted in
 * starts.
 */
#include "app/components/actions/action_button.h"
#include "app/components/foundation/text_view.h"
#include "app/components/foundation/visual_element.h"
#include "app/screens/setup/welcome/tutor_presentation.h"
#include "app/screens/setup/welcome/welcome_props.h"
#include "app/screens/setup/welcome/welcome_screen.h"
#include "app/texts/tutor_catalog.h"
#include "tests/support/accessibility_readers.h"
#include "tests/support/component_stage.h"
#include "tests/support/screenshot.h"
#include "tests/support/shared_english_texts_loaded.h"
#include "tests/support/ui_lookup.h"

#include <QAccessible>
#include <QTest>

#include <gtest/gtest.h>

namespace kelmora::test {
namespace {

TEST(WelcomeLayoutTest, SizeClassesByWidth)
{
    struct Case {
        double width;
        WelcomeLayout layout;
    };
    // The classes change at 900 and 375, both inclusive. Below 900 the expected portrait is
    // floor((width - 2 * padding) / 7) - 2, at most 56: 446 is the narrowest width that still
    // gives 56, and 412 gives 53 - 2 = 51. At 374 the padding drops from 20 to 16, so the portrait
    // is a pixel larger than at 375.
    const Case cases[] = {
        {1440, {124, 51.84, 26, 72, true}},
        {900, {124, 51.84, 26, 72, true}},
        {899.9, {56, 30, 22, 20, false}},
        {446, {56, 30, 22, 20, false}},
        {412, {51, 30, 22, 20, false}},
        // Narrower, the seven portraits of a row shrink to fit inside the padding.
        {375, {45, 30, 22, 20, false}},
        {374, {46, 28, 22, 16, false}},
        {360, {44, 28, 22, 16, false}},
    };
    for (const Case& c : cases) {
        const WelcomeLayout layout = welcomeLayoutFor(c.width, 1440);
        EXPECT_EQ(layout.portraitSize, c.layout.portraitSize) << c.width;
        EXPECT_NEAR(layout.headlineSize, c.layout.headlineSize, 1e-9) << c.width;
        EXPECT_EQ(layout.gapBelowFan, c.layout.gapBelowFan) << c.width;
        EXPECT_EQ(layout.horizontalPadding, c.layout.horizontalPadding) << c.width;
        EXPECT_EQ(layout.naturalWidthButton, c.layout.naturalWidthButton) << c.width;
    }
}

TEST(WelcomeHeadline, EmphasisedStretchBetweenTheMarkers)
{
    struct Case {
        QString text;
        WelcomeHeadlineParts parts;
    };
    // The parts are the text before, the emphasised stretch, the text after and the whole without
    // markers. A missing stretch is nullopt, not an empty string.
    const Case cases[] = {
        {QStringLiteral("Speak English\n<em>with Great Minds</em>"),
         {QStringLiteral("Speak English\n"), QStringLiteral("with Great Minds"), QString(),
          QStringLiteral("Speak English\nwith Great Minds")}},
        {QStringLiteral("A <em>b</em> c"),
         {QStringLiteral("A "), QStringLiteral("b"), QStringLiteral(" c"), QStringLiteral("A b c")}},
        // No ordered pair: the whole text, plain, and never a marker shown or read.
        {QStringLiteral("Plain text"),
         {QStringLiteral("Plain text"), std::nullopt, QString(), QStringLiteral("Plain text")}},
        {QStringLiteral("Open <em>only"),
         {QStringLiteral("Open only"), std::nullopt, QString(), QStringLiteral("Open only")}},
        {QStringLiteral("b</em> then <em>a"),
         {QStringLiteral("b then a"), std::nullopt, QString(), QStringLiteral("b then a")}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(welcomeHeadlineParts(c.text), c.parts) << c.text.toStdString();
}

TEST(WelcomeFan, PositionsAndPresentation)
{
    loadAppSharedEnglishTexts();
    // Positions count from 1. Seven portraits stand 102 apart in the first row (6 * 102 = 612),
    // five in the second, which starts at 105 (105 + 4 * 102 = 513).
    EXPECT_EQ(welcomeFanPosition(1), QPointF(0, 0));
    EXPECT_EQ(welcomeFanPosition(7), QPointF(612, 0));
    EXPECT_EQ(welcomeFanPosition(8), QPointF(105, 106));
    EXPECT_EQ(welcomeFanPosition(12), QPointF(513, 106));
    ASSERT_EQ(welcomeFanOrder().size(), 12);
    QSet<QString> portraits;
    for (const QString& id : welcomeFanOrder()) {
        EXPECT_NE(findCatalogTutor(id), nullptr) << id.toStdString();
        portraits.insert(tutorPresentationFor(id).portrait);
    }
    // Every fan tutor has a portrait of its own.
    EXPECT_EQ(portraits.size(), 12);
    // An unknown id takes the presentation of one fixed tutor instead of an empty one.
    EXPECT_EQ(tutorPresentationFor(QStringLiteral("nobody")),
              tutorPresentationFor(QStringLiteral("tobias-ter-hoeven")));
    EXPECT_EQ(tutorPresentationFor(QStringLiteral("britta-rosenkvist-hale")).portrait,
              QStringLiteral("assets/tutors/hale.png"));
    EXPECT_EQ(tutorPresentationFor(QStringLiteral("yaoshen")).tileColor, QColor(0xFFE8F1E9));
}

class Welcome : public ::testing::Test {
protected:
    // The screen becomes a child of the stage's window, which owns it unless the caller deletes it
    // sooner. A child added to a window already on show stays hidden until its own show(), so that
    // call is needed when this runs twice in one test.
    WelcomeScreen* show(QSize size)
    {
        loadAppSharedEnglishTexts();
        auto* screen = new WelcomeScreen([this] { ++starts; }, stage.window());
        screen->setGeometry(QRect(QPoint(), size));
        screen->show();
        stage.show();
        return screen;
    }

    ComponentStage stage;
    int starts = 0;
};

TEST_F(Welcome, WideFanHeadlineAndStart)
{
    WelcomeScreen* screen = show(QSize(1440, 1004));
    WelcomeHero* hero = screen->hero();
    // The first row's last portrait starts at x 612 and the second row at y 106; adding the
    // portrait size 124 gives 736 by 230.
    EXPECT_EQ(findElement(screen, QStringLiteral("welcome-tutors"))->size(), QSize(736, 230));
    // Later portraits lie over earlier ones.
    QWidget* second = findElement(screen, QStringLiteral("welcome-tutor-tobias-ter-hoeven"));
    QWidget* eighth = findElement(screen, QStringLiteral("welcome-tutor-harriet-pellow"));
    ASSERT_TRUE(second && eighth);
    EXPECT_EQ(second->geometry(), QRect(102, 0, 124, 124));
    EXPECT_EQ(eighth->geometry(), QRect(105, 106, 124, 124));
    // Qt paints siblings in the order of the child list, so a later index lies on top. These two
    // do overlap: the second ends at y 124 and the eighth starts at 106.
    const QWidgetList children = hero->fan()->findChildren<QWidget*>(Qt::FindDirectChildrenOnly);
    EXPECT_LT(children.indexOf(second), children.indexOf(eighth));

    EXPECT_DOUBLE_EQ(hero->headline()->textStyle().fontSize, 51.84);
    EXPECT_EQ(readAccessible(hero->headline()).name, QStringLiteral("Speak English\nwith Great Minds"));
    EXPECT_LE(hero->headline()->width(), 734);
    EXPECT_LE(hero->subtitle()->width(), 675);

    QWidget* start = findElement(screen, QStringLiteral("welcome-start"));
    ASSERT_EQ(start, hero->startBox());
    // Widget sizes are whole pixels, so these bounds admit a width from 192 up and a height of
    // exactly 55.
    EXPECT_GE(start->width(), 191.75);
    EXPECT_GE(start->height(), 54.4);
    EXPECT_LT(start->height(), 56);
    // One node, the button Tab lands on, with the label a screen reader reads.
    const AccessibleReading node = readAccessible(hero->startButton());
    EXPECT_EQ(node.identifier, QStringLiteral("welcome-start"));
    EXPECT_EQ(node.name, QStringLiteral("Choose a tutor"));
    EXPECT_EQ(node.role, QAccessible::Button);
    EXPECT_EQ(node.childCount, 0);
    EXPECT_EQ(readAccessible(start).identifier, QString()) << "no second node around it";
    EXPECT_EQ(hero->startButton()->label()->plainText(), QStringLiteral("Start talking"));
    QTest::mouseClick(hero->startButton(), Qt::LeftButton);
    EXPECT_EQ(starts, 1);
    // This press goes through the accessibility interface, as a screen reader's would, and must
    // reach the same callback as the click before it.
    QAccessible::queryAccessibleInterface(hero->startButton())
        ->actionInterface()
        ->doAction(QAccessibleActionInterface::pressAction());
    EXPECT_EQ(starts, 2);
    saveScreenshot(stage.window(), QStringLiteral("welcome_wide"));
}

TEST_F(Welcome, NarrowClassesHaveTwoRowsAndAFullWidthButton)
{
    struct Case {
        int width;
        int portrait;
        int gap;
        double headline;
        int padding;
    };
    const Case cases[] = {{800, 56, 5, 30, 20}, {360, 44, 4, 28, 16}};
    for (const Case& c : cases) {
        WelcomeScreen* screen = show(QSize(c.width, 1004));
        WelcomeHero* hero = screen->hero();
        QWidget* first = findElement(screen, QStringLiteral("welcome-tutor-britta-rosenkvist-hale"));
        QWidget* eighth = findElement(screen, QStringLiteral("welcome-tutor-harriet-pellow"));
        ASSERT_TRUE(first && eighth);
        EXPECT_EQ(first->width(), c.portrait);
        // mapTo gives the offset within the fan even when the portrait's direct parent is a row of
        // its own. The second row starts at 56 + 5 = 61 or 44 + 4 = 48.
        EXPECT_EQ(eighth->mapTo(hero->fan(), QPoint()).y(), c.portrait + c.gap) << c.width;
        // At width 800 this is 7 * 58 = 406, which leaves 197 on both sides. The check after it
        // allows one pixel for an odd remainder.
        EXPECT_EQ(hero->fan()->width(), 7 * (c.portrait + 2));
        // Both rows centred, inside the window.
        EXPECT_LE(std::abs(hero->fan()->mapTo(screen, QPoint()).x() * 2 + hero->fan()->width() - c.width), 1)
            << c.width;
        EXPECT_DOUBLE_EQ(hero->headline()->textStyle().fontSize, c.headline);
        EXPECT_EQ(hero->startBox()->width(), c.width - 2 * c.padding) << c.width;
        saveScreenshot(stage.window(), QStringLiteral("welcome_%1").arg(c.width));
        // The next round puts another screen into the same window, where the 800 wide one would
        // otherwise still lie. A deleted widget leaves its parent's child list, so the window does
        // not delete it again.
        delete screen;
    }
}

TEST_F(Welcome, AFullWidthButtonFollowsTheWidthWithinItsClass)
{
    WelcomeScreen* screen = show(QSize(800, 1004));
    WelcomeHero* hero = screen->hero();
    ASSERT_EQ(hero->startBox()->width(), 800 - 2 * 20);
    // These widths all lie between 375 and 900, so the padding stays 20: 380 gives 340. No event
    // loop runs between resize and check, so the new width has to be in place when resize()
    // returns.
    for (const int width : {600, 700, 380}) {
        screen->resize(width, 1004);
        EXPECT_EQ(hero->startBox()->width(), width - 2 * 20) << width;
        EXPECT_EQ(hero->startButton()->width(), width - 2 * 20) << width;
    }
    QTest::mouseClick(hero->startButton(), Qt::LeftButton);
    EXPECT_EQ(starts, 1);
}

} // namespace
} // namespace kelmora::test
