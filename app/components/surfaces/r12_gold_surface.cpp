/*
 * Draws a gold box from two layers derived from its flags, the gold decoration and then its gloss;
 * layersFor() also serves callers that paint without this widget.
 */
#include "app/components/surfaces/r12_gold_surface.h"

namespace kelmora {

R12GoldSurface::R12GoldSurface(const GoldSurfaceFlags& flags, QWidget* parent)
    : DecoratedBox(parent)
    , flags_(flags)
{
    setLayers(layersFor(flags_));
}

void R12GoldSurface::setFlags(const GoldSurfaceFlags& flags)
{
    flags_ = flags;
    setLayers(layersFor(flags_));
}

QList<ui::Decoration> R12GoldSurface::layersFor(const GoldSurfaceFlags& flags)
{
    return {R12Tokens::goldDecoration(flags), R12Tokens::goldGlossDecoration(flags.highlight)};
}

} // namespace kelmora
