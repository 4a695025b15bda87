#pragma once

#include <QList>
#include <QPoint>
#include <QSize>

namespace kelmora::ui {

struct CentredWrapRequest {
    QList<QSize> sizes{};
    int availableWidth = 0;
    int spacing = 0;
    int runSpacing = 0;
};

// Where a centred wrap puts its items: runs as full as the width allows (an item wider than the
// width still takes a run of its own), each run centred within the widest, items centred on the
// run's height. Positions are within `size`.
struct CentredWrapLayout {
    QList<QPoint> positions{};
    QSize size{};
};

CentredWrapLayout centredWrap(const CentredWrapRequest& request);

} // namespace kelmora::ui
