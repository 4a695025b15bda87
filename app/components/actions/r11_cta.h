#pragma once

#include "app/components/actions/keyboard_focus_ring.h"
#include "app/components/actions/r11_cta_look.h"
#include "app/components/actions/r11_focus_outline.h"

#include <QAbstractButton>
#include <QPointer>

namespace kelmora {

namespace ui {
class DecoratedBox;
class TextView;
} // namespace ui

// The one call-to-action button: gold primary pill, outlined secondary pill or text action,
// painted from `r11CtaLook`. Its accessibility node carries the identifier, label, value and
// press; a press goes through ui::guarded, so a throwing action is reported and the button stays.
class R11Cta : public QAbstractButton, public FocusRingShape {
    Q_OBJECT

public:
    explicit R11Cta(const R11CtaProps& props, QWidget* parent = nullptr);
    ~R11Cta() override;

    void apply(const R11CtaProps& props);
    // Shown before the label (on a text action only with `textShowsIcon`); the button takes it over.
    void setIcon(QWidget* icon);
    QWidget* icon() const { return icon_; }

    const R11CtaProps& props() const noexcept { return props_; }
    const R11CtaLook& look() const noexcept { return look_; }
    ui::TextView* label() const noexcept { return label_; }
    R11FocusOutline* focusOutline() const noexcept { return outline_; }

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;
    double focusRingRadius() const override { return r11CtaFocusRadius; }

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;

private:
    void refreshLook();
    void placeContent();
    QSize contentSize() const;

    R11CtaProps props_;
    // The object name the button gave itself; a name given by its user is left alone.
    QString givenName_;
    R11CtaLook look_;
    bool hovered_ = false;
    ui::DecoratedBox* background_;
    ui::TextView* label_;
    QPointer<QWidget> icon_;
    QPointer<R11FocusOutline> outline_;
};

} // namespace kelmora
