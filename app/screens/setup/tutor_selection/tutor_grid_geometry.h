#pragma once

namespace kelmora {

// The selection grid's columns, tile width and the side offset that centres it.
struct TutorGridGeometry {
    int columns = 2;
    double tileWidth = 0;
    double sideOffset = 0;
    bool operator==(const TutorGridGeometry&) const = default;

    // Two to four columns of tiles at most 384 wide, 20 apart; the spare width split evenly. In a
    // phone's width, where two tiles would be narrower than their portrait needs, one column.
    static TutorGridGeometry resolve(double sidePadding, double width);

    static constexpr double gap = 20;
    static constexpr double maximumTileWidth = 384;
    static constexpr double leastTwoColumnTileWidth = 240;
};

} // namespace kelmora
