/*
 * Picks the control that should have keyboard focus on a newly shown page and hands the focus over
 * after a short delay. The choice walks the window's tab stops in reading order and filters them
 * down to usable controls of that page. Whether to act is decided at the call from where the focus
 * lies, then checked again just before the focus is set.
 */
#include "app/components/wizard_frame/main_control_focus.h"

#include "app/components/actions/action_button.h"
#include "app/components/actions/reading_order_tab.h"
#include "app/components/foundation/frame_scheduler.h"
#include "app/components/wizard_frame/top_header.h"

#include <QApplication>
#include <QLineEdit>
#include <QPointer>
#include <QTextEdit>
#include <QTimer>

namespace kelmora {

namespace {

// The climb stops at the page, so a header that contains the page itself does not count.
bool inTopHeader(const QWidget* widget, const QWidget* page)
{
    for (const QWidget* ancestor = widget; ancestor && ancestor != page; ancestor = ancestor->parentWidget())
        if (qobject_cast<const TopHeader*>(ancestor))
            return true;
    return false;
}

// Visibility is judged relative to the page, so a page that is not shown yet still offers its
// controls.
bool takesTab(const QWidget* widget, const QWidget* page)
{
    return page->isAncestorOf(widget) && (widget->focusPolicy() & Qt::TabFocus) && widget->isEnabled()
        && widget->isVisibleTo(page) && !inTopHeader(widget, page);
}

bool isEditableField(const QWidget* widget)
{
    if (const auto* edit = qobject_cast<const QTextEdit*>(widget))
        return !edit->isReadOnly();
    if (const auto* edit = qobject_cast<const QLineEdit*>(widget))
        return !edit->isReadOnly();
    return false;
}

// With no focus at all this returns false before touching scope; otherwise scope must point to a
// live widget.
bool holdsFocus(const QWidget* scope)
{
    const QWidget* focused = QApplication::focusWidget();
    return focused && (focused == scope || scope->isAncestorOf(focused));
}

} // namespace

QWidget* mainControlOf(const QWidget* page)
{
    QWidget* field = nullptr;
    QWidget* first = nullptr;
    // A primary button wins as soon as it is met, even after a field; the other two candidates are
    // only remembered. Stops of field, plain button, primary button yield the primary button, and
    // without it the field.
    for (QWidget* widget : tabStopsInReadingOrder(page->window())) {
        if (!takesTab(widget, page))
            continue;
        if (const auto* action = qobject_cast<const ActionButton*>(widget);
            action && action->props().variant == ActionButtonVariant::primary)
            return widget;
        if (!field && isEditableField(widget))
            field = widget;
        if (!first)
            first = widget;
    }
    return field ? field : first;
}

void handFocusToMainControl(QWidget* page, const QWidget* scope)
{
    // Focus held outside the scope stays where it is.
    if (QApplication::focusWidget() && !holdsFocus(scope))
        return;
    // Runs later, when the page may be gone or have taken the focus itself, so both are checked
    // again. The scope is not captured and may be destroyed in the meantime.
    auto hand = [page = QPointer(page)] {
        if (!page || holdsFocus(page))
            return;
        if (QWidget* control = mainControlOf(page))
            control->setFocus(Qt::OtherFocusReason);
    };
    if (ui::FrameScheduler* frames = ui::FrameScheduler::of(page)) {
        frames->afterFrame(page, ui::guarded(QStringLiteral("focus.main_control"), hand));
        frames->requestFrame();
    } else {
        // Without a scheduler, a zero timer waits for the event loop; Qt drops it if the page is
        // destroyed first.
        QTimer::singleShot(0, page, ui::guarded(QStringLiteral("focus.main_control"), hand));
    }
}

} // namespace kelmora
