/*
 * Turns clicks on an unpainted button into one replaceable action and reports hover changes, with
 * the action deciding whether the area is enabled.
 */
#include "app/screens/setup/voice_selection/voice_press_area.h"

#include "app/components/foundation/frame_scheduler.h"

namespace kelmora {

VoicePressArea::VoicePressArea(QWidget* parent)
    : QAbstractButton(parent)
{
    setAttribute(Qt::WA_Hover);
    connect(this, &QAbstractButton::clicked, this, ui::guarded(QStringLiteral("voice_page.press"), [this] {
                // A copy: the action may rebuild the page that owns this area.
                if (const std::function<void()> action = action_)
                    action();
            }));
}

void VoicePressArea::setAction(std::function<void()> action)
{
    action_ = std::move(action);
    // A disabled button emits no clicked signal, so an empty action also stops keyboard presses.
    setEnabled(bool(action_));
    setCursor(action_ ? Qt::PointingHandCursor : Qt::ArrowCursor);
    // Hover ends here when the action goes while the pointer is inside; the later leaveEvent then
    // finds the flag down and emits nothing twice.
    if (!action_ && hovered_) {
        hovered_ = false;
        Q_EMIT hoverChanged(false);
    }
}

void VoicePressArea::paintEvent(QPaintEvent*)
{
}

void VoicePressArea::enterEvent(QEnterEvent*)
{
    if (!action_ || hovered_)
        return;
    hovered_ = true;
    Q_EMIT hoverChanged(true);
}

void VoicePressArea::leaveEvent(QEvent*)
{
    if (!hovered_)
        return;
    hovered_ = false;
    Q_EMIT hoverChanged(false);
}

} // namespace kelmora
