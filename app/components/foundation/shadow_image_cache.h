#pragma once

#include "app/components/foundation/decoration.h"

#include <QCache>
#include <QImage>
#include <QSize>

#include <functional>

namespace kelmora::ui {

// The painted shadows of boxes, by their size and the shadows and radii of their layers, so that
// equal boxes (the cards of a grid) blur their shadows once. Bounded by the pixels it keeps.
class ShadowImageCache {
public:
    // Painted by `paint` on a miss.
    QImage imageFor(const QSize& size, const QList<Decoration>& layers, const std::function<QImage()>& paint);

    static constexpr qsizetype maximumKilopixels = 16 * 1024;

private:
    QCache<QByteArray, QImage> images_{maximumKilopixels};
};

} // namespace kelmora::ui
