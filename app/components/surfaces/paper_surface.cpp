/*
 * Paints two layers, the paper box and a white top line over it, and keeps the props so that
 * setChild can use their padding.
 */
#include "app/components/surfaces/paper_surface.h"

#include <QLayout>

namespace kelmora {

PaperSurface::PaperSurface(const PaperSurfaceProps& props, QWidget* parent)
    : DecoratedBox(parent)
{
    apply(props);
}

void PaperSurface::apply(const PaperSurfaceProps& props)
{
    props_ = props;
    ui::Decoration box;
    box.radii = ui::CornerRadii::all(props.radius);
    box.fill = props.flatFill;
    // Without stops the gradient stays unset and the flat fill, if given, stands alone.
    if (!props.verticalGradient.isEmpty())
        box.gradient = ui::LinearGradientSpec::topToBottom(props.verticalGradient);
    box.shadows = props.shadows;
    ui::Decoration topLine;
    // Sharing the radii lets the line follow the box's rounded corners.
    topLine.radii = box.radii;
    topLine.insetEdges.top = QColor(Qt::white);
    setLayers({box, topLine});
    if (layout())
        layout()->setContentsMargins(props.padding);
}

void PaperSurface::setChild(QWidget* child)
{
    setContent(child, props_.padding);
}

} // namespace kelmora
