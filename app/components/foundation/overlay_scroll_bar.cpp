/*
 * Draws a scroll thumb over the area's right edge in place of Qt's bars, which are switched off.
 * The area's vertical QScrollBar still holds the position: its signals repaint or reveal the
 * thumb, and drags and wheel turns are written back to it. In the fading mode each scroll shows
 * the thumb and restarts its fade, except while it is held; fade_ exists only in that mode, so the
 * mouse handlers check it.
 */
#include "app/components/foundation/overlay_scroll_bar.h"

#include "app/components/foundation/design_tokens.h"
#include "app/components/foundation/visual_element.h"
#include "base/detached_task.h"

#include <QCoreApplication>
#include <QEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QScrollArea>
#include <QScrollBar>
#include <QVariantAnimation>

#include <algorithm>

namespace kelmora::ui {

OverlayScrollBar::OverlayScrollBar(QScrollArea* area, ThumbVisibility visibility)
    : QWidget(area)
    , area_(area)
{
    area->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    area->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setFixedWidth(thickness + 2 * margin);
    hideFromAccessibility(this);
    QScrollBar* position = area->verticalScrollBar();
    connect(position, &QScrollBar::rangeChanged, this, [this] { update(); });
    if (visibility == ThumbVisibility::always) {
        connect(position, &QScrollBar::valueChanged, this, [this] { update(); });
    } else {
        fade_ = new QVariantAnimation(this);
        fade_->setDuration(fadeDelayMs + fadeDurationMs);
        fade_->setStartValue(1.0);
        // Holds full opacity through the delay: with a delay of 600 ms and a fade of 400 ms, the
        // key sits at 0.6 and the thumb dims over the remaining 0.4.
        fade_->setKeyValueAt(double(fadeDelayMs) / (fadeDelayMs + fadeDurationMs), 1.0);
        fade_->setEndValue(0.0);
        connect(fade_, &QVariantAnimation::valueChanged, this,
                guardQtCallback(QStringLiteral("overlay_scroll_bar.fade"),
                                [this](const QVariant& value) { setOpacity(value.toDouble()); }));
        connect(position, &QScrollBar::valueChanged, this,
                guardQtCallback(QStringLiteral("overlay_scroll_bar.scrolled"), [this] { showThumbForAWhile(); }));
        setOpacity(0);
    }
    area->installEventFilter(this);
    // The filter reports later resizes only, so the first placement is made here.
    followArea();
}

// For a track of 200, a range of 300 and a page of 100, the length is 200 * 100 / 400 = 50, if
// leastThumb allows; at value 150 the thumb starts halfway along the free 150, at margin + 75.
// Empty when there is nothing to scroll.
QRect OverlayScrollBar::thumbRect() const
{
    const QScrollBar* position = area_ ? area_->verticalScrollBar() : nullptr;
    if (!position || position->maximum() <= position->minimum())
        return {};
    const int track = std::max(0, height() - 2 * margin);
    const double range = position->maximum() - position->minimum();
    const double page = position->pageStep();
    // The lower bound is cut to the track, since std::clamp needs it no greater than the upper one
    // in a very short area.
    const int length = std::clamp(int(track * page / (range + page)), std::min(leastThumb, track), track);
    const int top = margin + int((position->value() - position->minimum()) / range * (track - length));
    return {margin, top, thickness, length};
}

bool OverlayScrollBar::eventFilter(QObject* watched, QEvent* event)
{
    // The type first: the area's last events arrive while it is destroyed, when it can no longer be
    // read as a QScrollArea, not even to compare it.
    if (event->type() == QEvent::Resize && watched == area_)
        runGuarded(QStringLiteral("overlay_scroll_bar.follow"), [this] { followArea(); });
    return QWidget::eventFilter(watched, event);
}

void OverlayScrollBar::followArea()
{
    if (!area_)
        return;
    setGeometry(area_->width() - width(), 0, width(), area_->height());
    // Keeps the thumb above the viewport, its sibling in the area.
    raise();
}

void OverlayScrollBar::showThumbForAWhile()
{
    setOpacity(1);
    // A held thumb stays until it is let go.
    if (dragOffset_)
        return;
    // Starting a running animation does nothing, so it is stopped first; each scroll then gets the
    // whole delay again.
    fade_->stop();
    fade_->start();
}

void OverlayScrollBar::setOpacity(double opacity)
{
    opacity_ = opacity;
    // A hidden thumb lets the pointer through to what lies under it.
    setAttribute(Qt::WA_TransparentForMouseEvents, opacity_ <= 0);
    update();
}

void OverlayScrollBar::paintEvent(QPaintEvent*)
{
    runGuarded(QStringLiteral("overlay_scroll_bar.paint"), [&] {
        const QRect thumb = thumbRect();
        if (thumb.isEmpty() || opacity_ <= 0)
            return;
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setOpacity(opacity_);
        painter.setPen(Qt::NoPen);
        painter.setBrush(DesignTokens::color(Palette::outlineGrey));
        painter.drawRoundedRect(QRectF(thumb), thickness / 2.0, thickness / 2.0);
    });
}

void OverlayScrollBar::mousePressEvent(QMouseEvent* event)
{
    runGuarded(QStringLiteral("overlay_scroll_bar.press"), [&] {
        const QRect thumb = thumbRect();
        if (thumb.isEmpty())
            return;
        const int y = event->position().toPoint().y();
        // A press on the thumb keeps the grabbed point under the pointer: top 40 and a press at 52
        // give 12. A press beside it takes half the height, which centres the thumb on the
        // pointer.
        dragOffset_ = thumb.contains(event->position().toPoint()) ? y - thumb.top() : thumb.height() / 2;
        if (fade_) {
            fade_->stop();
            setOpacity(1);
        }
        dragTo(y);
    });
}

void OverlayScrollBar::mouseMoveEvent(QMouseEvent* event)
{
    runGuarded(QStringLiteral("overlay_scroll_bar.drag"), [&] { dragTo(event->position().toPoint().y()); });
}

// The inverse of thumbRect: it turns a thumb position back into a scroll value. Without a held
// thumb it does nothing.
void OverlayScrollBar::dragTo(int y)
{
    const QRect thumb = thumbRect();
    if (!dragOffset_ || thumb.isEmpty())
        return;
    QScrollBar* position = area_->verticalScrollBar();
    // The track left free by the thumb, at least 1 so that a thumb filling the track does not
    // divide by zero. With 150 free, a thumb top at margin + 75 gives a share of 0.5, the middle
    // of the range.
    const int travel = std::max(1, height() - 2 * margin - thumb.height());
    const double share = std::clamp(double(y - *dragOffset_ - margin) / travel, 0.0, 1.0);
    position->setValue(position->minimum() + int(share * (position->maximum() - position->minimum())));
}

void OverlayScrollBar::mouseReleaseEvent(QMouseEvent*)
{
    runGuarded(QStringLiteral("overlay_scroll_bar.release"), [&] {
        dragOffset_.reset();
        // The press stopped the fade, and scrolling while held did not restart it, so the release
        // must.
        if (fade_)
            fade_->start();
    });
}

void OverlayScrollBar::wheelEvent(QWheelEvent* event)
{
    // Passed on so that the area still scrolls while the pointer is over this widget.
    if (area_)
        QCoreApplication::sendEvent(area_->verticalScrollBar(), event);
}

} // namespace kelmora::ui
