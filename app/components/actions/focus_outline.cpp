/*
 * Draws a ring around a target widget from a separate widget that is placed beside it or higher
 * up. Changes to the target or to the ancestors between it and the ring's host arrive in
 * eventFilter() and lead to follow(), which picks the host, moves the ring there and sets its
 * geometry and visibility. setShown() records the wish and takes the same path.
 */
#include "app/components/actions/focus_outline.h"

#include "app/components/foundation/decoration.h"
#include "app/components/foundation/design_tokens.h"
#include "app/components/foundation/visual_element.h"
#include "base/detached_task.h"

#include <QAbstractScrollArea>
#include <QEvent>
#include <QPainter>

namespace kelmora {

namespace {

bool isScrollView(const QWidget* widget)
{
    const auto* area
        = widget->parentWidget() ? qobject_cast<const QAbstractScrollArea*>(widget->parentWidget()) : nullptr;
    return area && area->viewport() == widget;
}

} // namespace

FocusOutline::FocusOutline(QWidget* target)
    : QWidget(target->parentWidget())
    , target_(target)
{
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setFocusPolicy(Qt::NoFocus);
    ui::hideFromAccessibility(this);
    target->installEventFilter(this);
    // A ring in an ancestor outlives a control deleted under it.
    connect(target, &QObject::destroyed, this, &QWidget::hide);
    hide();
}

void FocusOutline::setRadius(double radius)
{
    radius_ = radius;
    update();
}

void FocusOutline::setShown(bool shown)
{
    shown_ = shown;
    follow();
}

bool FocusOutline::eventFilter(QObject* watched, QEvent* event)
{
    switch (event->type()) {
    case QEvent::Move:
    case QEvent::Resize:
    case QEvent::Show:
    case QEvent::Hide:
    case QEvent::ParentChange:
    case QEvent::ZOrderChange:
        // The target counts for each of these events, a watched ancestor only when it moves or
        // changes parent.
        if (watched == target_ || event->type() == QEvent::Move || event->type() == QEvent::ParentChange)
            follow();
        break;
    default:
        break;
    }
    return false;
}

QWidget* FocusOutline::hostFor(const QRect& ringInParent) const
{
    QWidget* host = target_->parentWidget();
    // A 100 x 40 target filling its box has the ring (-6, -6, 112 x 52), which the box cannot
    // contain. With the box at (20, 30) the ring becomes (14, 24, 112 x 52) in the next ancestor.
    // The climb ends at a scroll view or a window even if the ring does not fit there.
    QRect ring = ringInParent;
    // A control that fills its box would hide the ring there: the ring goes up to where it fits.
    while (host && !host->rect().contains(ring) && !isScrollView(host) && host->parentWidget() && !host->isWindow()) {
        ring.translate(host->pos());
        host = host->parentWidget();
    }
    return host;
}

// Filters on the old path are removed before the new ones go in. The list stays empty when the
// host is the target's direct parent.
void FocusOutline::watchPathTo(QWidget* host)
{
    for (const QPointer<QWidget>& widget : std::as_const(watched_))
        if (widget)
            widget->removeEventFilter(this);
    watched_.clear();
    for (QWidget* widget = target_->parentWidget(); widget && widget != host; widget = widget->parentWidget()) {
        widget->installEventFilter(this);
        watched_.append(widget);
    }
}

void FocusOutline::follow()
{
    if (!target_ || !target_->parentWidget())
        return;
    const int reach = gap + width;
    const QRect ring = target_->geometry().adjusted(-reach, -reach, reach, reach);
    QWidget* host = shown_ ? hostFor(ring) : target_->parentWidget();
    // Changing the parent hides the ring, so it happens only for a new host and before
    // setVisible() below.
    if (parentWidget() != host) {
        setParent(host);
        watchPathTo(host);
    }
    setGeometry(QRect(target_->parentWidget()->mapTo(host, ring.topLeft()), ring.size()));
    const bool visible = shown_ && target_->isVisible();
    setVisible(visible);
    if (visible)
        raise();
}

void FocusOutline::paintEvent(QPaintEvent*)
{
    runGuarded(QStringLiteral("focus_outline.paint"), [&] {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        // The pen straddles its path, so the path is inset by half the pen's width, 1 unit. The
        // stroke then fills the outer 2 units of the widget and leaves the gap of 4 clear.
        const QRectF ring = QRectF(rect()).adjusted(width / 2.0, width / 2.0, -width / 2.0, -width / 2.0);
        painter.setPen(QPen(DesignTokens::color(Palette::ink), width));
        painter.setBrush(Qt::NoBrush);
        painter.drawPath(ui::roundedBoxPath(ring, ui::CornerRadii::all(radius_ + gap)));
    });
}

} // namespace kelmora
