/*
 * Copies what Qt's accessibility node reports for a widget into a plain value that tests can
 * compare.
 */
#include "tests/support/accessibility_readers.h"

#include <QAccessibleActionInterface>
#include <QAccessibleEvent>
#include <QHash>
#include <QWidget>

namespace kelmora::test {

AccessibleReading readAccessible(QWidget* widget)
{
    AccessibleReading reading;
    QAccessibleInterface* node = QAccessible::queryAccessibleInterface(widget);
    // Without a node the defaults stand: NoRole, empty texts, no children.
    if (!node)
        return reading;
    reading.identifier = node->text(QAccessible::UserText);
    reading.name = node->text(QAccessible::Name);
    reading.value = node->text(QAccessible::Value);
    reading.role = node->role();
    reading.state = node->state();
    reading.childCount = node->childCount();
    // Nodes without actions may return null here, which leaves the list empty.
    if (QAccessibleActionInterface* actions = node->actionInterface())
        reading.actions = actions->actionNames();
    return reading;
}

} // namespace kelmora::test
