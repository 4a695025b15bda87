#pragma once

namespace kelmora {

struct DockHeightRequest {
    // The height of the area below the header; a window too small for it may give less than
    // nothing.
    int availableHeight = 0;
    bool focusRow = false;
    bool limitNotice = false;
};

// The dock card's greatest height: half the area, but never less than the composer's 140 plus
// 50 for the focus row and 72 for the limit notice.
int dockHeightCap(const DockHeightRequest& request);

} // namespace kelmora
