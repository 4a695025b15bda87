#pragma once

#include <QPointer>
#include <QWidget>

namespace kelmora {

// The gate's picture: a checklist of two done lines and one warning on an error-tint circle,
// with a red exclamation badge overlapping its lower right corner. The widget is the 72 x 72
// circle's box; the badge reaches 3 px beyond it, so it is a sibling that follows the box.
class VariantGateIllustration : public QWidget {
    Q_OBJECT

public:
    explicit VariantGateIllustration(QWidget* parent);

    QWidget* badge() const noexcept { return badge_; }

    static constexpr int side = 72;
    static constexpr int badgeSide = 30;
    static constexpr int badgeOverhang = 3;

protected:
    void paintEvent(QPaintEvent* event) override;
    void moveEvent(QMoveEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    void placeBadge();

    QPointer<QWidget> badge_;
};

} // namespace kelmora
