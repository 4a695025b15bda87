/*
 * Shows a list of levels as child widgets, one bar for each. Bars are created again only when
 * their number, colour or key prefix changes; otherwise new props just move the existing ones. The
 * bars must match the levels before they are placed, since placing looks them up by index. The key
 * and the accessibility label belong to the meter as a whole.
 */
#include "app/components/microphone/audio_level_meter.h"

#include "app/components/foundation/design_tokens.h"
#include "app/components/foundation/visual_element.h"
#include "app/components/microphone/indicator_motion.h"
#include "app/texts/app_localizations.h"
#include "base/detached_task.h"

#include <QPainter>

#include <cmath>

namespace kelmora {

namespace {

constexpr qint64 accessibleReadings = 20;

// Fills whatever geometry placeBars gives it, so a change of level needs no state here.
class LevelBar : public QWidget {
public:
    LevelBar(QColor color, QWidget* parent)
        : QWidget(parent)
        , color_(std::move(color))
    {
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        runGuarded(QStringLiteral("audio_level_meter.paint"), [&] {
            QPainter painter(this);
            painter.setRenderHint(QPainter::Antialiasing);
            painter.setPen(Qt::NoPen);
            painter.setBrush(color_);
            painter.drawRoundedRect(QRectF(rect()), Radius::meterBar, Radius::meterBar);
        });
    }

private:
    QColor color_;
};

} // namespace

AudioLevelMeter::AudioLevelMeter(const AudioLevelMeterProps& props, QWidget* parent)
    : QWidget(parent)
    , props_(props)
{
    rebuildBars();
    rekey();
    placeBars();
}

void AudioLevelMeter::apply(const AudioLevelMeterProps& props)
{
    // Both comparisons need the old props and so must come before the assignment. Bar width, gap
    // and heights are left out because placeBars applies them to existing bars.
    const bool restyle = props.keyPrefix != props_.keyPrefix || props.barColor != props_.barColor
        || props.levels.size() != props_.levels.size();
    const bool keyChanged = props.key != props_.key;
    props_ = props;
    if (restyle)
        rebuildBars();
    if (keyChanged)
        rekey();
    placeBars();
}

void AudioLevelMeter::rekey()
{
    delete ui::keyTagOf(this);
    ui::setKey(this, props_.key.value_or(QStringLiteral("audio-level-meter")));
    // Earlier element tags are removed first, so a changed or dropped key leaves none behind.
    for (ui::ElementTag* tag : ui::elementTagsOf(this))
        delete tag;
    if (props_.key)
        ui::markElement(this, {.id = *props_.key, .role = QStringLiteral("meter"), .semanticPublicId = *props_.key});
    ui::SemanticsSpec semantics;
    // The label is given a fixed number of readings, not the current number of levels.
    semantics.label = AppLocalizations::of(this)->audioLevelMeterAccessibility(accessibleReadings);
    semantics.excludeChildren = true;
    ui::setSemantics(this, semantics);
}

void AudioLevelMeter::placeBars()
{
    const AudioLevelMeterProps& props = props_;

    const qsizetype count = props.levels.size();
    const double width = audioLevelMeterWidth(count, props.barWidth, props.gap);
    setFixedSize(int(std::ceil(width)), int(std::ceil(props.maximumHeight)));
    for (qsizetype i = 0; i < count; ++i) {
        const double barHeight = audioLevelBarHeight(props.levels[i], props.maximumHeight, props.minimumBarHeight);
        // Measuring from the maximum height aligns the bars at the bottom: with heights 2 to 24, a
        // level of 0.5 gives a bar of 13 starting at 11.
        const QRectF box(double(i) * (props.barWidth + props.gap), props.maximumHeight - barHeight, props.barWidth,
                         barHeight);
        // toAlignedRect rounds outwards, so a fractional bar covers every pixel it touches.
        bars_[i]->setGeometry(box.toAlignedRect());
    }
}

void AudioLevelMeter::rebuildBars()
{
    // Deleting a bar also takes it out of this widget's children; the list must then be cleared of
    // the dangling pointers.
    qDeleteAll(bars_);
    bars_.clear();
    const QString prefix = props_.keyPrefix.value_or(QStringLiteral("audio-level-meter-bar"));
    for (qsizetype i = 0; i < props_.levels.size(); ++i) {
        auto* bar = new LevelBar(props_.barColor, this);
        const QString key = prefix + QLatin1Char('-') + QString::number(i);
        ui::setKey(bar, key);
        if (props_.keyPrefix)
            ui::markElement(bar, {.id = key, .role = QStringLiteral("meter_bar"), .semanticPublicId = key});
        // A child added to a parent that is already visible stays hidden until it is shown
        // explicitly.
        bar->show();
        bars_.append(bar);
    }
}

} // namespace kelmora
