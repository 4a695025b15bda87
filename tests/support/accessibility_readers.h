#pragma once

#include <QAccessible>
#include <QString>
#include <QStringList>

class QWidget;

namespace kelmora::test {

// What accessibility reads of a widget, through the installed factories. Offscreen, Qt sends no
// accessibility updates: tests watch the tags' accessibilityChanged() instead.
struct AccessibleReading {
    QString identifier;
    QString name;
    QString value;
    QAccessible::Role role = QAccessible::NoRole;
    QAccessible::State state;
    int childCount = 0;
    QStringList actions;
};

AccessibleReading readAccessible(QWidget* widget);

} // namespace kelmora::test
