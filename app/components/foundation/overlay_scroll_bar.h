#pragma once

#include <QPointer>
#include <QWidget>

#include <optional>

class QScrollArea;
class QVariantAnimation;

namespace kelmora::ui {

enum class ThumbVisibility {
    always,
    // Shown at every scroll, then faded out shortly after the scrolling stops.
    whileScrolling,
};

// The product's scroll bar over the right edge of a scroll area, in place of the platform's:
// only the thumb (7 thick, rounded 3.5, outline grey, 2 from the edges along and across), no
// track. It switches the area's own bars off, follows the area's size, draws the position of
// the area's vertical bar and drags it; a wheel turned over it scrolls the area.
class OverlayScrollBar : public QWidget {
    Q_OBJECT

public:
    OverlayScrollBar(QScrollArea* area, ThumbVisibility visibility);

    ThumbVisibility visibility() const noexcept
    {
        return fade_ ? ThumbVisibility::whileScrolling : ThumbVisibility::always;
    }
    // The thumb's rect in this widget; empty while nothing scrolls.
    QRect thumbRect() const;
    // 1 while the thumb shows fully, 0 while it is hidden.
    double thumbOpacity() const noexcept { return opacity_; }
    // The fade of a thumb shown while scrolling; none for a thumb always shown.
    QVariantAnimation* fade() const noexcept { return fade_; }

    static constexpr int thickness = 7;
    static constexpr int margin = 2;
    static constexpr int leastThumb = 18;
    static constexpr int fadeDelayMs = 600;
    static constexpr int fadeDurationMs = 300;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;

private:
    void followArea();
    void showThumbForAWhile();
    void setOpacity(double opacity);
    void dragTo(int y);

    QPointer<QScrollArea> area_;
    QVariantAnimation* fade_ = nullptr;
    double opacity_ = 1;
    std::optional<int> dragOffset_{};
};

} // namespace kelmora::ui
