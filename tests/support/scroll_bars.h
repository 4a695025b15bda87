#pragma once

#include "app/components/foundation/overlay_scroll_bar.h"

#include <QList>

class QScrollArea;
class QScrollBar;
class QWidget;

namespace kelmora::test {

// Qt's own scroll bars that show inside the widget: none where the product's bar is worn.
QList<QScrollBar*> platformScrollBarsShown(const QWidget* root);

// The product's bar worn by the scroll area; null when it wears none or more than one.
ui::OverlayScrollBar* overlayBarOf(const QScrollArea* area);

} // namespace kelmora::test
