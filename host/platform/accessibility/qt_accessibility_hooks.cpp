/*
 * Sets Qt's process-wide accessibility switch; the object itself holds no state.
 */
#include "host/platform/accessibility/qt_accessibility_hooks.h"

#include <QAccessible>

namespace kelmora::platform {

void QtAccessibilityHooks::enable()
{
    QAccessible::setActive(true);
}

} // namespace kelmora::platform
