/*
 * Draws two flag emojis into images with the given font and keeps them until a call brings a
 * different font.
 */
#include "app/screens/conversation/history/dialect_flag_pictures.h"

#include <QFontMetricsF>
#include <QPainter>

#include <cmath>

namespace kelmora {

namespace {

QImage drawnFlag(const QString& emoji, const QFont& font)
{
    const QFontMetricsF metrics(font);
    // Rounded up so that no edge is cut: an advance of 16.2 gives 17 units, stored as 34 pixels at
    // ratio 2.
    const QSize size(int(std::ceil(metrics.horizontalAdvance(emoji))), int(std::ceil(metrics.height())));
    QImage image(size * 2, QImage::Format_ARGB32_Premultiplied);
    image.setDevicePixelRatio(2);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    painter.setFont(font);
    painter.drawText(QPointF(0, metrics.ascent()), emoji);
    return image;
}

} // namespace

const DialectFlagPictures::Flags& DialectFlagPictures::at(const QFont& font)
{
    // An unset font differs from any font, so the first call draws.
    if (font_ != font) {
        flags_ = {.american = drawnFlag(QStringLiteral("🇺🇸"), font), .british = drawnFlag(QStringLiteral("🇬🇧"), font)};
        font_ = font;
    }
    return flags_;
}

} // namespace kelmora
