/*
 * Builds a single bordered layer from the props and passes their padding to the column, both at
 * construction and on later calls.
 */
#include "app/components/surfaces/host_card_frame.h"

#include <QVBoxLayout>

namespace kelmora {

HostCardFrame::HostCardFrame(const HostCardFrameProps& props, QWidget* parent)
    : DecoratedBox(parent)
    , column_(new QVBoxLayout(this))
{
    // Gaps between children have to come from the children or the caller.
    column_->setSpacing(0);
    apply(props);
}

void HostCardFrame::apply(const HostCardFrameProps& props)
{
    ui::Decoration decoration;
    decoration.radii = ui::CornerRadii::all(props.radius);
    decoration.fill = props.fill;
    decoration.border = ui::BorderSide{props.border, 1};
    setLayers({decoration});
    column_->setContentsMargins(props.padding);
    props.semantics.wrap(this);
}

} // namespace kelmora
