/*
 * Swallows pointer events for a widget tree while closed by sitting as an event filter on the root
 * and the widgets below it. The constructor walks the existing tree, and child events seen by the
 * filter extend it to later arrivals. Opening or closing only flips a flag that the filter reads
 * at each event, so no filter is installed or removed then.
 */
#include "app/components/foundation/pointer_input_gate.h"

#include <QChildEvent>
#include <QEvent>
#include <QWidget>

namespace kelmora::ui {

namespace {
bool isPointerEvent(QEvent::Type type)
{
    switch (type) {
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonRelease:
    case QEvent::MouseButtonDblClick:
    case QEvent::MouseMove:
    case QEvent::Wheel:
    case QEvent::Enter:
    case QEvent::Leave:
    case QEvent::HoverEnter:
    case QEvent::HoverLeave:
    case QEvent::HoverMove:
    case QEvent::TouchBegin:
    case QEvent::TouchUpdate:
    case QEvent::TouchEnd:
    case QEvent::ContextMenu:
        return true;
    default:
        return false;
    }
}
} // namespace

PointerInputGate::PointerInputGate(QWidget* root)
    : QObject(root)
{
    watch(root);
}

void PointerInputGate::setOpen(bool open)
{
    open_ = open;
}

void PointerInputGate::watch(QObject* object)
{
    // Children that are not widgets, such as layouts and timers, are skipped together with
    // whatever hangs below them.
    if (!object->isWidgetType())
        return;
    object->installEventFilter(this);
    for (QObject* child : object->children())
        watch(child);
}

bool PointerInputGate::eventFilter(QObject*, QEvent* event)
{
    // This runs while the gate is open too, or widgets added then would escape a later close. A
    // child may arrive through both events; installing the same filter again moves it rather than
    // doubling it.
    if (event->type() == QEvent::ChildAdded || event->type() == QEvent::ChildPolished)
        watch(static_cast<QChildEvent*>(event)->child());
    // Returning true stops the event before the widget sees it; child, focus and key events pass
    // on.
    return !open_ && isPointerEvent(event->type());
}

} // namespace kelmora::ui
