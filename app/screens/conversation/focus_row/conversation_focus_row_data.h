#pragma once

#include "app/conversation/focus/conversation_focus.h"

#include <functional>

namespace kelmora {

// What the focus row shows and does, built by the conversation screen at every refresh (only in
// a main conversation and outside a profile edit).
struct ConversationFocusRowData {
    // The mode and topic of the newest turn that is no dialect-change marker.
    ConversationFocusSummary summary{};
    // No turn in flight, the composer shown and idle or transcribed, and no daily limit.
    bool actionsAvailable = false;
    // The screen's mode-menu flag; the menu shows only while actions are available too.
    bool menuOpen = false;
    std::function<void()> toggleMenu{};
    std::function<void(const ConversationModeChoice&)> pickMode{};
    std::function<void()> changeTopic{};

    bool menuShown() const { return menuOpen && actionsAvailable; }
};

} // namespace kelmora
