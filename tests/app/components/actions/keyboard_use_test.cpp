/*
 * Sends synthetic key and mouse events to two buttons and checks when the keyboard focus ring
 * appears, where it stands and which keys trigger a press. The fixture builds a fresh stage and
 * zeroed press counters for each test, while the ring is read from a shared KeyboardFocusRing
 * instance.
 */
#include "app/components/actions/action_button.h"
#include "app/components/actions/keyboard_focus_ring.h"
#include "tests/support/component_stage.h"

#include <QLineEdit>
#include <QTest>

#include <gtest/gtest.h>

namespace kelmora::test {
namespace {

// Two calls to action side by side, each in a box of its own size (as the screens hold them).
class KeyboardUseTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        first = boxed({.label = QStringLiteral("First"), .press = [this] { ++firstPresses; }}, QPoint(100, 100));
        second = boxed({.label = QStringLiteral("Second"), .press = [this] { ++secondPresses; }}, QPoint(400, 100));
        // Shown last, because Qt leaves a child hidden when it is added to a window already
        // visible; the text field further down needs its own show() for that reason.
        stage.show();
    }

    ActionButton* boxed(const ActionButtonProps& props, QPoint at)
    {
        auto* box = new QWidget(stage.window());
        auto* button = new ActionButton(props, box);
        box->setGeometry(QRect(at, button->sizeHint()));
        button->setGeometry(box->rect());
        return button;
    }

    // Null while no ring is shown, so it is asked again after each event rather than stored.
    static FocusOutline* ring() { return KeyboardFocusRing::instance()->shownOutline(); }

    ComponentStage stage;
    ActionButton* first = nullptr;
    ActionButton* second = nullptr;
    int firstPresses = 0;
    int secondPresses = 0;
};

TEST_F(KeyboardUseTest, TabShowsTheRingAroundTheFocusedControlAndAPointerPressHidesIt)
{
    first->setFocus(Qt::TabFocusReason);
    // Tab order follows creation order, so focus goes from first to second.
    QTest::keyClick(first, Qt::Key_Tab);
    ASSERT_TRUE(second->hasFocus());
    ASSERT_NE(ring(), nullptr);
    EXPECT_EQ(ring()->target(), second);
    EXPECT_TRUE(ring()->isVisible());
    // The button fills its box: the ring stands in the window, 6 outside the button all round.
    EXPECT_EQ(ring()->parentWidget(), stage.window());
    EXPECT_EQ(ring()->geometry(),
              QRect(second->mapTo(stage.window(), QPoint()), second->size()).adjusted(-6, -6, 6, 6));

    // Moves the box, not the button, so the ring must follow an ancestor. Its corner goes from
    // (394, 94) to (414, 134).
    second->parentWidget()->move(420, 140);
    EXPECT_EQ(ring()->geometry().topLeft(), second->mapTo(stage.window(), QPoint(-6, -6)));

    QTest::mouseClick(first, Qt::LeftButton);
    first->setFocus(Qt::MouseFocusReason);
    EXPECT_EQ(ring(), nullptr);
    QTest::keyClick(first, Qt::Key_Tab);
    ASSERT_NE(ring(), nullptr);
    EXPECT_EQ(ring()->target(), second);
}

TEST_F(KeyboardUseTest, EnterAndReturnPressTheFocusedButtonAsSpaceDoes)
{
    first->setFocus(Qt::TabFocusReason);
    QTest::keyClick(first, Qt::Key_Return);
    // Qt has separate codes for Return and keypad Enter, and the keypad modifier must not count as
    // a shortcut.
    QTest::keyClick(first, Qt::Key_Enter, Qt::KeypadModifier);
    QTest::keyClick(first, Qt::Key_Space);
    EXPECT_EQ(firstPresses, 3);
    EXPECT_EQ(secondPresses, 0);
    // A modified Enter is someone else's shortcut.
    QTest::keyClick(first, Qt::Key_Return, Qt::ControlModifier);
    EXPECT_EQ(firstPresses, 3);

    // The new props carry no press callback, so the count stays at 3.
    first->apply({.label = QStringLiteral("First")});
    QTest::keyClick(first, Qt::Key_Return);
    EXPECT_EQ(firstPresses, 3);
}

TEST_F(KeyboardUseTest, ATextFieldShowsItsCaretAndNoRing)
{
    // Created after both buttons, which makes it the next Tab stop after second.
    auto* field = new QLineEdit(stage.window());
    field->setGeometry(100, 300, 200, 30);
    field->show();
    second->setFocus(Qt::TabFocusReason);
    QTest::keyClick(second, Qt::Key_Tab);
    ASSERT_TRUE(field->hasFocus());
    EXPECT_EQ(ring(), nullptr);
}

} // namespace
} // namespace kelmora::test
