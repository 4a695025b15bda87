/*
 * Sizes and positions a single child by a width rule, an inset and an alignment. heightForWidth()
 * and place() both derive the child's width from childWidth() and its height from heightAtWidth(),
 * so the height promised to a parent layout matches the one the child is given. Setters place the
 * child at once, and later resizes and layout requests do so again.
 */
#include "app/components/foundation/constrained_box.h"

#include <QEvent>

#include <algorithm>
#include <cmath>

namespace kelmora::ui {

int ChildWidthRule::widthFor(int available, int natural) const
{
    // At a fraction of 0.5, 359 available gives 359 but 360 gives 180.
    const int room = std::max(0, available);
    // In a phone's width a share would leave too little: the whole width.
    const double part = room < narrowBelow ? 1.0 : fraction;
    // The small addition keeps a product such as 399.9999999999 from losing a pixel to the floor.
    // With 1000 available, a fraction of 0.8 and a maximum of 600, a filling child gets 600 and
    // one of natural width 450 keeps 450.
    int share = int(std::floor(part * room + 1e-6));
    if (maximum)
        share = std::min(share, int(std::floor(*maximum)));
    share = std::max(0, share);
    return fill ? share : std::clamp(natural, 0, share);
}

int heightAtWidth(const QWidget* widget, int width)
{
    if (!widget || widget->isHidden())
        return 0;
    return widget->hasHeightForWidth() ? widget->heightForWidth(std::max(0, width)) : widget->sizeHint().height();
}

ConstrainedBox::ConstrainedBox(QWidget* parent)
    : QWidget(parent)
{
    QSizePolicy policy(QSizePolicy::Preferred, QSizePolicy::Preferred);
    policy.setHeightForWidth(true);
    setSizePolicy(policy);
}

void ConstrainedBox::setChild(QWidget* child)
{
    if (child_ == child)
        return;
    // The box owns its child: the old one is deleted once control returns to the event loop, so
    // callers must not keep using it.
    if (child_)
        child_->deleteLater();
    child_ = child;
    if (child) {
        child->setParent(this);
        // Changing the parent hides a widget, so it has to be shown again.
        child->show();
    }
    updateGeometry();
    place();
}

void ConstrainedBox::setRule(const ChildWidthRule& rule)
{
    if (rule == rule_)
        return;
    rule_ = rule;
    updateGeometry();
    place();
}

void ConstrainedBox::setInset(const QMargins& inset)
{
    if (inset == inset_)
        return;
    inset_ = inset;
    updateGeometry();
    place();
}

void ConstrainedBox::setAlignment(Qt::Alignment alignment)
{
    alignment_ = alignment;
    // Alignment moves the child without changing any size hint, so no updateGeometry() is needed.
    place();
}

int ConstrainedBox::childWidth(int width) const
{
    // A filling child's natural width does not count: asking for it would make its layouts
    // measure their texts at that width too.
    const int natural = child_ && !rule_.fill ? child_->sizeHint().width() : 0;
    return rule_.widthFor(width - inset_.left() - inset_.right(), natural);
}

int ConstrainedBox::heightForWidth(int width) const
{
    return inset_.top() + heightAtWidth(child_, childWidth(width)) + inset_.bottom();
}

QSize ConstrainedBox::sizeHint() const
{
    const QSize child = child_ && !child_->isHidden() ? child_->sizeHint() : QSize(0, 0);
    return {inset_.left() + child.width() + inset_.right(), inset_.top() + child.height() + inset_.bottom()};
}

QSize ConstrainedBox::minimumSizeHint() const
{
    return {0, 0};
}

void ConstrainedBox::place()
{
    if (!child_)
        return;
    const int childW = childWidth(width());
    const int room = std::max(0, width() - inset_.left() - inset_.right());
    // With a width of 500, insets of 10 and a child 300 wide, right alignment gives 10 + (480 -
    // 300) = 190. Without the right flag the child stays at the left inset.
    const int x = inset_.left() + (alignment_ & Qt::AlignRight ? std::max(0, room - childW) : 0);
    child_->setGeometry(x, inset_.top(), childW, heightAtWidth(child_, childW));
}

void ConstrainedBox::resizeEvent(QResizeEvent*)
{
    place();
}

bool ConstrainedBox::event(QEvent* event)
{
    if (event->type() == QEvent::LayoutRequest) {
        updateGeometry();
        place();
        return true;
    }
    return QWidget::event(event);
}

} // namespace kelmora::ui
