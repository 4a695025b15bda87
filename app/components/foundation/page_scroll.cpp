#include "app/components/foundation/page_scroll.h"

#include "app/components/foundation/overlay_scroll_bar.h"

#include <QScrollArea>

namespace kelmora::ui {

void setUpPageScroll(QScrollArea* scroll, QWidget* content)
{
    scroll->setFrameShape(QFrame::NoFrame);
    // No Tab stop of its own: Tab goes through the page's controls and brings each into view.
    scroll->setFocusPolicy(Qt::NoFocus);
    scroll->setWidgetResizable(true);
    scroll->viewport()->setAutoFillBackground(false);
    new OverlayScrollBar(scroll, ThumbVisibility::whileScrolling);
    // The view sizes the content by its height for the view's width: the texts wrap, and
    // minimum heights measured at other widths play no part.
    content->setMinimumSize(1, 1);
    scroll->setWidget(content);
    // The scroll area fills its widget by default; the surface below shows through instead.
    content->setAutoFillBackground(false);
}

} // namespace kelmora::ui
