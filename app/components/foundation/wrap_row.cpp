/*
 * Arranges child widgets in wrapping runs without a QLayout. One routine, arrange, both measures
 * and places: heightForWidth runs it dry, while a resize or a layout request runs it to set
 * geometries. Items are held by guarded pointers, so a widget deleted elsewhere reads as null and
 * is skipped.
 */
#include "app/components/foundation/wrap_row.h"

#include <QEvent>

#include <algorithm>

namespace kelmora::ui {

namespace {
// What a layout would give the widget: its hint, held within its minimum and maximum size; one
// wider than the row takes the row's width, and the height for it when its height follows its width
// (a text that wraps).
QSize itemSize(const QWidget* item, int width)
{
    // The maximum is applied last, so it wins over a larger minimum.
    QSize size = item->sizeHint().expandedTo(item->minimumSize()).boundedTo(item->maximumSize());
    if (size.width() > width) {
        size.setWidth(std::max(0, width));
        if (item->hasHeightForWidth())
            size.setHeight(item->heightForWidth(size.width()));
    }
    return size;
}
} // namespace

WrapRow::WrapRow(Spacing spacing, Qt::Alignment alignment, QWidget* parent)
    : QWidget(parent)
    , spacing_(spacing)
    , alignment_(alignment)
{
    QSizePolicy policy(QSizePolicy::Preferred, QSizePolicy::Preferred);
    policy.setHeightForWidth(true);
    setSizePolicy(policy);
}

void WrapRow::add(QWidget* widget)
{
    widget->setParent(this);
    // setParent leaves a widget hidden, and arrange skips hidden items, so it has to be shown
    // again.
    widget->show();
    items_.append(widget);
    updateGeometry();
}

int WrapRow::arrange(int width, bool place) const
{
    struct Run {
        QList<std::pair<QWidget*, QSize>> items;
        int width = 0;
        int height = 0;
    };
    QList<Run> runs;
    for (QWidget* item : items_) {
        // isHidden, unlike a test for visibility, lets items count while the row itself is not on
        // screen yet.
        if (!item || item->isHidden())
            continue;
        const QSize size = itemSize(item, width);
        // With width 100 and spacing 10, items of 40, 40 and 30 break after the second: 40 + 10 +
        // 40 = 90 fits, 90 + 10 + 30 = 130 does not.
        if (runs.isEmpty()
            || (!runs.last().items.isEmpty() && runs.last().width + spacing_.between + size.width() > width))
            runs.append(Run{});
        Run& run = runs.last();
        run.width += (run.items.isEmpty() ? 0 : spacing_.between) + size.width();
        run.height = std::max(run.height, size.height());
        run.items.append({item, size});
    }
    int height = 0;
    for (qsizetype i = 0; i < runs.size(); ++i)
        height += runs[i].height + (i + 1 < runs.size() ? spacing_.betweenRuns : 0);
    if (!place)
        return height;
    int y = alignment_ & Qt::AlignVCenter ? std::max(0, (this->height() - height) / 2) : 0;
    for (const Run& run : runs) {
        int x = 0;
        if (alignment_ & Qt::AlignRight)
            x = std::max(0, width - run.width);
        else if (alignment_ & Qt::AlignHCenter)
            x = std::max(0, (width - run.width) / 2);
        for (const auto& [item, size] : run.items) {
            // In a run 30 high, an item 20 high starts 5 below the run's top.
            item->setGeometry(x, y + (run.height - size.height()) / 2, size.width(), size.height());
            x += size.width() + spacing_.between;
        }
        y += run.height + spacing_.betweenRuns;
    }
    return height;
}

int WrapRow::heightForWidth(int width) const
{
    return arrange(width, false);
}

QSize WrapRow::sizeHint() const
{
    int width = 0;
    int height = 0;
    for (QWidget* item : items_) {
        if (!item || item->isHidden())
            continue;
        // The huge width keeps items from being narrowed: the hint is the whole row in a single
        // run.
        const QSize size = itemSize(item, QWIDGETSIZE_MAX);
        width += (width > 0 ? spacing_.between : 0) + size.width();
        height = std::max(height, size.height());
    }
    return {width, height};
}

QSize WrapRow::minimumSizeHint() const
{
    // Lets a parent make the row narrower than its hint, which is when it wraps.
    return {0, 0};
}

void WrapRow::resizeEvent(QResizeEvent*)
{
    arrange(width(), true);
}

bool WrapRow::event(QEvent* event)
{
    if (event->type() == QEvent::LayoutRequest) {
        updateGeometry();
        // Placed right away, since a changed item need not lead to a resize of the row.
        arrange(width(), true);
        return true;
    }
    return QWidget::event(event);
}

} // namespace kelmora::ui
