/*
 * Moves the focus on Tab and Shift+Tab along an order worked out from widget geometry at the key
 * press. The application event filter picks out the key on the focused widget and asks
 * tabStopsInReadingOrder() for the list. That function maps open popover entries to their anchors
 * and walks the window depth first: a widget, its children by rows, then the entries anchored to
 * it. A focused widget that is not in the list leaves the key to Qt.
 */
#include "app/components/actions/reading_order_tab.h"

#include "app/components/actions/application_event_filter.h"
#include "app/components/popovers/anchored_popover.h"
#include "base/detached_task.h"

#include <QApplication>
#include <QKeyEvent>
#include <QMultiHash>
#include <QPlainTextEdit>
#include <QTextEdit>
#include <QWidget>

#include <algorithm>

namespace kelmora {

namespace {

bool isTabStop(const QWidget* widget)
{
    // A widget with a focus proxy passes the focus on, so the proxy counts as the stop in its
    // place.
    return (widget->focusPolicy() & Qt::TabFocus) && widget->isEnabled() && !widget->focusProxy();
}

// Rows from the top: the topmost child and those beside it (overlapping its height) form a row,
// whose leading child comes next.
QList<QWidget*> inReadingOrder(QList<QWidget*> children, Qt::LayoutDirection direction)
{
    const auto leads = [direction](const QWidget* a, const QWidget* b) {
        return direction == Qt::RightToLeft ? a->geometry().right() > b->geometry().right()
                                            : a->geometry().left() < b->geometry().left();
    };
    // Equal y falls back to the leading edge, and the stable sort keeps the child order when that
    // is equal too.
    std::stable_sort(children.begin(), children.end(), [&](const QWidget* a, const QWidget* b) {
        return a->y() != b->y() ? a->y() < b->y() : leads(a, b);
    });
    QList<QWidget*> ordered;
    ordered.reserve(children.size());
    while (!children.isEmpty()) {
        const QRect first = children.front()->geometry();
        qsizetype next = 0;
        // The list is sorted by y, so the scan ends at the first child starting at or below the
        // front one's bottom. With A at y 0, height 40, left 100, B at y 10, height 20, left 0,
        // and C at y 40, B is taken first, then A, then C.
        for (qsizetype i = 1; i < children.size() && children[i]->y() < first.y() + first.height(); ++i)
            if (children[i]->y() + children[i]->height() > first.y() && leads(children[i], children[next]))
                next = i;
        ordered.append(children.takeAt(next));
    }
    return ordered;
}

// The open popovers' entries by their anchors.
using EntriesByAnchor = QMultiHash<const QWidget*, QWidget*>;

void collect(QWidget* widget, const EntriesByAnchor& entries, QList<QWidget*>& stops)
{
    if (isTabStop(widget))
        stops.append(widget);
    QList<QWidget*> children;
    for (QObject* child : widget->children()) {
        auto* shown = qobject_cast<QWidget*>(child);
        // Popover entries are skipped here because they are collected after their anchor, wherever
        // they sit in the widget tree.
        if (shown && !shown->isWindow() && !shown->isHidden() && !AnchoredPopover::isEntry(shown))
            children.append(shown);
    }
    for (QWidget* child : inReadingOrder(children, widget->layoutDirection()))
        collect(child, entries, stops);
    // The recursion also picks up a popover anchored inside another one.
    for (QWidget* entry : entries.values(widget))
        collect(entry, entries, stops);
}

bool takesTabItself(const QWidget* widget)
{
    if (const auto* edit = qobject_cast<const QTextEdit*>(widget))
        return !edit->tabChangesFocus() && !edit->isReadOnly();
    if (const auto* edit = qobject_cast<const QPlainTextEdit*>(widget))
        return !edit->tabChangesFocus() && !edit->isReadOnly();
    return false;
}

class ReadingOrderTab : public QObject {
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() != QEvent::KeyPress)
            return false;
        const auto* key = static_cast<QKeyEvent*>(event);
        const bool backward
            = key->key() == Qt::Key_Backtab || (key->key() == Qt::Key_Tab && (key->modifiers() & Qt::ShiftModifier));
        const bool forward = key->key() == Qt::Key_Tab && !backward;
        QWidget* focused = QApplication::focusWidget();
        // An ignored key is offered to the parents in turn, and comparing with the focus widget
        // acts on the first delivery alone. It also rules out a null focus widget before it is
        // used below.
        if ((!forward && !backward) || (key->modifiers() & (Qt::ControlModifier | Qt::AltModifier))
            || watched != focused || takesTabItself(focused))
            return false;
        bool moved = false;
        runGuarded(QStringLiteral("reading_order_tab.move"), [&] {
            const QList<QWidget*> stops = tabStopsInReadingOrder(focused->window());
            const qsizetype at = stops.indexOf(focused);
            if (at < 0)
                return;
            // Adding size - 1 steps back without a negative index: with 5 stops, going back from 0
            // gives (0 + 4) % 5 = 4, and going forward from 4 gives 0.
            const qsizetype step = backward ? stops.size() - 1 : 1;
            stops[(at + step) % stops.size()]->setFocus(backward ? Qt::BacktabFocusReason : Qt::TabFocusReason);
            moved = true;
        });
        // True consumes the key, so Qt does not move the focus a second time.
        return moved;
    }
};

} // namespace

QList<QWidget*> tabStopsInReadingOrder(QWidget* window)
{
    EntriesByAnchor entries;
    for (QWidget* entry : window->findChildren<QWidget*>())
        if (const QWidget* anchor = AnchoredPopover::anchorOf(entry); anchor && !entry->isHidden())
            entries.insert(anchor, entry);
    QList<QWidget*> stops;
    collect(window, entries, stops);
    return stops;
}

void installReadingOrderTab()
{
    installApplicationEventFilterOnce<ReadingOrderTab>();
}

} // namespace kelmora
