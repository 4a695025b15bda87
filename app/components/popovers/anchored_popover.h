#pragma once

#include "app/components/popovers/popover_placement.h"

#include <QObject>
#include <QPointer>
#include <QWidget>

#include <functional>

namespace kelmora {

// Builds the popover's content as a child of `parent` (the entry, which carries the anchor's
// typography); called each time the entry is built or refreshed.
using PopoverBuilder = std::function<QWidget*(QWidget* parent)>;

struct AnchoredPopoverProps {
    bool open = false;
    PopoverBuilder builder{};
    QPointF offset{};
    AnchoredPopoverAlignment alignment = AnchoredPopoverAlignment::start;
    AnchoredPopoverPlacement placement = AnchoredPopoverPlacement::below;
};

// A popover attached to an anchor widget. While open, its content stands in an entry on the
// overlay layer of the anchor's application root (a direct child of the widget holding the
// outermost UI environment, so under its texts, theme and frames; raised, with nothing covering
// the rest and no Qt::Popup), placed against the anchor and following it. The owner
// decides when it is open; it never closes by itself. The keyboard focus inside it goes back to
// the anchor when it closes. The entry is inserted, refreshed or
// removed only after the frame in which the props changed, once per burst of changes.
class AnchoredPopover : public QObject {
    Q_OBJECT

public:
    AnchoredPopover(QWidget* anchor, AnchoredPopoverProps props);
    ~AnchoredPopover() override;

    void apply(AnchoredPopoverProps props);

    // The entry on the overlay layer, nullptr while there is none.
    QWidget* entry() const { return entry_; }
    // Whether the widget is a popover's entry, whose place in reading order is after its anchor.
    static bool isEntry(const QWidget* widget);
    // The anchor of an entry; nullptr for another widget.
    static QWidget* anchorOf(const QWidget* entry);
    QWidget* content() const { return content_; }
    bool isSyncScheduled() const noexcept { return syncScheduled_; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void scheduleSync();
    void sync();
    void showOrRefresh();
    void remove();
    void follow();
    void watchAncestors();

    QPointer<QWidget> anchor_;
    AnchoredPopoverProps props_;
    QPointer<QWidget> entry_;
    QPointer<QWidget> content_;
    QList<QPointer<QWidget>> watched_{};
    bool syncScheduled_ = false;
};

} // namespace kelmora
