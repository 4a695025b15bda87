#pragma once

#include "host/platform/accessibility/accessibility_hooks.h"

namespace kelmora::platform {

// Makes Qt build its accessibility tree and send its events, which it otherwise does only once
// an assistive technology has connected.
class QtAccessibilityHooks final : public AccessibilityHooks {
public:
    void enable() override;
};

} // namespace kelmora::platform
