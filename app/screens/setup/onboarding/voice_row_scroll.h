#pragma once

#include <optional>

namespace kelmora {

// Where a voice row sits in the list's scroll view.
struct VoiceRowScrollQuery {
    int offset = 0; // the current scroll offset
    int viewportExtent = 0;
    int rowTop = 0; // in the scrolled content
    int rowHeight = 0;
};

// The offset that centres the row, or none when the row is already at least partly visible.
std::optional<int> voiceRowScrollOffset(const VoiceRowScrollQuery& query);

} // namespace kelmora
