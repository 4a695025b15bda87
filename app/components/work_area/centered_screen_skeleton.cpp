/*
 * Centres a child by hand inside a scroll area. The child sits in padded_, which sits on canvas_,
 * the widget that scrolls. placeContent makes the canvas at least as large as the viewport and
 * puts the padded box in its middle; it runs at construction, on a resize and when the padded
 * box's layout changes.
 */
#include "app/components/work_area/centered_screen_skeleton.h"

#include "app/components/foundation/overlay_scroll_bar.h"
#include "app/components/foundation/visual_element.h"
#include "base/detached_task.h"

#include <QEvent>
#include <QScrollBar>
#include <QVBoxLayout>

namespace kelmora {

CenteredScreenSkeleton::CenteredScreenSkeleton(QWidget* child, QMargins padding, QWidget* parent)
    : QScrollArea(parent)
    , canvas_(new QWidget)
    , padded_(new QWidget(canvas_))
{
    setFrameShape(QFrame::NoFrame);
    // No Tab stop of its own: Tab goes through the screen's controls and brings each into view.
    setFocusPolicy(Qt::NoFocus);
    new ui::OverlayScrollBar(this, ui::ThumbVisibility::whileScrolling);
    // placeContent alone sizes the canvas; with this on, the scroll area would resize it too.
    setWidgetResizable(false);
    viewport()->setAutoFillBackground(false);
    ui::setKey(padded_, QStringLiteral("centered-screen-content"));
    auto* box = new QVBoxLayout(padded_);
    box->setContentsMargins(padding);
    box->setSpacing(0);
    box->addWidget(child);
    setWidget(canvas_);
    // setWidget fills the canvas with the window colour; the screen's surface must show through.
    canvas_->setAutoFillBackground(false);
    padded_->installEventFilter(this);
    placeContent();
}

QSize CenteredScreenSkeleton::sizeHint() const
{
    return padded_->sizeHint();
}

void CenteredScreenSkeleton::resizeEvent(QResizeEvent* event)
{
    QScrollArea::resizeEvent(event);
    runGuarded(QStringLiteral("centered_screen_skeleton.resize"), [this] { placeContent(); });
}

bool CenteredScreenSkeleton::eventFilter(QObject* watched, QEvent* event)
{
    // Content that grows or shrinks does not resize this area, so its layout request is the signal
    // to centre again. The event is passed on, and the box's own layout still handles it.
    if (watched == padded_ && event->type() == QEvent::LayoutRequest)
        runGuarded(QStringLiteral("centered_screen_skeleton.layout"), [this] { placeContent(); });
    return QScrollArea::eventFilter(watched, event);
}

void CenteredScreenSkeleton::placeContent()
{
    const int available = viewport()->width();
    const QSize hint = padded_->sizeHint();
    // The box keeps its natural width up to the viewport's: a hint of 600 stays 600 in a view of
    // 1000, with 200 free on each side, and becomes 400 in a view of 400.
    const int width = std::min(available > 0 ? available : hint.width(),
                               std::max(hint.width(), padded_->minimumSizeHint().width()));
    const int height
        = padded_->hasHeightForWidth() ? std::max(hint.height(), padded_->heightForWidth(width)) : hint.height();
    // At least as tall as the view, so short content stays centred.
    const int canvasHeight = std::max(height, viewport()->height());
    canvas_->resize(std::max(available, width), canvasHeight);
    // A box 500 high in a view of 800 starts at 150; one 900 high makes the canvas 900, starts at
    // 0 and scrolls.
    padded_->setGeometry((canvas_->width() - width) / 2, (canvasHeight - height) / 2, width, height);
}

} // namespace kelmora
