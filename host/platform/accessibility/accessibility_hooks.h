#pragma once

namespace kelmora::platform {

// Switches the accessibility tree of the application on for automated UI runs, as an assistive
// technology would, so that tools find the elements by their identifiers.
class AccessibilityHooks {
public:
    virtual ~AccessibilityHooks() = default;
    virtual void enable() = 0;
};

} // namespace kelmora::platform
