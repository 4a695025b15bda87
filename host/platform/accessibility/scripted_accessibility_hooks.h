#pragma once

#include "host/platform/accessibility/accessibility_hooks.h"

namespace kelmora::platform {

// Counts how often the hooks were enabled.
class ScriptedAccessibilityHooks final : public AccessibilityHooks {
public:
    void enable() override { ++enableCount_; }
    int enableCount() const { return enableCount_; }

private:
    int enableCount_ = 0;
};

} // namespace kelmora::platform
