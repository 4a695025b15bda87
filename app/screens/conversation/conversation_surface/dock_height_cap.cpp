/*
 * Works out how tall the dock card may grow from the area's height and the optional rows.
 */
#include "app/screens/conversation/conversation_surface/dock_height_cap.h"

#include <algorithm>

namespace kelmora {

namespace {
constexpr int composerFloor = 140;
constexpr int focusRowFloor = 50;
constexpr int limitNoticeFloor = 72;
} // namespace

int dockHeightCap(const DockHeightRequest& request)
{
    const int floor
        = composerFloor + (request.focusRow ? focusRowFloor : 0) + (request.limitNotice ? limitNoticeFloor : 0);
    // With 500 available and both rows, half is 250 and the floor 262, so 262 is returned.
    return std::max(std::max(request.availableHeight, 0) / 2, floor);
}

} // namespace kelmora
