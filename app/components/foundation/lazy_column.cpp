#include "app/components/foundation/lazy_column.h"

#include "app/components/foundation/constrained_box.h"
#include "base/clock.h"
#include "base/detached_task.h"

#include <QCoreApplication>
#include <QEvent>
#include <QResizeEvent>
#include <QScopeGuard>
#include <QScrollArea>
#include <QScrollBar>
#include <QSet>

#include <algorithm>

namespace kelmora::ui {

namespace {

QScrollArea* scrollAreaOf(const QWidget* column)
{
    const QWidget* viewport = column->parentWidget();
    return viewport ? qobject_cast<QScrollArea*>(viewport->parentWidget()) : nullptr;
}

// Posted at low priority, as a frame's paint is: the paint pending before it goes first.
const QEvent::Type moreBuildingEvent = QEvent::Type(QEvent::registerEventType());

const SystemClock systemClock;

} // namespace

LazyColumn::LazyColumn(QMargins padding, QWidget* parent)
    : QWidget(parent)
    , padding_(padding)
    , clock_(&systemClock)
{
    QSizePolicy policy(QSizePolicy::Preferred, QSizePolicy::Preferred);
    policy.setHeightForWidth(true);
    setSizePolicy(policy);
}

void LazyColumn::setItems(const QList<Item>& items)
{
    replaceItems(0, items_.size(), items);
}

void LazyColumn::replaceItems(qsizetype first, qsizetype removed, const QList<Item>& inserted)
{
    QSet<QWidget*> kept;
    for (const Item& item : inserted) {
        if (item.widget)
            kept.insert(item.widget);
    }
    for (qsizetype i = first; i < first + removed; ++i) {
        if (QWidget* gone = items_[i].widget; gone && !kept.contains(gone)) {
            gone->hide();
            gone->deleteLater();
        }
    }
    const int inner = innerWidth(width());
    std::vector<int> heights;
    std::vector<qsizetype> builtInserted;
    heights.reserve(size_t(inserted.size()));
    for (qsizetype i = 0; i < inserted.size(); ++i) {
        const Item& item = inserted[i];
        heights.push_back(item.widget ? heightAtWidth(item.widget, inner) : item.estimatedHeight);
        if (!item.widget)
            continue;
        builtInserted.push_back(first + i);
        if (item.widget->parentWidget() != this)
            item.widget->setParent(this);
        if (item.widget->isHidden())
            item.widget->show();
    }
    items_.remove(first, removed);
    for (qsizetype i = 0; i < inserted.size(); ++i)
        items_.insert(first + i, inserted[i]);
    heights_.erase(heights_.begin() + first, heights_.begin() + first + removed);
    heights_.insert(heights_.begin() + first, heights.begin(), heights.end());

    const qsizetype shift = inserted.size() - removed;
    std::vector<qsizetype> built;
    built.reserve(built_.size() + builtInserted.size());
    for (const qsizetype index : built_) {
        if (index < first)
            built.push_back(index);
    }
    built.insert(built.end(), builtInserted.begin(), builtInserted.end());
    for (const qsizetype index : built_) {
        if (index >= first + removed)
            built.push_back(index + shift);
    }
    built_ = std::move(built);
    setExtents(first);
    updateGeometry();
    place();
}

void LazyColumn::setPadding(QMargins padding)
{
    if (padding == padding_)
        return;
    padding_ = padding;
    measureAgain_ = true;
    updateGeometry();
    place();
}

int LazyColumn::innerWidth(int width) const
{
    return std::max(0, width - padding_.left() - padding_.right());
}

int LazyColumn::contentHeight() const
{
    return padding_.top() + extents_.total() + padding_.bottom();
}

int LazyColumn::extentOf(qsizetype index) const
{
    return items_[index].gapAbove + heights_[size_t(index)] + items_[index].gapBelow;
}

void LazyColumn::setExtents(qsizetype first)
{
    extents_.truncate(first);
    for (qsizetype i = extents_.size(); i < items_.size(); ++i)
        extents_.append(extentOf(i));
}

void LazyColumn::measureBuilt()
{
    measureAgain_ = false;
    measuredWidth_ = innerWidth(width());
    for (const qsizetype index : built_) {
        heights_[size_t(index)] = heightAtWidth(items_[index].widget, measuredWidth_);
        extents_.set(index, extentOf(index));
    }
}

void LazyColumn::placeBuilt()
{
    const int inner = innerWidth(width());
    for (const qsizetype index : built_) {
        const Item& item = items_[index];
        const QRect target(padding_.left(), padding_.top() + extents_.before(index) + item.gapAbove, inner,
                           heights_[size_t(index)]);
        if (item.widget->geometry() != target)
            item.widget->setGeometry(target);
    }
}

std::optional<std::pair<int, int>> LazyColumn::viewRange() const
{
    const QScrollArea* area = scrollAreaOf(this);
    // Nothing is built at a width the column does not keep: a list sized to its view is built
    // once it has the view's width.
    if (!area || !isVisible() || (area->widgetResizable() && width() != area->viewport()->width()))
        return std::nullopt;
    const int view = area->viewport()->height();
    const int top = openAtEnd_ ? std::max(0, contentHeight() - view) : -y();
    return std::pair(top, top + view);
}

bool LazyColumn::buildAt(qsizetype index, int top, int viewTop, int& grownAbove)
{
    Item& item = items_[index];
    if (item.widget)
        return false;
    const int estimated = extentOf(index);
    const Item made = build_(index);
    item.widget = made.widget;
    item.gapAbove = made.gapAbove;
    item.gapBelow = made.gapBelow;
    item.widget->setParent(this);
    item.widget->show();
    heights_[size_t(index)] = heightAtWidth(item.widget, innerWidth(width()));
    extents_.set(index, extentOf(index));
    built_.insert(std::lower_bound(built_.begin(), built_.end(), index), index);
    if (top + estimated <= viewTop)
        grownAbove += extentOf(index) - estimated;
    return true;
}

LazyColumn::Built LazyColumn::buildNearView()
{
    const bool opening = openAtEnd_;
    const std::optional<std::pair<int, int>> range = viewRange();
    if (!build_ || !range || items_.isEmpty())
        return {};
    const auto [viewTop, viewBottom] = *range;
    const int view = viewBottom - viewTop;
    Built built;
    int& grownAbove = built.grownAbove;
    const auto topOf = [this](qsizetype index) { return padding_.top() + extents_.before(index); };
    // A batch builds while its budget lasts, at least one item; the rest waits for the next.
    const auto inBudget = [this] {
        if (!builtInBatch_ || batchElapsed() < buildBudget)
            return true;
        scheduleMoreBuilding();
        return false;
    };
    // On screen first, all at once when the column opens, so its first frame shows them.
    for (qsizetype i = extents_.indexAt(viewTop - padding_.top()); i < items_.size() && topOf(i) < viewBottom; ++i) {
        if (!items_[i].widget && !opening && !inBudget())
            return built;
        built.onScreen = buildAt(i, topOf(i), viewTop, grownAbove) || built.onScreen;
    }
    builtInBatch_ = builtInBatch_ || built.onScreen;
    // Then near it: below the view, then above it.
    for (qsizetype i = extents_.indexAt(viewBottom - padding_.top()); i < items_.size() && topOf(i) < viewBottom + view;
         ++i) {
        if (!items_[i].widget && !inBudget())
            return built;
        builtInBatch_ = buildAt(i, topOf(i), viewTop, grownAbove) || builtInBatch_;
    }
    const qsizetype firstAbove = extents_.indexAt(viewTop - view - padding_.top());
    for (qsizetype i = extents_.indexAt(viewTop - padding_.top()); i >= firstAbove; --i) {
        if (topOf(i) + extentOf(i) < viewTop - view || items_[i].widget)
            continue;
        if (!inBudget())
            return built;
        builtInBatch_ = buildAt(i, topOf(i), viewTop + grownAbove, grownAbove) || builtInBatch_;
    }
    return built;
}

void LazyColumn::scheduleMoreBuilding()
{
    if (moreBuildingScheduled_)
        return;
    moreBuildingScheduled_ = true;
    QCoreApplication::postEvent(this, new QEvent(moreBuildingEvent), Qt::LowEventPriority);
}

std::chrono::milliseconds LazyColumn::batchElapsed() const
{
    return clock_->monotonicNow() - batchStart_.value_or(clock_->monotonicNow());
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
    // The places of one frame share a batch; while more building waits for its event, that event
    // starts the next.
    if (!moreBuildingScheduled_ && (!batchStart_ || batchElapsed() >= frameLength)) {
        batchStart_ = clock_->monotonicNow();
        builtInBatch_ = false;
    }
    {
        placing_ = true;
        // A throwing builder must not leave the column placing for good.
        const QScopeGuard placed([this] { placing_ = false; });
        for (int pass = 0; pass < maximumPasses; ++pass) {
            placeAgain_ = false;
            if (measureAgain_ || measuredWidth_ != innerWidth(width()))
                measureBuilt();
            const bool opening = openAtEnd_ && viewRange() && !items_.isEmpty();
            QScrollArea* area = scrollAreaOf(this);
            // Taken before the list's range follows the new height, which may clamp it.
            const int offset = area ? area->verticalScrollBar()->value() : 0;
            const Built built = buildNearView();
            placeBuilt();
            const int height = contentHeight();
            if (height != contentHeight_) {
                heightChanged = heightChanged || contentHeight_.has_value();
                contentHeight_ = height;
                // The list sizes its content on a layout request of its own.
                if (area) {
                    QEvent request(QEvent::LayoutRequest);
                    QCoreApplication::sendEvent(area, &request);
                }
            }
            if (opening) {
                // Built items are taller or shorter than their estimates: at the end again until
                // the end shows no item still to build.
                area->verticalScrollBar()->setValue(area->verticalScrollBar()->maximum());
                if (built.onScreen)
                    placeAgain_ = true;
                else
                    openAtEnd_ = false;
            } else if (built.grownAbove != 0 && area) {
                area->verticalScrollBar()->setValue(offset + built.grownAbove);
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
    const int inner = innerWidth(width);
    if (inner == measuredWidth_ && !measureAgain_)
        return contentHeight();
    int total = contentHeight();
    for (const qsizetype index : built_)
        total += heightAtWidth(items_[index].widget, inner) - heights_[size_t(index)];
    return total;
}

QSize LazyColumn::sizeHint() const
{
    return {padding_.left() + padding_.right(), heightForWidth(width())};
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
            // An item changed its size.
            measureAgain_ = true;
            updateGeometry();
            place();
        });
        return true;
    }
    if (event->type() == moreBuildingEvent) {
        moreBuildingScheduled_ = false;
        batchStart_.reset();
        runGuarded(QStringLiteral("lazy_column.build"), [this] { place(); });
        return true;
    }
    if (event->type() == QEvent::Show)
        runGuarded(QStringLiteral("lazy_column.show"), [this] { place(); });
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
