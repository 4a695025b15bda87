/*
 * Ties Qt's accessibility switch to the lifetime of a child object of the owner, created only
 * after the host answers yes.
 */
#include "app/core/composition/automated_run_accessibility.h"

#include "app/core/composition/startup_mode_queries.h"

#include <QAccessible>

namespace kelmora {

AccessibilityTreeHold::AccessibilityTreeHold(QObject* owner)
    : QObject(owner)
{
    QAccessible::setActive(true);
}

AccessibilityTreeHold::~AccessibilityTreeHold()
{
    QAccessible::setActive(false);
}

QCoro::Task<void> holdAccessibilityTreeForAutomatedRun(engine::Messenger& messenger, QPointer<QObject> owner)
{
    const bool wanted = co_await resolveE2EAccessibilityMode(messenger);
    // The owner may be gone after the wait; the QPointer is then null.
    if (wanted && owner)
        new AccessibilityTreeHold(owner);
}

} // namespace kelmora
