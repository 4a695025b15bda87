/*
 * Lets Enter and Return click the focused button through a filter on the whole application, which
 * sees key presses before the button does.
 */
#include "app/components/actions/enter_presses_buttons.h"

#include "app/components/actions/application_event_filter.h"

#include <QAbstractButton>
#include <QApplication>
#include <QKeyEvent>

namespace kelmora {

namespace {

class EnterPressesButtons : public QObject {
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() != QEvent::KeyPress)
            return false;
        const auto* key = static_cast<QKeyEvent*>(event);
        const bool enter = key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter;
        // The keypad's Enter carries KeypadModifier, which must not count as a held modifier.
        const Qt::KeyboardModifiers modifiers = key->modifiers() & ~Qt::KeypadModifier;
        auto* button = qobject_cast<QAbstractButton*>(watched);
        // Ignoring auto-repeat makes a held key click once. The focus check limits the click to
        // the button that has the keyboard.
        if (!enter || modifiers != Qt::NoModifier || key->isAutoRepeat() || !button
            || button != QApplication::focusWidget() || !button->isEnabled())
            return false;
        // click() runs the button's own press, guarded as a pointer's is.
        button->click();
        // Consumed, so that neither the button nor a parent acts on the same key again.
        return true;
    }
};

} // namespace

void installEnterPressesButtons()
{
    installApplicationEventFilterOnce<EnterPressesButtons>();
}

} // namespace kelmora
