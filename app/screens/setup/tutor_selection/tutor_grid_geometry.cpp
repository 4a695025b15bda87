/*
 * Picks the number of columns from the width inside the padding, then halves what the tiles leave
 * over to centre them.
 */
#include "app/screens/setup/tutor_selection/tutor_grid_geometry.h"

#include <algorithm>
#include <cmath>

namespace kelmora {

TutorGridGeometry TutorGridGeometry::resolve(double sidePadding, double width)
{
    const double available = width - 2 * sidePadding;
    const bool oneColumn = (available - gap) / 2 < leastTwoColumnTileWidth;
    // Width 1000 with padding 40 gives 940 / 326, so 2 columns, 384-wide tiles and offset 106.
    const int columns = oneColumn ? 1 : std::clamp(int(std::floor((available + gap) / 326)), 2, 4);
    const double gaps = (columns - 1) * gap;
    const double tileWidth = std::min((available - gaps) / columns, maximumTileWidth);
    return {.columns = columns, .tileWidth = tileWidth, .sideOffset = (width - (columns * tileWidth + gaps)) / 2};
}

} // namespace kelmora
