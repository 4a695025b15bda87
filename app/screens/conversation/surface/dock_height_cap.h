#pragma once

#include <optional>

namespace kelmora {

struct DockHeightRequest {
    // The height of the area below the header; a window too small for it may give less than
    // nothing.
    int availableHeight = 0;
    bool focusRow = false;
    bool limitNotice = false;
    // In a phone's width, where the dock's rows wrap taller: the height they need there.
    std::optional<int> narrowContentHeight{};
};

// The dock card's greatest height: half the area, but never less than the composer's 140 plus
// 50 for the focus row and 72 for the limit notice. In a phone's width the dock may take what its
// rows need, up to three fifths of the area, so its last row stays inside the card.
int dockHeightCap(const DockHeightRequest& request);

} // namespace kelmora
