/*
 * Works out side padding and list width for a given page width.
 */
#include "app/screens/setup/voice_selection/voice_one_column_geometry.h"

#include "app/components/foundation/design_tokens.h"
#include "app/screens/setup/voice_selection/voice_two_column_geometry.h"

#include <algorithm>

namespace kelmora {

namespace {
constexpr int side = 72;
constexpr int phoneSide = 16;
} // namespace

VoiceOneColumnGeometry VoiceOneColumnGeometry::resolve(int width)
{
    const int sidePadding = width < Breakpoints::narrowBelow ? phoneSide : side;
    // With 72 a side, 650 leaves 506 and 1000 leaves 856, cut to 560; a width below both paddings
    // gives 0, not a negative.
    return {.sidePadding = sidePadding,
            .listWidth = std::clamp(width - 2 * sidePadding, 0, int(VoiceTwoColumnGeometry::listWidth))};
}

} // namespace kelmora
