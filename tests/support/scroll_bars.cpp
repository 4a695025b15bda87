/*
 * Finds the scroll bars under a widget by searching Qt's child tree.
 */
#include "tests/support/scroll_bars.h"

#include <QScrollArea>
#include <QScrollBar>

namespace kelmora::test {

QList<QScrollBar*> platformScrollBarsShown(const QWidget* root)
{
    QList<QScrollBar*> shown;
    // isVisible() is false while an ancestor is hidden, so show the root first.
    for (QScrollBar* bar : root->findChildren<QScrollBar*>())
        if (bar->isVisible())
            shown.append(bar);
    return shown;
}

ui::OverlayScrollBar* overlayBarOf(const QScrollArea* area)
{
    // Direct children only, so a nested scroll area's own bar is not counted.
    const QList<ui::OverlayScrollBar*> bars = area->findChildren<ui::OverlayScrollBar*>(Qt::FindDirectChildrenOnly);
    return bars.size() == 1 ? bars.first() : nullptr;
}

} // namespace kelmora::test
