/*
 * Holds the arithmetic behind the microphone indicators and the level meter as functions without
 * state. A cycle value is shifted and wrapped for each shape, or eased for the halos, and then
 * mapped linearly to sizes and alphas.
 */
#include "app/components/microphone/indicator_motion.h"

#include <QEasingCurve>
#include <QPointF>

#include <algorithm>
#include <cmath>

namespace kelmora {

namespace {

double phaseOf(double v, int index)
{
    // Each index runs 0.15 of a cycle ahead: value 0.9 with index 2 gives 1.2, wrapped to 0.2.
    const double phase = std::fmod(v + 0.15 * index, 1.0);
    return phase < 0 ? phase + 1 : phase;
}

QEasingCurve makeEaseOut()
{
    QEasingCurve curve(QEasingCurve::BezierSpline);
    curve.addCubicBezierSegment(QPointF(0, 0), QPointF(0.58, 1), QPointF(1, 1));
    return curve;
}

} // namespace

double easeOutCubic(double x)
{
    return makeEaseOut().valueForProgress(std::clamp(x, 0.0, 1.0));
}

RecordingHalos recordingHalosAt(double v)
{
    // From 0.6 on the progress is 1, which makes both alphas 0.
    const double t = easeOutCubic(std::clamp(v / 0.6, 0.0, 1.0));
    return {.progress = t,
            .outerAlpha = 0.35 * (1 - t),
            .outerSpread = 22 * t,
            .innerAlpha = 0.75 * (1 - t),
            .innerSpread = 12 * t};
}

double processingBarHeight(double v, int index)
{
    return 7 + 13 * phaseOf(v, index);
}

double typingDotLift(double v, int index)
{
    return 2 * phaseOf(v, index);
}

double audioLevelBarHeight(double level, double maximumHeight, double minimumHeight)
{
    // NaN must be caught first, because clamping does not remove it.
    const double clamped = std::isnan(level) ? 0.0 : std::clamp(level, 0.0, 1.0);
    return (maximumHeight - minimumHeight) * clamped + minimumHeight;
}

double audioLevelMeterWidth(qsizetype bars, double barWidth, double gap)
{
    // Without the test, zero bars would give a width of minus one gap.
    return bars <= 0 ? 0 : double(bars) * barWidth + double(bars - 1) * gap;
}

} // namespace kelmora
