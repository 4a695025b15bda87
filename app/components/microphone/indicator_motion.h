#pragma once

#include <QList>

namespace kelmora {

// The standard ease-out curve, cubic Bezier with control points (0, 0) and (0.58, 1).
double easeOutCubic(double x);

// The two halos of the recording indicator at controller value v (0..1 over a cycle): they grow
// in the first 60 % of the cycle and are invisible in the rest.
struct RecordingHalos {
    double progress = 0;
    double outerAlpha = 0;
    double outerSpread = 0;
    double innerAlpha = 0;
    double innerSpread = 0;
    bool operator==(const RecordingHalos&) const = default;
};
RecordingHalos recordingHalosAt(double v);

// Height of processing bar i (0..2) at value v: 7 to 20.
double processingBarHeight(double v, int index);
// How far typing dot i (0..2) is lifted at value v: 0 to 2.
double typingDotLift(double v, int index);

// Height of one level bar: (maximum - minimum) x level + minimum, the level clamped to 0..1
// (a level that is not a number counts as 0).
double audioLevelBarHeight(double level, double maximumHeight, double minimumHeight);
// Width of the meter's box: n bars and the gaps between them.
double audioLevelMeterWidth(qsizetype bars, double barWidth, double gap);

} // namespace kelmora
