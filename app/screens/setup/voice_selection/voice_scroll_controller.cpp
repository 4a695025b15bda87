/*
 * Forwards reads and moves of the vertical position to the attached area's scroll bar. Without a
 * client the offset reads 0 and moves do nothing. animateTo runs through the eased scroll, while
 * jumpToMinimum sets the bar at once.
 */
#include "app/screens/setup/voice_selection/voice_scroll_controller.h"

#include <QScrollBar>

namespace kelmora {

VoiceScrollController::VoiceScrollController(QObject* parent)
    : QObject(parent)
    , scroll_(new ui::EasedScroll(this))
{
}

void VoiceScrollController::attach(QScrollArea* client)
{
    client_ = client;
}

int VoiceScrollController::offset() const
{
    return client_ ? client_->verticalScrollBar()->value() : 0;
}

void VoiceScrollController::animateTo(int offset, std::chrono::milliseconds duration)
{
    if (client_)
        scroll_->start(client_->verticalScrollBar(), offset, duration);
}

void VoiceScrollController::jumpToMinimum()
{
    if (client_)
        client_->verticalScrollBar()->setValue(client_->verticalScrollBar()->minimum());
}

} // namespace kelmora
