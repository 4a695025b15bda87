/*
 * Draws a fixed-height box from the props and keeps a copy of them, so a child set later gets the
 * current padding.
 */
#include "app/components/surfaces/control_frame.h"

#include <QLayout>

#include <cmath>

namespace kelmora {

ControlFrame::ControlFrame(const ControlFrameProps& props, QWidget* parent)
    : DecoratedBox(parent)
{
    apply(props);
}

void ControlFrame::apply(const ControlFrameProps& props)
{
    props_ = props;
    ui::Decoration decoration;
    decoration.radii = ui::CornerRadii::all(props.radius);
    decoration.fill = props.fill;
    decoration.border = ui::BorderSide{props.border, 1};
    setLayers({decoration});
    // Rounded up so a fractional height is not cut: 31.2 gives 32.
    setFixedHeight(int(std::ceil(props.height)));
    if (layout()) {
        const int padding = int(props.horizontalPadding);
        layout()->setContentsMargins(padding, 0, padding, 0);
    }
    props.semantics.wrap(this);
}

void ControlFrame::setChild(QWidget* child)
{
    const int padding = int(props_.horizontalPadding);
    setContent(child, QMargins(padding, 0, padding, 0));
    // Must follow setContent, since a layout can align only a widget it already holds.
    layout()->setAlignment(child, Qt::AlignCenter);
}

} // namespace kelmora
