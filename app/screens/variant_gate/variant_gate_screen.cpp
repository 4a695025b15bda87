/*
 * Stacks an entry header over a centred panel inside the work area, building the widgets once and
 * passing later props to the same two widgets.
 */
#include "app/screens/variant_gate/variant_gate_screen.h"

#include "app/components/foundation/visual_element.h"
#include "app/components/wizard_frame/back_button.h"
#include "app/components/wizard_frame/entry_header_pills.h"
#include "app/components/wizard_frame/top_header.h"
#include "app/components/work_area/centered_screen_skeleton.h"
#include "app/components/work_area/product_work_area.h"

#include <QBoxLayout>

namespace kelmora {

VariantGateScreen::VariantGateScreen(const VariantGatePanelProps& props, QWidget* parent)
    : QWidget(parent)
    , area_(new ProductWorkArea(this))
{
    auto* box = new QWidget(this);
    ui::setKey(box, QStringLiteral("variant-gate"));
    header_ = new TopHeader({.back = props.stay}, box);
    panel_ = new VariantGatePanel(props, box);
    body_ = new CenteredScreenSkeleton(panel_, QMargins(0, verticalPadding, 0, verticalPadding), box);
    auto* column = new QVBoxLayout(box);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    column->addWidget(header_);
    // Stretch 1 gives the body the height the header leaves, so the panel is centred below the
    // header and not in the whole column.
    column->addWidget(body_, 1);
    area_->setChild(box);
    auto* fill = new QVBoxLayout(this);
    fill->setContentsMargins(0, 0, 0, 0);
    fill->addWidget(area_);
}

// The stay callback goes to the header's Back and to the panel, so both are updated together;
// otherwise Back would keep the earlier callback.
void VariantGateScreen::apply(const VariantGatePanelProps& props)
{
    header_->apply({.back = props.stay});
    panel_->apply(props);
}

} // namespace kelmora
