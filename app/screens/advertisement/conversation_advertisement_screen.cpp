/*
 * Shows an advertisement slot under a header and lets the learner leave it by the close button or
 * by Escape. Both ways end in requestClose(), which checks readiness and lets one successful close
 * through per screen. On its first showing the screen takes the keyboard focus, on the close
 * button if there is one and otherwise on itself.
 */
#include "app/screens/advertisement/conversation_advertisement_screen.h"

#include "app/components/actions/action_button.h"
#include "app/components/foundation/design_tokens.h"
#include "app/components/foundation/frame_scheduler.h"
#include "app/components/foundation/visual_element.h"
#include "app/components/work_area/product_work_area.h"
#include "app/screens/advertisement/conversation_advertisement_header.h"
#include "base/detached_task.h"

#include <QBoxLayout>
#include <QKeyEvent>
#include <QPainter>

namespace kelmora {

namespace {

// The advertisement frame: a box in the hover tint.
class AdvertisementFrame : public QWidget {
public:
    using QWidget::QWidget;

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.fillRect(rect(), DesignTokens::color(Palette::hoverTint));
    }
};

} // namespace

ConversationAdvertisementScreen::ConversationAdvertisementScreen(const ConversationAdvertisementProps& props,
                                                                 QWidget* parent)
    : QWidget(parent)
    , props_(props)
    , area_(new ProductWorkArea(this))
{
    // It holds the focus for Escape, without being a Tab stop of its own.
    setFocusPolicy(Qt::ClickFocus);
    area_->setWide(true);
    auto* frame = new AdvertisementFrame(this);
    ui::markElement(frame, {.id = QStringLiteral("conversation-ad-active"), .role = QStringLiteral("ad_frame")});
    ui::setKey(frame, QStringLiteral("conversation-ad-active"));
    // The header gets a wrapper and not props.close itself, so a press of the button passes the
    // same checks as Escape.
    header_ = new ConversationAdvertisementHeader({.close = [this] { requestClose(); }, .closeReady = props.closeReady},
                                                  frame);
    slot_ = new QWidget(frame);
    slot_->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    ui::markElement(slot_,
                    {.id = QStringLiteral("conversation-ad-slot"), .role = QStringLiteral("advertisement_slot")});
    auto* column = new QVBoxLayout(frame);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    column->addWidget(header_);
    // The stretch of 1 gives the slot all the height that the fixed header leaves.
    column->addWidget(slot_, 1);
    area_->setChild(frame);
    auto* fill = new QVBoxLayout(this);
    fill->setContentsMargins(0, 0, 0, 0);
    fill->addWidget(area_);
}

void ConversationAdvertisementScreen::apply(const ConversationAdvertisementProps& props)
{
    // requestClose() reads props_, so new props take effect for Escape and button alike. closed_
    // is left as it is: new props do not allow a second close.
    props_ = props;
    header_->apply({.close = [this] { requestClose(); }, .closeReady = props.closeReady});
}

void ConversationAdvertisementScreen::requestClose()
{
    // An absent callback is refused before closed_ is set, so a callback supplied later can still
    // run.
    if (!props_.closeReady || closed_ || !props_.close)
        return;
    // A rejected close leaves the screen up, and Escape may try again.
    closed_ = true;
    // closed_ is already true during the call, so a repeated key or a nested request made from
    // within close() returns above. Only an exception opens the way again, and it is passed on to
    // whoever asked.
    try {
        props_.close();
    } catch (...) {
        closed_ = false;
        throw;
    }
}

void ConversationAdvertisementScreen::keyPressEvent(QKeyEvent* event)
{
    // Only Escape without modifiers counts; Shift+Escape, for example, takes the default path.
    if (event->key() != Qt::Key_Escape || event->modifiers() != Qt::NoModifier)
        return QWidget::keyPressEvent(event);
    // The key is consumed even when closing is not ready, so it does not travel on to a parent
    // widget.
    event->accept();
    runGuarded(QStringLiteral("conversation_advertisement.escape"), [this] { requestClose(); });
}

void ConversationAdvertisementScreen::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    // Only the first showing moves the focus; after a hide and a new show it stays where the
    // learner left it.
    if (focusTaken_)
        return;
    focusTaken_ = true;
    // With a frame scheduler the focus waits for a frame; without one it is taken at once.
    if (ui::FrameScheduler* frames = ui::FrameScheduler::of(this))
        frames->afterFrame(this, [this] { takeFocus(); });
    else
        takeFocus();
}

// Runs once, so a close button that appears later does not draw the focus to itself. The screen
// then keeps it, and Escape works as soon as apply() reports readiness.
void ConversationAdvertisementScreen::takeFocus()
{
    // Close is the one action; Escape reaches the screen from it too.
    if (QWidget* close = header_->closeAction(); close && close->isVisible())
        close->setFocus(Qt::OtherFocusReason);
    else
        setFocus(Qt::OtherFocusReason);
}

} // namespace kelmora
