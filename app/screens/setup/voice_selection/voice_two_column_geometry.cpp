/*
 * Works out the measures of the two-column voice page from the offered width: the list column is
 * fixed and the left column takes the remainder.
 */
#include "app/screens/setup/voice_selection/voice_two_column_geometry.h"

#include "app/components/work_area/fluid_size.h"

#include <algorithm>

namespace kelmora {

VoiceTwoColumnGeometry VoiceTwoColumnGeometry::resolve(double width)
{
    const double maxWidth = std::min(width, 1180.0);
    const double side = FluidSize{24, 4, 52}.at(width);
    // The side measure is subtracted three times, for two paddings and the gap: a side of 52 under
    // the 1180 cap leaves 1180 - 156 - 560 = 464.
    return {.maxWidth = maxWidth,
            .sidePadding = side,
            .columnGap = side,
            .topPadding = FluidSize{20, 3, 40}.at(width),
            .bottomPadding = FluidSize{20, 3, 36}.at(width),
            .leftColumnWidth = maxWidth - 2 * side - side - listWidth,
            .rightColumnWidth = listWidth};
}

} // namespace kelmora
