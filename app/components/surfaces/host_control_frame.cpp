/*
 * Sizes and decorates the box from its props; padding reaches the layout at once if there is one,
 * otherwise through the stored props when the child is set.
 */
#include "app/components/surfaces/host_control_frame.h"

#include <QLayout>

#include <cmath>

namespace kelmora {

HostControlFrame::HostControlFrame(const HostControlFrameProps& props, QWidget* parent)
    : DecoratedBox(parent)
{
    apply(props);
}

void HostControlFrame::apply(const HostControlFrameProps& props)
{
    props_ = props;
    ui::Decoration decoration;
    decoration.radii = ui::CornerRadii::all(props.radius);
    decoration.fill = props.fill;
    decoration.border = ui::BorderSide{props.border, 1};
    setLayers({decoration});
    // A height of 32.5 becomes 33, so the box is never shorter than asked.
    setFixedHeight(int(std::ceil(props.height)));
    if (layout()) {
        const int padding = int(props.horizontalPadding);
        layout()->setContentsMargins(padding, 0, padding, 0);
    }
    props.semantics.wrap(this);
}

void HostControlFrame::setChild(QWidget* child)
{
    const int padding = int(props_.horizontalPadding);
    setContent(child, QMargins(padding, 0, padding, 0));
    // The child has to be in the layout before its alignment can be set.
    layout()->setAlignment(child, Qt::AlignCenter);
}

} // namespace kelmora
