/*
 * Frames a setup screen: the work area holds a column, and the column holds the top header with
 * the content below it. Geometry is set by hand in relayout, which runs after new props, a new
 * child, or a resize of the area or the column. Each pass first settles whether the area is wide,
 * then places the header and gives the content the remaining height.
 */
#include "app/screens/setup/entry_product_area/entry_product_area.h"

#include "app/components/foundation/design_tokens.h"
#include "app/components/foundation/ui_environment.h"
#include "app/components/wizard_frame/top_header.h"
#include "app/components/work_area/product_work_area.h"

#include <QEvent>
#include <QPainter>

#include <cmath>

namespace kelmora {

namespace {
// Lays out the header and the content whenever the column's size changes.
class EntryColumn : public QWidget {
public:
    EntryColumn(std::function<void()> relayout, QWidget* parent)
        : QWidget(parent)
        , relayout_(std::move(relayout))
    {
    }

protected:
    void resizeEvent(QResizeEvent*) override { relayout_(); }

private:
    std::function<void()> relayout_;
};
} // namespace

bool entryAreaIsWide(const EntryProductAreaProps& props, double surfaceWidth)
{
    // A set flag wins over the threshold. With a threshold of 900, a surface of exactly 900 is
    // already wide.
    if (props.wide || !props.wideThreshold)
        return props.wide;
    return surfaceWidth >= *props.wideThreshold;
}

// The header takes column_ as its parent, so column_ must stay declared before header_.
EntryProductArea::EntryProductArea(const EntryProductAreaProps& props, QWidget* parent)
    : QWidget(parent)
    , workArea_(new ProductWorkArea(this))
    , column_(new EntryColumn([this] { relayout(); }, nullptr))
    , header_(new TopHeader({}, column_))
{
    workArea_->setChild(column_);
    apply(props);
}

void EntryProductArea::apply(const EntryProductAreaProps& props)
{
    // Compared before props_ is overwritten; frameRect reads props_, so the new frame is set only
    // afterwards.
    const bool paperChanged = props.paperAbove != props_.paperAbove;
    props_ = props;
    if (paperChanged) {
        workArea_->setGeometry(frameRect());
        update();
    }
    header_->apply({.back = props.onBack,
                    .dialect = props.dialect,
                    .dialectSelected = props.onDialectSelected,
                    .showHeaderPills = props.showHeaderPills});
    relayout();
}

void EntryProductArea::setChild(QWidget* child)
{
    // Without this return, setting the same child again would delete it and then use it.
    if (child_ == child)
        return;
    delete child_;
    child_ = child;
    if (child_) {
        child_->setParent(column_);
        // Qt hides a widget when its parent changes, so it must be shown again.
        child_->show();
    }
    relayout();
}

void EntryProductArea::relayout()
{
    const double surface = ProductWorkArea::surfaceWidthFor(ui::UiEnvironment::windowModeOf(this), width());
    const bool wide = entryAreaIsWide(props_, surface);
    if (wide != wide_) {
        // Stored before the call, so that a relayout re-entered through a column resize does not
        // call setWide again.
        wide_ = wide;
        workArea_->setWide(wide);
    }
    const int columnWidth = column_->width();
    // In a wide column of 1400 the header is 1180 wide and starts at 110.
    const int headerWidth = wide_ ? std::min(columnWidth, int(maximumHeaderWidth)) : columnWidth;
    const int headerHeight = header_->heightForWidth(headerWidth);
    header_->setGeometry((columnWidth - headerWidth) / 2, 0, headerWidth, headerHeight);
    if (child_)
        child_->setGeometry(0, headerHeight, columnWidth, std::max(0, column_->height() - headerHeight));
}

QRect EntryProductArea::frameRect() const
{
    return rect().adjusted(0, std::max(0, props_.paperAbove), 0, 0);
}

void EntryProductArea::resizeEvent(QResizeEvent*)
{
    workArea_->setGeometry(frameRect());
    relayout();
}

void EntryProductArea::paintEvent(QPaintEvent*)
{
    if (props_.paperAbove <= 0)
        return;
    QPainter painter(this);
    painter.fillRect(rect(), DesignTokens::color(Palette::paper));
}

} // namespace kelmora
