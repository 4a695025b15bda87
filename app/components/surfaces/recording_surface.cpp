/*
 * Builds a pill from three constant layers that never change after construction; the static
 * layers() gives the same list without a widget.
 */
#include "app/components/surfaces/recording_surface.h"

#include "app/components/foundation/design_tokens.h"

namespace kelmora {

RecordingSurface::RecordingSurface(QWidget* parent)
    : DecoratedBox(parent)
{
    setLayers(layers());
}

QList<ui::Decoration> RecordingSurface::layers()
{
    ui::Decoration gloss;
    gloss.radii = ui::CornerRadii::all(Radius::pill);
    // Alpha is part of each colour, hence fromRgba. Between 0.46 and 0.54 the gloss passes from
    // nearly clear white to a fully transparent dark red, so the light upper half and the shaded
    // lower half meet without a hard line.
    gloss.gradient = ui::LinearGradientSpec::topToBottom({{0, QColor::fromRgba(0x57FFFFFF)},
                                                          {0.46, QColor::fromRgba(0x0AFFFFFF)},
                                                          {0.54, QColor::fromRgba(0x003C0000)},
                                                          {1.0, QColor::fromRgba(0x383C0000)}});
    ui::Decoration edges;
    edges.radii = ui::CornerRadii::all(Radius::pill);
    edges.insetEdges = {QColor::fromRgba(0x73FFFFFF), QColor::fromRgba(0x593C0000)};
    return {DesignTokens::recordingDecoration(), gloss, edges};
}

} // namespace kelmora
