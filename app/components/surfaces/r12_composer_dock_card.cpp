/*
 * Frames one child in a rounded paper surface whose outer margins shrink on narrow widths. The
 * constructor creates the surface and the layout, then goes through apply(), which updates the
 * surface and its element tag only where the new props differ from the stored ones. Both apply()
 * and resizeEvent() end in applyInset(), which works from the stored props and the current width.
 */
#include "app/components/surfaces/r12_composer_dock_card.h"

#include "app/components/foundation/r12_tokens.h"
#include "app/components/foundation/visual_element.h"

#include <QVBoxLayout>

#include <algorithm>

namespace kelmora {

R12ComposerDockCard::R12ComposerDockCard(const ComposerDockCardProps& props, QWidget* parent)
    : QWidget(parent)
    , surface_(new R12PaperSurface(surfacePropsFor(props.highlighted), this))
{
    auto* outer = new QVBoxLayout(this);
    outer->setSpacing(0);
    outer->addWidget(surface_);
    apply(props);
}

PaperSurfaceProps R12ComposerDockCard::surfacePropsFor(bool highlighted, bool tight)
{
    PaperSurfaceProps props;
    props.radius = R12Radius::control;
    props.padding = tight ? QMargins(18, 10, 18, 10) : QMargins(18, 18, 18, 18);
    props.shadows = R12Tokens::composerDockShadows();
    if (highlighted)
        props.flatFill = R12Tokens::color(R12Palette::highlightGreen);
    else
        props.verticalGradient
            = {{0, R12Tokens::color(R12Palette::paperBright)}, {1, R12Tokens::color(R12Palette::paperShade)}};
    return props;
}

void R12ComposerDockCard::apply(const ComposerDockCardProps& props)
{
    // A surface that has no layers yet is filled even when the props match the stored ones.
    if (props.highlighted != props_.highlighted || props.tight != props_.tight || !surface_->layers().size())
        surface_->apply(surfacePropsFor(props.highlighted, props.tight));
    if (props.elementId != props_.elementId || props.elementRole != props_.elementRole) {
        // Old tags go first, so a changed id or role replaces the mark; without an id the surface
        // ends up unmarked.
        qDeleteAll(ui::elementTagsOf(surface_));
        if (props.elementId) {
            ui::VisualElementSpec spec;
            spec.id = *props.elementId;
            spec.role = props.elementRole.value_or(QStringLiteral("card"));
            ui::markElement(surface_, spec);
        }
    }
    // Must precede applyInset(), which reads the inset and tightness from props_.
    props_ = props;
    applyInset();
}

void R12ComposerDockCard::resizeEvent(QResizeEvent*)
{
    applyInset();
}

void R12ComposerDockCard::applyInset()
{
    // A width of zero keeps the full inset, and a sideInset already below narrowSideInset is never
    // widened.
    const double inset = width() > 0 && width() < R12Width::narrowBelow ? std::min(props_.sideInset, narrowSideInset)
                                                                        : props_.sideInset;
    const QMargins margins(int(inset), 0, int(inset), props_.tight ? 8 : 16);
    if (layout()->contentsMargins() != margins)
        layout()->setContentsMargins(margins);
}

void R12ComposerDockCard::setChild(QWidget* child)
{
    surface_->setChild(child);
}

} // namespace kelmora
