#pragma once

#include "app/components/actions/focus_outline.h"

#include <QObject>
#include <QPointer>

namespace kelmora {

// The corner radius a control's focus ring follows; a control without one gets 12.
class FocusRingShape {
public:
    virtual ~FocusRingShape() = default;
    virtual double focusRingRadius() const = 0;
};

// Shows where the keyboard focus is while the keyboard is in use: scrolls the focused control into
// view and draws the focus outline around it. Focus given by Tab, or moved on by an action that a
// key pressed, shows it; a pointer press hides it until the next key. Text fields show their caret
// instead of the outline. One per application.
class KeyboardFocusRing : public QObject {
    Q_OBJECT

public:
    // Once per process (start-up and the test main); later calls keep the first.
    static void install();
    static KeyboardFocusRing* instance();

    // The ring shown now, or nullptr.
    FocusOutline* shownOutline() const;

    static constexpr double defaultRadius = 12;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    explicit KeyboardFocusRing(QObject* parent);
    void follow(QWidget* focused);

    bool keyboardInUse_ = false;
    QPointer<FocusOutline> outline_;
};

} // namespace kelmora
