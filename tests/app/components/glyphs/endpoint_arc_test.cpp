/*
 * Checks the geometry of arcs given by two end points, a radius, a direction and a size. Each
 * table case first asks arcCenter for the centre, then hands the same arguments to arcToPoint and
 * samples the resulting path, so both functions are held to one expectation. Inputs that leave no
 * arc to draw, a zero radius or a zero chord, are checked by element count instead.
 */
#include "app/components/glyphs/endpoint_arc.h"

#include <gtest/gtest.h>

#include <cmath>

namespace kelmora::test {
namespace {

using ui::ArcDirection;
using ui::ArcSize;

struct ArcCase {
    const char* name;
    QPointF start;
    QPointF end;
    double radius;
    ArcDirection direction;
    ArcSize size;
    QPointF center;
    // A point the arc passes through.
    QPointF through;
};

class EndpointArc : public ::testing::TestWithParam<ArcCase> { };

TEST_P(EndpointArc, RunsAroundTheRightCentreThroughTheRightSide)
{
    const ArcCase& c = GetParam();
    const QPointF center = ui::arcCenter(c.start, c.end, c.radius, c.direction, c.size);
    EXPECT_NEAR(center.x(), c.center.x(), 1e-9);
    EXPECT_NEAR(center.y(), c.center.y(), 1e-9);
    QPainterPath path(c.start);
    ui::arcToPoint(path, c.end, c.radius, c.direction, c.size);
    double nearest = 1e9;
    for (int i = 0; i <= 200; ++i) {
        const QPointF point = path.pointAtPercent(i / 200.0);
        // std::min keeps its first argument when the second is NaN, so without this check a broken
        // point would be skipped silently.
        ASSERT_TRUE(std::isfinite(point.x()) && std::isfinite(point.y()));
        nearest = std::min(nearest, std::hypot(point.x() - c.through.x(), point.y() - c.through.y()));
    }
    EXPECT_LT(nearest, 0.1);
    EXPECT_NEAR(path.currentPosition().x(), c.end.x(), 1e-6);
    EXPECT_NEAR(path.currentPosition().y(), c.end.y(), 1e-6);
}

// Y grows downwards, so clockwise from left to right passes above the chord. Both quarter cases
// share end points and radius and differ only in size, which moves the centre from (0, 0) to (10,
// -10). In the last case a radius of 1 cannot span a chord of 10, so it grows to 5 and the centre
// is the chord's midpoint.
INSTANTIATE_TEST_SUITE_P(
    Arcs, EndpointArc,
    ::testing::Values(
        // The microphone's cup: a chord of exactly twice the radius, below.
        ArcCase{"halfCircleBelow",
                {5.5, 11},
                {18.5, 11},
                6.5,
                ArcDirection::anticlockwise,
                ArcSize::small,
                {12, 11},
                {12, 17.5}},
        ArcCase{"halfCircleAbove",
                {5.5, 11},
                {18.5, 11},
                6.5,
                ArcDirection::clockwise,
                ArcSize::small,
                {12, 11},
                {12, 4.5}},
        ArcCase{"quarterClockwise",
                {0, -10},
                {10, 0},
                10,
                ArcDirection::clockwise,
                ArcSize::small,
                {0, 0},
                {7.0710678, -7.0710678}},
        ArcCase{"quarterLarge", {0, -10}, {10, 0}, 10, ArcDirection::clockwise, ArcSize::large, {10, -10}, {20, -10}},
        ArcCase{"radiusTooSmallGrows", {0, 0}, {10, 0}, 1, ArcDirection::clockwise, ArcSize::small, {5, 0}, {5, -5}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(EndpointArcEdges, AZeroRadiusIsALineAndAZeroChordAddsNothing)
{
    QPainterPath line(QPointF(0, 0));
    ui::arcToPoint(line, QPointF(4, 3), 0);
    EXPECT_EQ(line.elementCount(), 2);
    EXPECT_DOUBLE_EQ(line.length(), 5);
    QPainterPath still(QPointF(2, 2));
    ui::arcToPoint(still, QPointF(2, 2), 5);
    // Only the move to the start remains.
    EXPECT_EQ(still.elementCount(), 1);
}

} // namespace
} // namespace kelmora::test
