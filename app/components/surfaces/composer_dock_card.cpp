/*
 * Wraps a paper surface in a layout whose margins form the side inset and the gap below. New props
 * are compared with the stored ones, so the surface and its element tag are rebuilt only on a
 * change, while the inset is worked out again on every apply and resize.
 */
#include "app/components/surfaces/composer_dock_card.h"

#include "app/components/foundation/design_tokens.h"
#include "app/components/foundation/visual_element.h"

#include <QVBoxLayout>

#include <algorithm>

namespace kelmora {

ComposerDockCard::ComposerDockCard(const ComposerDockCardProps& props, QWidget* parent)
    : QWidget(parent)
    , surface_(new PaperSurface(surfacePropsFor(props.highlighted), this))
{
    auto* outer = new QVBoxLayout(this);
    outer->setSpacing(0);
    outer->addWidget(surface_);
    // Runs after the layout is set, which applyInset needs; it also brings in tight, left out when
    // the surface was made.
    apply(props);
}

PaperSurfaceProps ComposerDockCard::surfacePropsFor(bool highlighted, bool tight)
{
    PaperSurfaceProps props;
    props.radius = Radius::control;
    props.padding = tight ? QMargins(18, 10, 18, 10) : QMargins(18, 18, 18, 18);
    props.shadows = DesignTokens::composerDockShadows();
    if (highlighted)
        props.flatFill = DesignTokens::color(Palette::highlightGreen);
    else
        props.verticalGradient
            = {{0, DesignTokens::color(Palette::paperBright)}, {1, DesignTokens::color(Palette::paperShade)}};
    return props;
}

void ComposerDockCard::apply(const ComposerDockCardProps& props)
{
    if (props.highlighted != props_.highlighted || props.tight != props_.tight || !surface_->layers().size())
        surface_->apply(surfacePropsFor(props.highlighted, props.tight));
    if (props.elementId != props_.elementId || props.elementRole != props_.elementRole) {
        // Old tags go first, so a changed or removed id does not linger on the surface.
        qDeleteAll(ui::elementTagsOf(surface_));
        if (props.elementId) {
            ui::VisualElementSpec spec;
            spec.id = *props.elementId;
            spec.role = props.elementRole.value_or(QStringLiteral("card"));
            ui::markElement(surface_, spec);
        }
    }
    // Stored after the comparisons above and before applyInset, which reads the stored props.
    props_ = props;
    applyInset();
}

void ComposerDockCard::resizeEvent(QResizeEvent*)
{
    applyInset();
}

void ComposerDockCard::applyInset()
{
    // In a narrow window an inset of 24 becomes 16 and one of 12 stays 12; a width of 0 keeps the
    // full inset.
    const double inset = width() > 0 && width() < Breakpoints::narrowBelow ? std::min(props_.sideInset, narrowSideInset)
                                                                           : props_.sideInset;
    const QMargins margins(int(inset), 0, int(inset), props_.tight ? 8 : 16);
    // Unchanged margins are not set again, which spares a new layout pass during resizing.
    if (layout()->contentsMargins() != margins)
        layout()->setContentsMargins(margins);
}

void ComposerDockCard::setChild(QWidget* child)
{
    surface_->setChild(child);
}

} // namespace kelmora
