/*
 * Draws a ring around a target widget from a sibling widget laid over it. Events filtered from the
 * target and calls to setShown() end in follow(), which copies the target's parent, place and
 * visibility. paintEvent() then strokes the ring within this widget's own rect.
 */
#include "app/components/actions/r11_focus_outline.h"

#include "app/components/foundation/decoration.h"
#include "app/components/foundation/r12_tokens.h"
#include "app/components/foundation/visual_element.h"
#include "base/detached_task.h"

#include <QEvent>
#include <QPainter>

namespace kelmora {

R11FocusOutline::R11FocusOutline(QWidget* target)
    : QWidget(target->parentWidget())
    , target_(target)
{
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setFocusPolicy(Qt::NoFocus);
    ui::hideFromAccessibility(this);
    target->installEventFilter(this);
    hide();
}

void R11FocusOutline::setRadius(double radius)
{
    radius_ = radius;
    update();
}

void R11FocusOutline::setShown(bool shown)
{
    shown_ = shown;
    follow();
}

bool R11FocusOutline::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == target_) {
        switch (event->type()) {
        case QEvent::Move:
        case QEvent::Resize:
        case QEvent::Show:
        case QEvent::Hide:
        case QEvent::ParentChange:
        case QEvent::ZOrderChange:
            follow();
            break;
        default:
            break;
        }
    }
    return false;
}

void R11FocusOutline::follow()
{
    // target_ turns null when the target is destroyed, and the ring can outlive it.
    if (!target_)
        return;
    // setParent() hides a widget, so this has to come before setVisible() below, which shows the
    // ring again.
    if (parentWidget() != target_->parentWidget())
        setParent(target_->parentWidget());
    // 4 + 2 = 6 on each side: a 100 x 40 target at (20, 10) gives a 112 x 52 ring at (14, 4).
    const int reach = gap + width;
    setGeometry(target_->geometry().adjusted(-reach, -reach, reach, reach));
    const bool visible = shown_ && target_->isVisible();
    setVisible(visible);
    if (visible)
        raise();
}

void R11FocusOutline::paintEvent(QPaintEvent*)
{
    runGuarded(QStringLiteral("focus_outline.paint"), [&] {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        // A pen is centred on its path, so insetting by half its width keeps the stroke from being
        // clipped.
        const QRectF ring = QRectF(rect()).adjusted(width / 2.0, width / 2.0, -width / 2.0, -width / 2.0);
        painter.setPen(QPen(R12Tokens::color(R12Palette::ink), width));
        painter.setBrush(Qt::NoBrush);
        painter.drawPath(ui::roundedBoxPath(ring, ui::CornerRadii::all(radius_ + gap)));
    });
}

} // namespace kelmora
