#include "app/components/foundation/lazy_column.h"

#include "app/components/foundation/constrained_box.h"
#include "base/detached_task.h"

#include <QCoreApplication>
#include <QEvent>
#include <QResizeEvent>
#include <QScopeGuard>
#include <QScrollArea>
#include <QScrollBar>

namespace kelmora::ui {

namespace {

QScrollArea* scrollAreaOf(const QWidget* column)
{
    const QWidget* viewport = column->parentWidget();
    return viewport ? qobject_cast<QScrollArea*>(viewport->parentWidget()) : nullptr;
}

} // namespace

LazyColumn::LazyColumn(QMargins padding, QWidget* parent)
    : QWidget(parent)
    , padding_(padding)
{
    QSizePolicy policy(QSizePolicy::Preferred, QSizePolicy::Preferred);
    policy.setHeightForWidth(true);
    setSizePolicy(policy);
}

void LazyColumn::setItems(const QList<Item>& items)
{
    items_ = items;
    for (const Item& item : items_) {
        if (!item.widget)
            continue;
        if (item.widget->parentWidget() != this)
            item.widget->setParent(this);
        if (item.widget->isHidden())
            item.widget->show();
    }
    updateGeometry();
    place();
}

int LazyColumn::arrange(int width, bool place) const
{
    const int inner = std::max(0, width - padding_.left() - padding_.right());
    int y = padding_.top();
    for (const Item& item : items_) {
        y += item.gapAbove;
        const int height = item.widget ? heightAtWidth(item.widget, inner) : item.estimatedHeight;
        if (place && item.widget) {
            const QRect target(padding_.left(), y, inner, height);
            if (item.widget->geometry() != target)
                item.widget->setGeometry(target);
        }
        y += height + item.gapBelow;
    }
    return y + padding_.bottom();
}

std::optional<std::pair<int, int>> LazyColumn::buildWindow() const
{
    const QScrollArea* area = scrollAreaOf(this);
    if (!area)
        return std::nullopt;
    const int view = area->viewport()->height();
    const int top = -y();
    return std::pair(top - view, top + 2 * view);
}

int LazyColumn::buildNearView()
{
    const std::optional<std::pair<int, int>> window = buildWindow();
    if (!build_ || !window)
        return 0;
    const int viewTop = -y();
    const int inner = std::max(0, width() - padding_.left() - padding_.right());
    int grownAbove = 0;
    int top = padding_.top();
    for (qsizetype i = 0; i < items_.size(); ++i) {
        Item& item = items_[i];
        top += item.gapAbove;
        int height = item.widget ? heightAtWidth(item.widget, inner) : item.estimatedHeight;
        if (!item.widget && top + height >= window->first && top <= window->second) {
            item.widget = build_(i);
            item.widget->setParent(this);
            item.widget->show();
            const int built = heightAtWidth(item.widget, inner);
            if (top + item.estimatedHeight <= viewTop)
                grownAbove += built - item.estimatedHeight;
            height = built;
        }
        top += height + item.gapBelow;
    }
    return grownAbove;
}

void LazyColumn::place()
{
    // Building, sizing the list and moving the view all come back here: those run again in
    // this loop instead of inside it.
    if (placing_) {
        placeAgain_ = true;
        return;
    }
    bool heightChanged = false;
    {
        placing_ = true;
        // A throwing builder must not leave the column placing for good.
        const QScopeGuard placed([this] { placing_ = false; });
        for (int pass = 0; pass < maximumPasses; ++pass) {
            placeAgain_ = false;
            const int grownAbove = buildNearView();
            const int height = arrange(width(), true);
            if (height != contentHeight_) {
                heightChanged = heightChanged || contentHeight_.has_value();
                contentHeight_ = height;
                // The list sizes its content on a layout request of its own.
                if (QScrollArea* area = scrollAreaOf(this)) {
                    QEvent request(QEvent::LayoutRequest);
                    QCoreApplication::sendEvent(area, &request);
                }
            }
            if (grownAbove != 0) {
                if (QScrollArea* area = scrollAreaOf(this))
                    area->verticalScrollBar()->setValue(area->verticalScrollBar()->value() + grownAbove);
            }
            if (!placeAgain_)
                break;
        }
    }
    if (heightChanged && heightChanged_)
        heightChanged_();
}

int LazyColumn::heightForWidth(int width) const
{
    return arrange(width, false);
}

QSize LazyColumn::sizeHint() const
{
    return {padding_.left() + padding_.right(), arrange(width(), false)};
}

void LazyColumn::resizeEvent(QResizeEvent*)
{
    runGuarded(QStringLiteral("lazy_column.resize"), [this] { place(); });
}

void LazyColumn::moveEvent(QMoveEvent*)
{
    // Scrolling moves the column: items coming near the view are built.
    runGuarded(QStringLiteral("lazy_column.scroll"), [this] { place(); });
}

bool LazyColumn::event(QEvent* event)
{
    if (event->type() == QEvent::ParentAboutToChange && parentWidget())
        parentWidget()->removeEventFilter(this);
    if (event->type() == QEvent::ParentChange && parentWidget())
        // A viewport that grows taller shows more without moving or resizing the column.
        parentWidget()->installEventFilter(this);
    if (event->type() == QEvent::LayoutRequest) {
        runGuarded(QStringLiteral("lazy_column.layout"), [this] {
            updateGeometry();
            place();
        });
        return true;
    }
    return QWidget::event(event);
}

bool LazyColumn::eventFilter(QObject* watched, QEvent* event)
{
    // A wider or narrower view resizes the column itself, which places its items.
    if (watched == parentWidget() && event->type() == QEvent::Resize) {
        const auto* resize = static_cast<QResizeEvent*>(event);
        if (resize->size().height() != resize->oldSize().height())
            runGuarded(QStringLiteral("lazy_column.resize"), [this] { place(); });
    }
    return QWidget::eventFilter(watched, event);
}

} // namespace kelmora::ui
