/*
 * Walks a window's focus order by sending real Tab key presses and records, at each stop, what the
 * accessibility tree, the widget geometry and the focus ring say at that moment. One function
 * gathers the stops and the other turns them into GoogleTest expectations. Both start from
 * whatever widget has the focus, so the caller must have focused one first.
 */
#include "tests/support/keyboard_walk.h"

#include "app/components/actions/keyboard_focus_ring.h"
#include "app/components/foundation/visual_element.h"

#include <QAccessible>
#include <QApplication>
#include <QLineEdit>
#include <QTest>
#include <QTextEdit>

#include <gtest/gtest.h>

namespace kelmora::test {

namespace {

bool reachableInTree(const QWidget* widget)
{
    // Only ancestors are asked about excludeChildren: a widget that excludes its own children is
    // still reachable itself.
    for (const QWidget* ancestor = widget->parentWidget(); ancestor; ancestor = ancestor->parentWidget()) {
        const ui::SemanticsTag* semantics = ui::semanticsTagOf(ancestor);
        if ((semantics && semantics->spec().excludeChildren) || ui::isHiddenFromAccessibility(ancestor))
            return false;
    }
    return !ui::isHiddenFromAccessibility(widget);
}

bool middleInView(QWidget* widget)
{
    // Starts as the widget's full rectangle in window coordinates and is cut down by each ancestor
    // below the window, so a widget scrolled out of its viewport ends up empty.
    QRect visible(widget->mapTo(widget->window(), QPoint()), widget->size());
    for (const QWidget* ancestor = widget->parentWidget(); ancestor && !ancestor->isWindow();
         ancestor = ancestor->parentWidget())
        visible &= QRect(ancestor->mapTo(widget->window(), QPoint()), ancestor->size());
    if (visible.isEmpty())
        return false;
    // childAt gives the innermost child at that point, so a hit on one of the widget's own
    // children counts as a hit on the widget.
    const QWidget* top = widget->window()->childAt(visible.center());
    return top && (top == widget || widget->isAncestorOf(top));
}

bool isTextField(const QWidget* widget)
{
    return qobject_cast<const QTextEdit*>(widget) || qobject_cast<const QLineEdit*>(widget);
}

} // namespace

QList<TabStop> tabAround(int limit)
{
    QList<TabStop> stops;
    QWidget* start = QApplication::focusWidget();
    for (int step = 0; start && step < limit; ++step) {
        // The key goes to the current focus, not to `start`, since each press has to continue from
        // the last stop.
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        QWidget* focused = QApplication::focusWidget();
        if (!focused)
            break;
        const FocusOutline* ring = KeyboardFocusRing::instance()->shownOutline();
        QAccessibleInterface* node = QAccessible::queryAccessibleInterface(focused);
        stops.append({.widget = focused,
                      .name = node ? node->text(QAccessible::Name) : QString(),
                      .reachable = reachableInTree(focused),
                      .inView = middleInView(focused),
                      .ringed = ring && ring->target() == focused && ring->isVisible(),
                      .showsCaret = isTextField(focused)});
        // Checked after the stop is appended, so a full round ends with `start`. If `limit` runs
        // out first, the last stop is some other widget.
        if (focused == start)
            break;
    }
    return stops;
}

void expectEveryTabStopUsable(const char* screen)
{
    QWidget* start = QApplication::focusWidget();
    const QList<TabStop> stops = tabAround();
    // Ends the function here when there are no stops, because last() below needs a non-empty list.
    ASSERT_FALSE(stops.isEmpty()) << screen;
    EXPECT_EQ(stops.last().widget, start) << screen << ": Tab comes back round";
    for (const TabStop& stop : stops) {
        const std::string where
            = std::string(screen) + ": " + stop.widget->metaObject()->className() + " " + stop.name.toStdString();
        EXPECT_FALSE(stop.name.isEmpty()) << where;
        EXPECT_TRUE(stop.reachable) << where;
        EXPECT_TRUE(stop.inView) << where;
        EXPECT_TRUE(stop.ringed || stop.showsCaret) << where;
    }
}

} // namespace kelmora::test
