#pragma once

#include "app/components/actions/focus_outline.h"
#include "app/components/actions/keyboard_focus_ring.h"
#include "app/components/pills/pill_button_look.h"

#include <QAbstractButton>
#include <QPointer>
#include <QVariantAnimation>

#include <functional>
#include <optional>

namespace kelmora {

namespace ui {
class TextView;
}
class ControlFrame;

struct PillButtonProps {
    QString label{};
    // Absent: disabled.
    std::function<void()> press{};
    PillButtonAppearance appearance = PillButtonAppearance::action;
    std::optional<QString> publicId{};
    std::optional<QString> semanticsIdentifier{};
    std::optional<QString> key{};
    bool focused = false;
    bool forcedHover = false;
    bool dimWhenDisabled = false;
    std::optional<QColor> borderColor{};
};

// The 32-unit pill of the headers: a control frame (radius 24, 14 at the sides) around the
// label row or a given content, declaring its colours to the capture. The button is the one
// node that keyboard and screen reader meet. Its colours change over 200 ms on Qt's animation
// clock.
class PillButton : public QAbstractButton, public FocusRingShape {
    Q_OBJECT

public:
    explicit PillButton(const PillButtonProps& props, QWidget* parent = nullptr);
    ~PillButton() override;

    void apply(const PillButtonProps& props);
    // Replaces the label row (the pill takes the view over); nullptr brings the label back.
    void setContent(QWidget* content);
    // Shown 6 units after the label.
    void setTrailing(QWidget* trailing);

    const PillButtonProps& props() const noexcept { return props_; }
    // The colours of the look, where the frame's move over `Durations::inkChange`.
    const PillButtonColors& colors() const noexcept { return colors_; }
    // The colours the frame shows now.
    const PillButtonColors& shownColors() const noexcept { return shown_; }
    ControlFrame* frame() const noexcept { return frame_; }
    ui::TextView* label() const noexcept { return label_; }

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;
    double focusRingRadius() const override;

    static constexpr double pillHeight = 32;
    static constexpr double dimOpacity = 0.55;

protected:
    void resizeEvent(QResizeEvent* event) override;
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    void refreshLook();
    void rebuildRow();
    void showColors(const PillButtonColors& colors);

    PillButtonProps props_;
    PillButtonColors colors_;
    PillButtonColors shown_;
    // Where the running colour motion started; it ends at `colors_`.
    PillButtonColors motionFrom_;
    bool hovered_ = false;
    ControlFrame* frame_;
    QWidget* row_;
    ui::TextView* label_;
    QVariantAnimation* colorMotion_;
    QPointer<QWidget> trailing_;
    QPointer<QWidget> content_;
    QPointer<FocusOutline> outline_;
};

} // namespace kelmora
