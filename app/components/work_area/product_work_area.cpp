/*
 * Hosts one child on a WorkSurface centred horizontally in the widget. geometryFor turns the
 * window mode, the offered size and the wide flag into sizes, and relayout applies them to the
 * surface, then to content_, then to the child. Changes of size, parent, texts, window mode, child
 * or width flag lead back to relayout, so it has to stay repeatable.
 */
#include "app/components/work_area/product_work_area.h"

#include "app/components/surfaces/work_surface.h"
#include "app/texts/app_localizations.h"
#include "app/texts/localization_scope.h"
#include "base/detached_task.h"

#include <QEvent>

#include <cmath>

namespace kelmora {

namespace {

FrameSemantics workSurfaceSemantics(const QWidget* context)
{
    FrameSemantics semantics;
    semantics.identifier = QStringLiteral("element.product-work-surface");
    // The label is set only where a localization scope is found, so the area can be built before
    // it has one; relayout asks again each time.
    if (LocalizationScope::nearest(context))
        semantics.label = AppLocalizations::of(context)->productWorkAreaAccessibility();
    semantics.container = true;
    return semantics;
}

} // namespace

ProductWorkArea::ProductWorkArea(QWidget* parent)
    : QWidget(parent)
    , surface_(new WorkSurface({}, this))
    , content_(new QWidget(surface_->content()))
{
    // Screens below read the product surface width from here.
    (new ui::UiEnvironment(this))->setSurfaceWidth(fixedSurfaceWidth);
    content_->setObjectName(QStringLiteral("product-work-area-content"));
    listenToEnvironment();
    relayout();
}

// In fixed mode the surface shrinks below fixedSurfaceWidth when less is offered but never grows
// past it. In fill mode it takes the whole offer. An infinite offer falls back to
// fixedSurfaceWidth in both modes.
double ProductWorkArea::surfaceWidthFor(ui::ProductWindowMode mode, double offeredMaxWidth)
{
    const bool finite = std::isfinite(offeredMaxWidth);
    if (mode == ui::ProductWindowMode::fixed)
        return finite && offeredMaxWidth < fixedSurfaceWidth ? offeredMaxWidth : fixedSurfaceWidth;
    return finite ? offeredMaxWidth : fixedSurfaceWidth;
}

WorkAreaGeometry ProductWorkArea::geometryFor(ui::ProductWindowMode mode, double offeredMaxWidth,
                                              double offeredMaxHeight, bool wide)
{
    WorkAreaGeometry geometry;
    geometry.surfaceWidth = surfaceWidthFor(mode, offeredMaxWidth);
    // Only fill mode follows the offered height; in fixed mode the surface keeps
    // defaultSurfaceHeight whatever the window offers.
    geometry.surfaceHeight = mode == ui::ProductWindowMode::fill && std::isfinite(offeredMaxHeight)
        ? offeredMaxHeight
        : defaultSurfaceHeight;
    geometry.contentWidth = wide ? geometry.surfaceWidth : std::min(geometry.surfaceWidth, maximumContentWidth);
    return geometry;
}

void ProductWorkArea::setWide(bool wide)
{
    if (wide == wide_)
        return;
    wide_ = wide;
    relayout();
}

void ProductWorkArea::setChild(QWidget* child)
{
    // The old child is deleted later, so it can finish an event handler that led here. Setting the
    // same child again keeps it, and null leaves the area empty.
    if (child_ && child_ != child)
        child_->deleteLater();
    child_ = child;
    if (child_) {
        child_->setParent(content_);
        // setParent hides a widget, so the child has to be shown again.
        child_->show();
    }
    relayout();
}

void ProductWorkArea::relayout()
{
    const WorkAreaGeometry geometry = geometryFor(ui::UiEnvironment::windowModeOf(this), width(), height(), wide_);
    WorkSurfaceProps props;
    props.width = geometry.surfaceWidth;
    props.height = geometry.surfaceHeight;
    props.semantics = workSurfaceSemantics(this);
    // Has to come before the move, which centres by the surface's new width: 1000 outside and 801
    // inside gives 99.5, rounded to 100.
    surface_->apply(props);
    surface_->move(int(std::round((width() - surface_->width()) / 2.0)), 0);
    // Keeps content_ under whichever widget the surface offers after apply. Changing the parent
    // hides it, hence the show() below.
    if (content_->parentWidget() != surface_->content())
        content_->setParent(surface_->content());
    content_->setGeometry(int(std::round((geometry.surfaceWidth - geometry.contentWidth) / 2)), 0,
                          int(std::round(geometry.contentWidth)), int(std::round(geometry.surfaceHeight)));
    content_->show();
    if (child_)
        child_->setGeometry(content_->rect());
}

void ProductWorkArea::listenToEnvironment()
{
    // Dropping the old connections first keeps a repeated call from running relayout twice for one
    // change, or for a former parent's.
    disconnect(modeConnection_);
    disconnect(textsConnection_);
    // Both searches start at the parent, because the constructor gives this widget a UiEnvironment
    // of its own. Where nothing is found, no connection is made until the next parent change.
    if (const LocalizationScope* scope = LocalizationScope::nearest(parentWidget()))
        textsConnection_ = connect(scope, &LocalizationScope::localizationsChanged, this,
                                   ui::guarded(QStringLiteral("work_area.texts"), [this] { relayout(); }));
    if (ui::UiEnvironment* provider = ui::UiEnvironment::providerOf(parentWidget(), ui::UiScope::windowMode))
        modeConnection_ = connect(provider, &ui::UiEnvironment::windowModeChanged, this,
                                  ui::guarded(QStringLiteral("work_area.mode"), [this] { relayout(); }));
}

void ProductWorkArea::resizeEvent(QResizeEvent*)
{
    runGuarded(QStringLiteral("work_area.resize"), [this] { relayout(); });
}

bool ProductWorkArea::event(QEvent* event)
{
    // A new parent can bring another localization scope and another window mode, so the
    // connections are renewed before the sizes are computed again.
    if (event->type() == QEvent::ParentChange) {
        runGuarded(QStringLiteral("work_area.parent"), [this] {
            listenToEnvironment();
            relayout();
        });
    }
    return QWidget::event(event);
}

} // namespace kelmora
