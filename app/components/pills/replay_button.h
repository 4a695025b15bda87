#pragma once

#include "app/components/pills/pill_button_look.h"

#include <QAbstractButton>

#include <functional>
#include <optional>

namespace kelmora {

namespace ui {
class DecoratedBox;
class TextView;
} // namespace ui
class SoundCircle;

struct ReplayButtonProps {
    // The button's key and accessibility identifier, and the stem of its glyph ids.
    QString id{};
    QString label{};
    std::function<void()> press{};
    ReplayIcon icon = ReplayIcon::play;
    std::optional<Glyph> glyph{};
    bool playing = false;
    bool disabled = false;
    // 0.5, and 0.55 for translate buttons.
    double disabledOpacity = 0.5;
    bool forcedHover = false;
};

// The outlined listen button under bubbles, notes and cards: a sound circle with its glyph,
// 8 units, the label. Playing shows stop on state fill and stays pressable without hover.
class ReplayButton : public QAbstractButton {
    Q_OBJECT

public:
    explicit ReplayButton(const ReplayButtonProps& props, QWidget* parent = nullptr);

    void apply(const ReplayButtonProps& props);
    const ReplayButtonProps& props() const noexcept { return props_; }
    SoundCircle* soundCircle() const noexcept { return circle_; }
    ui::TextView* label() const noexcept { return label_; }
    ui::DecoratedBox* background() const noexcept { return background_; }
    bool hoverLook() const;

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void resizeEvent(QResizeEvent* event) override;
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    bool interactive() const { return !props_.disabled && !props_.playing; }
    void refreshLook();
    void placeContent();

    ReplayButtonProps props_;
    bool hovered_ = false;
    ui::DecoratedBox* background_;
    SoundCircle* circle_;
    ui::TextView* label_;
};

} // namespace kelmora
