#pragma once

class QScrollArea;
class QWidget;

namespace kelmora::ui {

// A vertical scroll view of a page: no frame, the product's bar shown while scrolling, the content
// as wide as the view and as tall as its height for that width (never its minimum height, which
// is measured at another width and leaves an empty band at the end).
void setUpPageScroll(QScrollArea* scroll, QWidget* content);

} // namespace kelmora::ui
