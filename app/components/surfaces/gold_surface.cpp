/*
 * Derives both layers from the flags, at construction and on each change. The whole set shapes the
 * gold, while only the highlight flag reaches the gloss.
 */
#include "app/components/surfaces/gold_surface.h"

namespace kelmora {

GoldSurface::GoldSurface(const GoldSurfaceFlags& flags, QWidget* parent)
    : DecoratedBox(parent)
    , flags_(flags)
{
    setLayers(layersFor(flags_));
}

void GoldSurface::setFlags(const GoldSurfaceFlags& flags)
{
    flags_ = flags;
    setLayers(layersFor(flags_));
}

QList<ui::Decoration> GoldSurface::layersFor(const GoldSurfaceFlags& flags)
{
    return {DesignTokens::goldDecoration(flags), DesignTokens::goldGlossDecoration(flags.highlight)};
}

} // namespace kelmora
