/*
 * Paints two animated indicators, bars on a disc and a row of dots. Each widget creates a
 * LoopingMotion whose ticks only request a repaint; the paint handler then reads the current value
 * and turns it into a height or a lift for each of its three shapes. The index passed along
 * staggers the shapes.
 */
#include "app/components/microphone/activity_indicators.h"

#include "app/components/foundation/design_tokens.h"
#include "app/components/foundation/visual_element.h"
#include "app/components/microphone/indicator_motion.h"
#include "app/components/microphone/looping_motion.h"
#include "base/detached_task.h"

#include <QPainter>

namespace kelmora {

namespace {
constexpr int discSide = 52;
constexpr double barWidth = 4;
constexpr double barGap = 3;
constexpr double rowHeight = 20;

constexpr double dotSide = 7;
constexpr double dotGap = 5;
// Room above the dots for their lift.
constexpr double liftRoom = 2;
} // namespace

ProcessingIndicator::ProcessingIndicator(QWidget* parent)
    : QWidget(parent)
{
    setFixedSize(discSide, discSide);
    ui::hideFromAccessibility(this);
    // The motion is a child of this widget and goes with it. It must exist before the first paint,
    // which reads its value unchecked.
    motion_ = new LoopingMotion(this, Durations::processingBars, LoopDirection::forwardsAndBack,
                                [this](double) { update(); });
}

void ProcessingIndicator::paintEvent(QPaintEvent*)
{
    runGuarded(QStringLiteral("processing_indicator.paint"), [&] {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(Qt::NoPen);
        painter.setBrush(DesignTokens::color(Palette::deepInk));
        painter.drawEllipse(QRectF(rect()));
        // Three bars and two gaps take 18, so in the disc of 52 the row starts at 17 from the left
        // and, being 20 high, at 16 from the top.
        const double rowWidth = 3 * barWidth + 2 * barGap;
        const double left = (width() - rowWidth) / 2;
        const double rowTop = (height() - rowHeight) / 2;
        painter.setBrush(DesignTokens::color(Palette::paper));
        for (int i = 0; i < 3; ++i) {
            const double barHeight = processingBarHeight(motion_->value(), i);
            // Each bar is centred in the row, so it grows upwards and downwards alike: at height 7
            // it starts 6.5 below the row's top.
            const QRectF bar(left + i * (barWidth + barGap), rowTop + (rowHeight - barHeight) / 2, barWidth, barHeight);
            painter.drawRoundedRect(bar, Radius::processingBar, Radius::processingBar);
        }
    });
}

TypingIndicator::TypingIndicator(QWidget* parent)
    : QWidget(parent)
{
    // This gives 31 x 9: three dots with two gaps, and the dot height plus the lift.
    setFixedSize(int(3 * dotSide + 2 * dotGap), int(dotSide + liftRoom));
    ui::hideFromAccessibility(this);
    motion_
        = new LoopingMotion(this, Durations::typingDots, LoopDirection::forwardsAndBack, [this](double) { update(); });
}

void TypingIndicator::paintEvent(QPaintEvent*)
{
    runGuarded(QStringLiteral("typing_indicator.paint"), [&] {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(Qt::NoPen);
        painter.setBrush(DesignTokens::color(Palette::ink));
        for (int i = 0; i < 3; ++i) {
            // A lift of 0 puts the dot at 2 and the full lift of 2 at 0, so the dot is never cut
            // off at the top.
            const double top = liftRoom - typingDotLift(motion_->value(), i);
            painter.drawEllipse(QRectF(i * (dotSide + dotGap), top, dotSide, dotSide));
        }
    });
}

} // namespace kelmora
