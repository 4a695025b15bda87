/*
 * Wraps the shown children by handing their size hints to centredWrap and applying the positions
 * it returns. Height queries and real placement both go through place(), so the height reported
 * for a width is the one the children take at it. A resize, a layout request or a child coming or
 * going places them again.
 */
#include "app/components/foundation/centred_wrap_row.h"

#include "app/components/foundation/centred_wrap.h"

#include <QEvent>

namespace kelmora::ui {

CentredWrapRow::CentredWrapRow(int spacing, int runSpacing, QWidget* parent)
    : QWidget(parent)
    , spacing_(spacing)
    , runSpacing_(runSpacing)
{
    QSizePolicy policy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    policy.setHeightForWidth(true);
    setSizePolicy(policy);
}

QList<QWidget*> CentredWrapRow::items() const
{
    QList<QWidget*> shown;
    for (QWidget* child : findChildren<QWidget*>(Qt::FindDirectChildrenOnly)) {
        // isVisible() would be false for every child while the row itself is not on screen,
        // leaving nothing to measure.
        if (!child->isHidden())
            shown.append(child);
    }
    return shown;
}

int CentredWrapRow::place(int width, bool move) const
{
    const QList<QWidget*> shown = items();
    CentredWrapRequest request{.availableWidth = width, .spacing = spacing_, .runSpacing = runSpacing_};
    for (QWidget* item : shown)
        request.sizes.append(item->sizeHint());
    const CentredWrapLayout wrap = centredWrap(request);
    if (move) {
        // In a width of 300 a widest run of 200 moves right by 50; a lone item of 340 gives -20
        // and sticks out equally on both sides.
        const int left = (width - wrap.size.width()) / 2;
        for (qsizetype index = 0; index < shown.size(); ++index)
            shown[index]->setGeometry(QRect(wrap.positions[index] + QPoint(left, 0), request.sizes[index]));
    }
    return wrap.size.height();
}

int CentredWrapRow::heightForWidth(int width) const
{
    return place(width, false);
}

QSize CentredWrapRow::sizeHint() const
{
    const QList<QWidget*> shown = items();
    CentredWrapRequest request{.availableWidth = QWIDGETSIZE_MAX, .spacing = spacing_, .runSpacing = runSpacing_};
    for (QWidget* item : shown)
        request.sizes.append(item->sizeHint());
    return centredWrap(request).size;
}

QSize CentredWrapRow::minimumSizeHint() const
{
    // At width 0 each item would take its own run and ask for far too much height, so one long run
    // is assumed.
    return {0, heightForWidth(width() > 0 ? width() : QWIDGETSIZE_MAX)};
}

void CentredWrapRow::resizeEvent(QResizeEvent*)
{
    place(width(), true);
}

bool CentredWrapRow::event(QEvent* event)
{
    if (event->type() == QEvent::LayoutRequest || event->type() == QEvent::ChildAdded
        || event->type() == QEvent::ChildRemoved) {
        updateGeometry();
        // A parent that leaves the row's size alone sends no resize event, so the children are
        // placed here too.
        place(width(), true);
    }
    return QWidget::event(event);
}

} // namespace kelmora::ui
