#pragma once

#include <QList>
#include <QString>
#include <QStringList>

#include <functional>

namespace kelmora::test {

class SweepWorld;

// One destination in one of its main states, shown on the world's root.
struct ScreenState {
    QString name;
    std::function<void(SweepWorld&)> show;
    // Elements that together lie wholly within the viewport of their scroll view at every size.
    QStringList wholeInView{};
};

// Every destination and its main states, menus and popovers included.
const QList<ScreenState>& screenStates();

} // namespace kelmora::test
