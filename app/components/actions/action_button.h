#pragma once

#include "app/components/actions/action_button_look.h"
#include "app/components/actions/focus_outline.h"
#include "app/components/actions/keyboard_focus_ring.h"

#include <QAbstractButton>
#include <QPointer>

namespace kelmora {

namespace ui {
class DecoratedBox;
class TextView;
} // namespace ui

// The one call-to-action button: gold primary pill, outlined secondary pill or text action,
// painted from `actionButtonLook`. Its accessibility node carries the identifier, label, value and
// press; a press goes through ui::guarded, so a throwing action is reported and the button stays.
class ActionButton : public QAbstractButton, public FocusRingShape {
    Q_OBJECT

public:
    explicit ActionButton(const ActionButtonProps& props, QWidget* parent = nullptr);
    ~ActionButton() override;

    void apply(const ActionButtonProps& props);
    // Shown before the label (on a text action only with `textShowsIcon`); the button takes it over.
    void setIcon(QWidget* icon);
    QWidget* icon() const { return icon_; }

    const ActionButtonProps& props() const noexcept { return props_; }
    const ActionButtonLook& look() const noexcept { return look_; }
    ui::TextView* label() const noexcept { return label_; }
    FocusOutline* focusOutline() const noexcept { return outline_; }

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;
    double focusRingRadius() const override { return actionButtonFocusRadius; }

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;

private:
    void refreshLook();
    void placeContent();
    QSize contentSize() const;

    ActionButtonProps props_;
    // The object name the button gave itself; a name given by its user is left alone.
    QString givenName_;
    ActionButtonLook look_;
    bool hovered_ = false;
    ui::DecoratedBox* background_;
    ui::TextView* label_;
    QPointer<QWidget> icon_;
    QPointer<FocusOutline> outline_;
};

} // namespace kelmora
