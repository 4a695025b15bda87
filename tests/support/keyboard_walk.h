#pragma once

#include <QList>
#include <QString>

class QWidget;

namespace kelmora::test {

// One control the Tab key stopped at, and what a keyboard and screen-reader user meets there.
struct TabStop {
    QWidget* widget = nullptr;
    // The accessible name of its node.
    QString name;
    // The node is in the tree: no ancestor stands for it or hides it.
    bool reachable = false;
    // Its middle is on screen: not clipped away, nothing laid over it.
    bool inView = false;
    // The keyboard focus ring is drawn around it.
    bool ringed = false;
    // A text field, which shows its caret instead of the ring.
    bool showsCaret = false;
};

// Presses Tab from the focused control until the focus comes back to it (at most `limit` times)
// and tells each stop, the first one last.
QList<TabStop> tabAround(int limit = 200);

// Tabs around the window and expects every stop to be one control a screen reader names, in the
// tree, on screen and ringed (a text field: with its caret), and the focus to come back round.
void expectEveryTabStopUsable(const char* screen);

} // namespace kelmora::test
