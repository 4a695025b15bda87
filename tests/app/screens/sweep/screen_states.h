#pragma once

#include <QList>
#include <QString>

#include <functional>

namespace kelmora::test {

class SweepWorld;

// One destination in one of its main states, shown on the world's root.
struct ScreenState {
    QString name;
    std::function<void(SweepWorld&)> show;
};

// Every destination and its main states, menus and popovers included.
const QList<ScreenState>& screenStates();

} // namespace kelmora::test
