#pragma once

#include <QImage>

#include <functional>

namespace kelmora::ui {

// The 180 x 180 grain of the porcelain backdrop: made at the first paint that needs it and kept.
// A failed making keeps nothing, so the next paint tries again.
class GrainTile {
public:
    using Maker = std::function<QImage()>;

    explicit GrainTile(Maker maker = makeGrainImage);

    // The tile, or a null image when making it failed this time.
    const QImage& image();

    // The one tile every backdrop of the process shares.
    static GrainTile& shared();

    // Seed 180; eight buckets of grain brown at alpha (j + 1) x 0.09 / 16; one pixel per cell.
    static QImage makeGrainImage();

    static constexpr int side = 180;

private:
    Maker maker_;
    QImage image_;
};

} // namespace kelmora::ui
