/*
 * Fills a pill-shaped box with three fixed layers, listed as recording decoration, gloss and inset
 * edges.
 */
#include "app/components/surfaces/r12_recording_surface.h"

#include "app/components/foundation/r12_tokens.h"

namespace kelmora {

R12RecordingSurface::R12RecordingSurface(QWidget* parent)
    : DecoratedBox(parent)
{
    setLayers(layers());
}

QList<ui::Decoration> R12RecordingSurface::layers()
{
    ui::Decoration gloss;
    gloss.radii = ui::CornerRadii::all(R12Radius::pill);
    // fromRgba keeps the alpha byte, which QColor's plain QRgb constructor drops. White fades from
    // 0x57 (about 34%) to 0x0A (about 4%) at 0.46, then a dark tint grows from zero at 0.54 to
    // 0x38 (about 22%).
    gloss.gradient = ui::LinearGradientSpec::topToBottom({{0, QColor::fromRgba(0x57FFFFFF)},
                                                          {0.46, QColor::fromRgba(0x0AFFFFFF)},
                                                          {0.54, QColor::fromRgba(0x003C0000)},
                                                          {1.0, QColor::fromRgba(0x383C0000)}});
    ui::Decoration edges;
    edges.radii = ui::CornerRadii::all(R12Radius::pill);
    edges.insetEdges = {QColor::fromRgba(0x73FFFFFF), QColor::fromRgba(0x593C0000)};
    return {R12Tokens::recordingDecoration(), gloss, edges};
}

} // namespace kelmora
