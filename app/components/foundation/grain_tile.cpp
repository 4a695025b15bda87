/*
 * Makes a square tile of faint random grain and caches it. image() calls the maker while it holds
 * only a null image, and shared() gives the process one instance.
 */
#include "app/components/foundation/grain_tile.h"

#include "app/components/foundation/design_tokens.h"

#include <algorithm>
#include <array>
#include <random>

namespace kelmora::ui {

namespace {

// A uniform number in [0, 1) of 53 bits, from a 26-bit and a 27-bit draw.
double nextUniform(std::mt19937& generator)
{
    // Two statements fix the order of the draws; swapping them would change the grain.
    const std::uint64_t high = generator() >> 6;
    const std::uint64_t low = generator() >> 5;
    return double((high << 27) | low) / double(std::uint64_t(1) << 53);
}

} // namespace

GrainTile::GrainTile(Maker maker)
    : maker_(std::move(maker))
{
}

const QImage& GrainTile::image()
{
    if (image_.isNull())
        image_ = maker_();
    return image_;
}

GrainTile& GrainTile::shared()
{
    static GrainTile tile;
    return tile;
}

QImage GrainTile::makeGrainImage()
{
    QImage image(side, side, QImage::Format_ARGB32_Premultiplied);
    if (image.isNull())
        return image;
    image.fill(Qt::transparent);
    std::array<QColor, 8> bucketColors;
    for (int bucket = 0; bucket < 8; ++bucket) {
        QColor color = DesignTokens::color(Palette::grainBrown);
        // Alpha runs from 0.005625 in bucket 0 to 0.045 in bucket 7.
        color.setAlphaF(std::clamp((bucket + 1) * 0.09 / 8 / 2, 0.0, 1.0));
        bucketColors[bucket] = color;
    }
    // The fixed seed gives the same grain on every run, since the standard defines this
    // generator's sequence.
    std::mt19937 generator(180);
    for (int y = 0; y < side; ++y) {
        for (int x = 0; x < side; ++x) {
            // A draw of 0.7 gives 5.6 and so bucket 5; the min keeps the index inside the array.
            const int bucket = std::min(7, int(8 * nextUniform(generator)));
            // A point of width 1 at the cell's centre covers exactly that pixel.
            image.setPixelColor(x, y, bucketColors[bucket]);
        }
    }
    return image;
}

} // namespace kelmora::ui
