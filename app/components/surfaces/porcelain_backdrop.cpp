/*
 * Composes the background into an image at device resolution and copies the exposed part to the
 * screen. The image is reused until the widget's size, the pixel ratio or the tile changes.
 */
#include "app/components/surfaces/porcelain_backdrop.h"

#include "app/components/foundation/design_tokens.h"
#include "app/components/foundation/grain_tile.h"
#include "base/detached_task.h"

#include <QPaintEvent>
#include <QPainter>
#include <QRadialGradient>

#include <algorithm>

namespace kelmora {

PorcelainBackdrop::PorcelainBackdrop(QWidget* parent)
    : QWidget(parent)
    , tile_(&ui::GrainTile::shared())
{
    // Qt no longer clears the widget before painting, so the copied image must cover the exposed
    // area.
    setAttribute(Qt::WA_OpaquePaintEvent);
}

void PorcelainBackdrop::setGrainTile(ui::GrainTile* tile)
{
    tile_ = tile;
    // Dropping the image makes the next paint compose with the new tile.
    composed_ = QImage();
    update();
}

bool PorcelainBackdrop::paintBackdrop(QPainter& painter, const QRectF& area, ui::GrainTile& tile)
{
    painter.fillRect(area, DesignTokens::color(Palette::porcelain));
    // For an 800 by 600 area the radius is 660, and the glow has faded out at 396.
    QRadialGradient glow(area.topLeft(), 1.1 * std::min(area.width(), area.height()));
    glow.setColorAt(0, QColor::fromRgba(0xD9FFFFFF));
    glow.setColorAt(0.6, QColor::fromRgba(0x00FFFFFF));
    painter.fillRect(area, glow);
    const QImage& grain = tile.image();
    if (grain.isNull())
        return false;
    QBrush brush(grain);
    // Starts the tiling at the area's corner instead of the painter's origin.
    brush.setTransform(QTransform::fromTranslate(area.left(), area.top()));
    painter.fillRect(area, brush);
    return true;
}

void PorcelainBackdrop::paintEvent(QPaintEvent* event)
{
    runGuarded(QStringLiteral("porcelain_backdrop.paint"), [&] {
        const double ratio = devicePixelRatioF();
        if (composed_.isNull() || composed_.size() != size() * ratio) {
            QImage image(size() * ratio, QImage::Format_ARGB32_Premultiplied);
            // Lets the composer draw in widget units on an image sized in device pixels.
            image.setDevicePixelRatio(ratio);
            QPainter composer(&image);
            const bool complete = paintBackdrop(composer, QRectF(rect()), *tile_);
            composer.end();
            // Without its grain the backdrop is made again at the next paint.
            composed_ = complete ? image : QImage();
            // The source rectangle is in image pixels: at ratio 2, a target at (10, 20) reads from
            // (20, 40).
            QPainter(this).drawImage(
                event->rect(), image,
                QRectF(QPointF(event->rect().topLeft()) * ratio, QSizeF(event->rect().size()) * ratio));
            return;
        }
        QPainter painter(this);
        painter.drawImage(event->rect(), composed_,
                          QRectF(QPointF(event->rect().topLeft()) * ratio, QSizeF(event->rect().size()) * ratio));
    });
}

} // namespace kelmora
