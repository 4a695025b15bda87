/*
 * Keeps painted shadow images under a byte key made from the box size and each layer's radii and
 * shadows. A lookup either returns the kept image or calls the painter and stores the result, with
 * the cost counted in units of 1024 pixels. What `paint` draws must depend on nothing outside the
 * key, or one box would get another's image.
 */
#include "app/components/foundation/shadow_image_cache.h"

#include <QDataStream>
#include <QIODevice>

namespace kelmora::ui {

namespace {
QByteArray keyOf(const QSize& size, const QList<Decoration>& layers)
{
    QByteArray key;
    QDataStream stream(&key, QIODevice::WriteOnly);
    stream << size;
    for (const Decoration& layer : layers) {
        // The shadow count marks where a layer ends, so the same shadows divided differently
        // between layers give different keys.
        stream << layer.radii.topLeft << layer.radii.topRight << layer.radii.bottomRight << layer.radii.bottomLeft
               << qsizetype(layer.shadows.size());
        for (const BoxShadow& shadow : layer.shadows)
            stream << shadow.color.rgba() << shadow.offset << shadow.blur << shadow.spread;
    }
    return key;
}
} // namespace

QImage ShadowImageCache::imageFor(const QSize& size, const QList<Decoration>& layers,
                                  const std::function<QImage()>& paint)
{
    const QByteArray key = keyOf(size, layers);
    if (const QImage* cached = images_.object(key))
        return *cached;
    QImage image = paint();
    // A 200 x 100 image costs 19; a tiny one still costs 1, so that it counts towards the limit.
    const qsizetype kilopixels = std::max<qsizetype>(1, qsizetype(image.width()) * image.height() / 1024);
    // The cache owns this copy and may delete it at once if it exceeds the whole limit, so the
    // caller gets the separate local image, not the cached pointer.
    images_.insert(key, new QImage(image), kilopixels);
    return image;
}

} // namespace kelmora::ui
