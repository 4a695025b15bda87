/*
 * Keeps at most one focus outline, shown on the focused widget while the keyboard is in use. An
 * application-wide filter switches keyboardInUse_ on at a key press and off at a mouse or touch
 * press, and focusChanged reports where the focus goes. Both lead to follow(), which creates,
 * keeps or deletes the outline.
 */
#include "app/components/actions/keyboard_focus_ring.h"

#include "base/detached_task.h"

#include <QAbstractSpinBox>
#include <QApplication>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QScrollArea>
#include <QTextEdit>

namespace kelmora {

namespace {

KeyboardFocusRing* installed = nullptr;

// A spin box is listed itself because it, and not its inner line edit, holds the focus.
bool showsCaret(const QWidget* widget)
{
    return qobject_cast<const QLineEdit*>(widget) || qobject_cast<const QTextEdit*>(widget)
        || qobject_cast<const QPlainTextEdit*>(widget) || qobject_cast<const QAbstractSpinBox*>(widget);
}

bool isModifierOnly(const QKeyEvent* event)
{
    switch (event->key()) {
    case Qt::Key_Shift:
    case Qt::Key_Control:
    case Qt::Key_Alt:
    case Qt::Key_Meta:
    case Qt::Key_AltGr:
        return true;
    default:
        return false;
    }
}

double radiusOf(const QWidget* widget)
{
    // FocusRingShape is not a QObject, so this takes dynamic_cast rather than qobject_cast.
    if (const auto* shape = dynamic_cast<const FocusRingShape*>(widget))
        return shape->focusRingRadius();
    return KeyboardFocusRing::defaultRadius;
}

} // namespace

KeyboardFocusRing::KeyboardFocusRing(QObject* parent)
    : QObject(parent)
{
    qApp->installEventFilter(this);
    connect(qApp, &QApplication::focusChanged, this,
            guardQtCallback(QStringLiteral("focus_ring.focus"), [this](QWidget*, QWidget* now) { follow(now); }));
}

void KeyboardFocusRing::install()
{
    if (!installed)
        installed = new KeyboardFocusRing(qApp);
}

KeyboardFocusRing* KeyboardFocusRing::instance()
{
    return installed;
}

FocusOutline* KeyboardFocusRing::shownOutline() const
{
    return outline_ && outline_->isShown() ? outline_.data() : nullptr;
}

bool KeyboardFocusRing::eventFilter(QObject*, QEvent* event)
{
    switch (event->type()) {
    case QEvent::KeyPress:
        if (!isModifierOnly(static_cast<QKeyEvent*>(event)) && !keyboardInUse_) {
            // The filter runs before the key is delivered, so when Tab then moves the focus,
            // follow() already finds the flag set.
            keyboardInUse_ = true;
            follow(QApplication::focusWidget());
        }
        break;
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonDblClick:
    case QEvent::TouchBegin:
        if (keyboardInUse_) {
            keyboardInUse_ = false;
            follow(nullptr);
        }
        break;
    default:
        break;
    }
    return false;
}

void KeyboardFocusRing::follow(QWidget* focused)
{
    // The outline starts out in the target's parent, so a focused widget without a parent gets
    // none.
    const bool shows = keyboardInUse_ && focused && focused->parentWidget() && !showsCaret(focused);
    // An outline whose target has been deleted reports a null target, which differs from the
    // focused widget, so it is replaced too.
    if (outline_ && (!shows || outline_->target() != focused))
        delete outline_;
    if (!shows)
        return;
    // With nested scroll areas each one must scroll, from the innermost outwards, or the control
    // could stay out of view in an outer one.
    for (QWidget* ancestor = focused->parentWidget(); ancestor; ancestor = ancestor->parentWidget())
        if (auto* area = qobject_cast<QScrollArea*>(ancestor))
            area->ensureWidgetVisible(focused, 0, 0);
    if (!outline_)
        outline_ = new FocusOutline(focused);
    outline_->setRadius(radiusOf(focused));
    outline_->setShown(true);
}

} // namespace kelmora
