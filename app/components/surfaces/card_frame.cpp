/*
 * Turns the props into one decoration layer plus the column's margins, with construction and later
 * updates sharing the same path.
 */
#include "app/components/surfaces/card_frame.h"

#include <QVBoxLayout>

namespace kelmora {

CardFrame::CardFrame(const CardFrameProps& props, QWidget* parent)
    : DecoratedBox(parent)
    , column_(new QVBoxLayout(this))
{
    column_->setSpacing(0);
    // The column must exist by now, because apply sets its margins.
    apply(props);
}

void CardFrame::apply(const CardFrameProps& props)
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
