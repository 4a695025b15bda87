#pragma once

#include <QString>
#include <QStringList>

class QWidget;

namespace kelmora::test {

// What a learner could not use in a window: each fault names its element.
struct LayoutFaults {
    // A keyed element or a text cut by the window or a box around it, and not inside the
    // content of a scroll view through which it can be reached.
    QStringList outside{};
    // Two controls (buttons, fields, pressable nodes) of one layer drawn over each other.
    QStringList overlapping{};
    // A text that needs more room than its box gives it: more lines than fit, a line wider
    // than the box, or lines cut at a limit the design does not set.
    QStringList cutTexts{};

    QString describe() const;
};

// Checks everything shown in the window (popover entries are layers of their own).
LayoutFaults layoutFaultsIn(const QWidget* window);

// How the elements with these ids, taken together, are cut by the scroll view that holds them:
// empty when they lie wholly within its viewport.
QString cutInScrollView(const QWidget* window, const QStringList& ids);

// The name a fault gives a widget: its element id, key or identifier, else that of the nearest
// named ancestor with the widget's type (and a text's first words).
QString elementNameOf(const QWidget* widget);

} // namespace kelmora::test
