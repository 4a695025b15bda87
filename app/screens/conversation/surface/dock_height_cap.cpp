/*
 * Computes the dock card's height limit from the area height and the rows present, without keeping
 * state.
 */
#include "app/screens/conversation/surface/dock_height_cap.h"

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
    const int area = std::max(request.availableHeight, 0);
    const int cap = std::max(area / 2, floor);
    // With area 300 and the focus row, cap is 190; three fifths is 180, so the outer max keeps the
    // floor.
    if (request.narrowContentHeight && *request.narrowContentHeight > cap)
        return std::max(cap, std::min(*request.narrowContentHeight, area * 3 / 5));
    return cap;
}

} // namespace kelmora
