#pragma once

#include "app/components/foundation/decorated_box.h"
#include "app/components/tutor_card/tutor_card_props.h"

#include <QPointer>

class QVariantAnimation;

namespace kelmora {

namespace ui {
class TextView;
}
class ActionButton;
class TutorArchAvatar;

// The card surface: a 1.5-unit border in the given colour, radius 20, a paper gradient, a deep
// soft shadow and a ring below, a white line inside the top edge.
class TutorTile : public ui::DecoratedBox {
    Q_OBJECT

public:
    explicit TutorTile(QWidget* parent = nullptr);
    void setBorderColor(const QColor& color);
    const QColor& borderColor() const noexcept { return border_; }

private:
    QColor border_;
};

// The hover-dimmed column over the action: takes the pointer, does nothing on a tap.
class TutorTileOpenArea : public QWidget {
    Q_OBJECT

public:
    explicit TutorTileOpenArea(QWidget* parent = nullptr);
    void setForcedHover(bool forced);
    bool dimmed() const noexcept { return hovered_ || forced_; }

protected:
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;

private:
    void refresh();

    bool hovered_ = false;
    bool forced_ = false;
};

// One tutor of the selection grid: arched portrait, name, perspective, style tag, the start or
// continue action and, for the last used tutor, the recent badge. Hovering lifts the tile by
// 3 x t (t eases to 1 in 200 ms); the lift is painted into the band above the tile, so the grid's
// layout never moves. With reduced motion it does not lift and t moves in 120 ms.
class TutorCard : public QWidget {
    Q_OBJECT

public:
    explicit TutorCard(const TutorCardProps& props, QWidget* parent = nullptr);

    void apply(const TutorCardProps& props);
    const TutorCardProps& props() const noexcept { return props_; }
    // The card's box for a tile of that exact height (the lift band above it included).
    void placeTile(const QRectF& tileBox);

    TutorTile* tile() const noexcept { return tile_; }
    TutorTileOpenArea* openArea() const noexcept { return open_; }
    TutorArchAvatar* avatar() const noexcept { return avatar_; }
    ui::TextView* nameText() const noexcept { return name_; }
    ui::TextView* description() const noexcept { return description_; }
    ui::TextView* styleLabel() const noexcept { return styleText_; }
    ActionButton* action() const noexcept { return action_; }
    QWidget* actionBox() const noexcept { return actionBox_; }
    // Absent unless last used.
    QWidget* badge() const noexcept { return badge_; }
    double hoverProgress() const noexcept { return progress_; }
    QVariantAnimation* hoverAnimation() const noexcept { return animation_; }

    static constexpr double liftReach = 3;
    static constexpr int hoverMilliseconds = 200;
    static constexpr int reducedMotionMilliseconds = 120;

protected:
    void resizeEvent(QResizeEvent* event) override;
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;

private:
    void refreshParts();
    void refreshBadge(const TutorCardIds& ids);
    void animateTo(double target);
    void setProgress(double progress);
    void placeContent();

    TutorCardProps props_;
    bool hovered_ = false;
    double progress_ = 0;
    double tileHeight_ = 0;
    double tileWidth_ = 0;
    TutorTile* tile_;
    TutorTileOpenArea* open_;
    TutorArchAvatar* avatar_;
    ui::TextView* name_;
    ui::TextView* description_;
    ui::DecoratedBox* styleTag_;
    ui::TextView* styleText_;
    QWidget* actionBox_;
    ActionButton* action_;
    QPointer<ui::DecoratedBox> badge_;
    QVariantAnimation* animation_;
};

} // namespace kelmora
