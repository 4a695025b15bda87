#pragma once

#include <QList>

class QWidget;

namespace kelmora {

// The controls Tab stops at in the window, in reading order: a container's controls together,
// its children by rows from the top and within a row from the leading side, and the controls of
// an open popover right after its anchor's.
QList<QWidget*> tabStopsInReadingOrder(QWidget* window);

// Tab and Shift+Tab move the focus in reading order instead of Qt's, which follows the order the
// widgets were made in (a lazily built history, a dock rebuilt on a change and a popover's entry
// are made after what stands below them). A text field that takes Tab itself keeps it. Installed
// once per process, before the focus ring, which must see the key first.
void installReadingOrderTab();

} // namespace kelmora
