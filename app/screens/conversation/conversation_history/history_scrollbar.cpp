/*
 * Draws and drags a thumb for another scroll bar without keeping a position of its own.
 * thumbRect() turns that bar's range, page and value into pixels; the mouse handlers turn a
 * pointer position back into a value. Setting the value makes the bar signal, and that signal
 * repaints this widget.
 */
#include "app/screens/conversation/conversation_history/history_scrollbar.h"

#include "app/components/foundation/frame_scheduler.h"
#include "app/components/foundation/r12_tokens.h"
#include "app/components/foundation/visual_element.h"

#include <QMouseEvent>
#include <QPainter>
#include <QScrollBar>

#include <algorithm>

namespace kelmora {

namespace {
constexpr int leastThumb = 18;
}

HistoryScrollbar::HistoryScrollbar(QScrollBar* position, QWidget* parent)
    : QWidget(parent)
    , position_(position)
{
    setFixedWidth(thickness + 2 * margin);
    ui::hideFromAccessibility(this);
    connect(position, &QScrollBar::valueChanged, this, [this] { update(); });
    connect(position, &QScrollBar::rangeChanged, this, [this] { update(); });
}

QRect HistoryScrollbar::thumbRect() const
{
    if (!position_ || position_->maximum() <= position_->minimum())
        return {};
    const int track = std::max(0, height() - 2 * margin);
    const double range = position_->maximum() - position_->minimum();
    const double page = position_->pageStep();
    // A height of 204 leaves a track of 200; with range 900 and page 100 the length is 200 * 100 /
    // 1000 = 20. The lower bound is cut to the track because std::clamp needs it not above the
    // upper one.
    const int length = std::clamp(int(track * page / (range + page)), std::min(leastThumb, track), track);
    const int top = margin + int((position_->value() - position_->minimum()) / range * (track - length));
    return {margin, top, thickness, length};
}

void HistoryScrollbar::paintEvent(QPaintEvent*)
{
    runGuarded(QStringLiteral("history_scrollbar.paint"), [&] {
        const QRect thumb = thumbRect();
        if (thumb.isEmpty())
            return;
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(Qt::NoPen);
        painter.setBrush(R12Tokens::color(R12Palette::outlineGrey));
        painter.drawRoundedRect(QRectF(thumb), thickness / 2.0, thickness / 2.0);
    });
}

void HistoryScrollbar::mousePressEvent(QMouseEvent* event)
{
    const QRect thumb = thumbRect();
    if (thumb.isEmpty())
        return;
    // A press off the thumb grips it by its middle, so the move that follows centres it on the
    // pointer.
    dragOffset_ = thumb.contains(event->pos()) ? event->pos().y() - thumb.top() : thumb.height() / 2;
    mouseMoveEvent(event);
}

void HistoryScrollbar::mouseMoveEvent(QMouseEvent* event)
{
    const QRect thumb = thumbRect();
    if (!dragOffset_ || thumb.isEmpty() || !position_)
        return;
    // At least 1, since a thumb as long as the track would otherwise make the division below one
    // by zero.
    const int travel = std::max(1, height() - 2 * margin - thumb.height());
    const double share = std::clamp(double(event->pos().y() - *dragOffset_ - margin) / travel, 0.0, 1.0);
    position_->setValue(position_->minimum() + int(share * (position_->maximum() - position_->minimum())));
}

void HistoryScrollbar::mouseReleaseEvent(QMouseEvent*)
{
    dragOffset_.reset();
}

} // namespace kelmora
