#include "app/screens/setup/voice_selection/voice_scroll_controller.h"

#include <QScrollBar>
#include <QVariantAnimation>

namespace kelmora {

VoiceScrollController::VoiceScrollController(QObject* parent)
    : QObject(parent)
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
    if (!client_)
        return;
    if (!animation_) {
        animation_ = new QVariantAnimation(this);
        animation_->setEasingCurve(QEasingCurve::OutCubic);
        connect(animation_, &QVariantAnimation::valueChanged, this, [this](const QVariant& value) {
            if (client_)
                client_->verticalScrollBar()->setValue(value.toInt());
        });
    }
    animation_->stop();
    QScrollBar* bar = client_->verticalScrollBar();
    animation_->setDuration(int(duration.count()));
    animation_->setStartValue(bar->value());
    animation_->setEndValue(std::clamp(offset, bar->minimum(), bar->maximum()));
    animation_->start();
}

void VoiceScrollController::jumpToMinimum()
{
    if (client_)
        client_->verticalScrollBar()->setValue(client_->verticalScrollBar()->minimum());
}

} // namespace kelmora
