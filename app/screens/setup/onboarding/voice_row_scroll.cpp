#include "app/screens/setup/onboarding/voice_row_scroll.h"

namespace kelmora {

std::optional<int> voiceRowScrollOffset(const VoiceRowScrollQuery& query)
{
    // The offset at which the row's top meets the viewport's top.
    const int top = query.rowTop;
    if (query.offset > top - query.viewportExtent && query.offset < top + query.rowHeight)
        return std::nullopt;
    return top + query.rowHeight / 2 - query.viewportExtent / 2;
}

} // namespace kelmora
