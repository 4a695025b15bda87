#include "app/components/popovers/anchored_popover.h"

#include "app/components/foundation/frame_scheduler.h"
#include "app/components/foundation/ui_environment.h"
#include "app/components/foundation/visual_element.h"
#include "app/texts/learner_typography.h"

#include <QApplication>
#include <QEvent>
#include <QVBoxLayout>

#include <cmath>

namespace kelmora {

namespace {

// The part of the anchor its ancestors let show, in overlay coordinates (empty when clipped away).
QRect visibleRectIn(const QWidget* overlay, const QWidget* anchor)
{
    QRect visible(anchor->mapTo(overlay, QPoint()), anchor->size());
    for (const QWidget* ancestor = anchor->parentWidget(); ancestor && ancestor != overlay;
         ancestor = ancestor->parentWidget())
        visible &= QRect(ancestor->mapTo(overlay, QPoint()), ancestor->size());
    return visible;
}

const QString entryName = QStringLiteral("anchored-popover-entry");
constexpr const char* anchorProperty = "kelmoraPopoverAnchor";

} // namespace

bool AnchoredPopover::isEntry(const QWidget* widget)
{
    return widget->objectName() == entryName;
}

QWidget* AnchoredPopover::anchorOf(const QWidget* entry)
{
    return isEntry(entry) ? qobject_cast<QWidget*>(entry->property(anchorProperty).value<QObject*>()) : nullptr;
}

AnchoredPopover::AnchoredPopover(QWidget* anchor, AnchoredPopoverProps props)
    : QObject(anchor)
    , anchor_(anchor)
    , props_(std::move(props))
{
    if (props_.open)
        scheduleSync();
}

AnchoredPopover::~AnchoredPopover()
{
    delete entry_;
}

void AnchoredPopover::apply(AnchoredPopoverProps props)
{
    const bool wasOpen = props_.open;
    props_ = std::move(props);
    if (props_.open || wasOpen)
        scheduleSync();
    // While closing the content says nothing to accessibility.
    if (entry_ && !props_.open)
        ui::hideFromAccessibility(entry_);
}

void AnchoredPopover::scheduleSync()
{
    if (syncScheduled_ || !anchor_)
        return;
    ui::FrameScheduler* frames = ui::FrameScheduler::of(anchor_);
    if (!frames)
        return;
    syncScheduled_ = true;
    frames->afterFrame(this, ui::guarded(QStringLiteral("anchored_popover.sync"), [this] {
                           syncScheduled_ = false;
                           sync();
                       }));
}

void AnchoredPopover::sync()
{
    if (!anchor_)
        return;
    if (props_.open)
        showOrRefresh();
    else
        remove();
}

void AnchoredPopover::showOrRefresh()
{
    // The window may hold the application's root inside its own frame: the entry stays under
    // the root, where the texts and the theme are.
    QWidget* overlay = ui::UiEnvironment::outermostHostOf(anchor_);
    if (!overlay || overlay == anchor_)
        return; // no overlay above the anchor; a later sync tries again
    if (!entry_) {
        entry_ = new QWidget(overlay);
        entry_->setObjectName(entryName);
        entry_->setProperty(anchorProperty, QVariant::fromValue(static_cast<QObject*>(anchor_.data())));
        auto* layout = new QVBoxLayout(entry_);
        layout->setContentsMargins(0, 0, 0, 0);
        layout->setSizeConstraint(QLayout::SetFixedSize);
        watchAncestors();
    }
    // Styled as if it lay next to the anchor.
    Typography::setFor(entry_, Typography::of(anchor_));
    delete content_;
    content_ = props_.builder ? props_.builder(entry_) : nullptr;
    if (content_)
        entry_->layout()->addWidget(content_);
    ui::showToAccessibility(entry_);
    entry_->adjustSize();
    follow();
    entry_->raise();
}

void AnchoredPopover::remove()
{
    for (const QPointer<QWidget>& widget : watched_)
        if (widget)
            widget->removeEventFilter(this);
    watched_.clear();
    // The focus inside a closing popover goes back to its anchor, not out of the window.
    const QWidget* focused = QApplication::focusWidget();
    const bool focusInside = entry_ && focused && entry_->isAncestorOf(focused);
    delete entry_;
    if (focusInside && anchor_ && anchor_->isVisible() && anchor_->isEnabled()
        && (anchor_->focusPolicy() & Qt::TabFocus))
        anchor_->setFocus(Qt::OtherFocusReason);
}

void AnchoredPopover::watchAncestors()
{
    for (QWidget* widget = anchor_; widget; widget = widget->isWindow() ? nullptr : widget->parentWidget()) {
        widget->installEventFilter(this);
        watched_.append(widget);
    }
}

bool AnchoredPopover::eventFilter(QObject*, QEvent* event)
{
    switch (event->type()) {
    case QEvent::Move:
    case QEvent::Resize:
    case QEvent::Show:
    case QEvent::Hide:
    case QEvent::LayoutRequest:
        follow();
        break;
    default:
        break;
    }
    return false;
}

void AnchoredPopover::follow()
{
    if (!entry_ || !anchor_)
        return;
    QWidget* overlay = entry_->parentWidget();
    const QRect visible = visibleRectIn(overlay, anchor_);
    const bool shown = anchor_->isVisibleTo(overlay) && !visible.isEmpty();
    if (shown) {
        const QRectF anchorBox(anchor_->mapTo(overlay, QPoint()), anchor_->size());
        // Never past the window's edges: moved inside, as little as needed.
        const QPointF origin = popoverOriginInside(
            popoverOrigin(anchorBox, entry_->size(), props_.alignment, props_.placement, props_.offset), entry_->size(),
            overlay->rect(), popoverWindowMargin);
        entry_->move(int(std::round(origin.x())), int(std::round(origin.y())));
    }
    entry_->setVisible(shown);
}

} // namespace kelmora
