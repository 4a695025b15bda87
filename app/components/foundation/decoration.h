#pragma once

#include <QColor>
#include <QList>
#include <QPainterPath>
#include <QPointF>
#include <QRectF>

#include <optional>
#include <variant>

class QPainter;

namespace kelmora::ui {

// Corner radii of a box; radii larger than the box allows shrink together, so 100 makes any
// control a full pill.
struct CornerRadii {
    double topLeft = 0;
    double topRight = 0;
    double bottomRight = 0;
    double bottomLeft = 0;

    static CornerRadii all(double radius) { return {radius, radius, radius, radius}; }
    bool operator==(const CornerRadii&) const = default;
};

// The outline of a box with its radii, fitted to the box.
QPainterPath roundedBoxPath(const QRectF& box, const CornerRadii& radii);

struct GradientStop {
    double position = 0;
    QColor color;
    bool operator==(const GradientStop&) const = default;
};

// Begin and end in the box's alignment space (-1..1 across each side).
struct LinearGradientSpec {
    QPointF begin;
    QPointF end;
    QList<GradientStop> stops{};
    bool operator==(const LinearGradientSpec&) const = default;

    static LinearGradientSpec leftToRight(QList<GradientStop> stops) { return {{-1, 0}, {1, 0}, std::move(stops)}; }
    static LinearGradientSpec topToBottom(QList<GradientStop> stops) { return {{0, -1}, {0, 1}, std::move(stops)}; }
};

// Centre in the box's alignment space; radius as a share of the box's shorter side.
struct RadialGradientSpec {
    QPointF center;
    double radius = 0.5;
    QList<GradientStop> stops{};
    bool operator==(const RadialGradientSpec&) const = default;
};

using GradientSpec = std::variant<std::monostate, LinearGradientSpec, RadialGradientSpec>;

// A side drawn inside the shape.
struct BorderSide {
    QColor color;
    double width = 1;
    bool operator==(const BorderSide&) const = default;
};

// A shadow of the box: moved by the offset, grown by the spread (negative shrinks), blurred by
// the blur radius. A shadow with spread and no blur is a ring.
struct BoxShadow {
    QColor color;
    QPointF offset;
    double blur = 0;
    double spread = 0;
    bool operator==(const BoxShadow&) const = default;
};

// One-unit slivers just inside the top and bottom edges of the shape.
struct InsetEdges {
    std::optional<QColor> top{};
    std::optional<QColor> bottom{};
    bool operator==(const InsetEdges&) const = default;
};

// How a box is painted: shadows outside (painted by the box's parent), then fill, gradient,
// inset edges and border inside the shape.
struct Decoration {
    CornerRadii radii{};
    std::optional<QColor> fill{};
    GradientSpec gradient{};
    std::optional<BorderSide> border{};
    QList<BoxShadow> shadows{};
    InsetEdges insetEdges{};

    bool operator==(const Decoration&) const = default;
};

// The shapes a decoration fills inside a box: worked out once for a box of a size, they paint
// every time the same pixels (the slivers and the border are a shape with another cut out).
struct DecorationShapes {
    QPainterPath shape{};
    QPainterPath topEdge{};
    QPainterPath bottomEdge{};
    QPainterPath border{};
};
DecorationShapes decorationShapes(const QRectF& box, const Decoration& decoration);

// Paints what lies inside the box.
void paintDecorationBody(QPainter& painter, const QRectF& box, const Decoration& decoration);
// The same from the box's shapes.
void paintDecorationBody(QPainter& painter, const QRectF& box, const Decoration& decoration,
                         const DecorationShapes& shapes);
// Paints the shadows of a box placed at `box` (in the painter's coordinates).
void paintDecorationShadows(QPainter& painter, const QRectF& box, const Decoration& decoration);
// How far the shadows reach beyond the box on any side.
double shadowReach(const Decoration& decoration);
// How far into the box from each side its shadows may still change: between, every column (and
// every row) of the shadows is the same, so a long box casts a short box's shadows drawn out.
double shadowEndLength(const Decoration& decoration);

} // namespace kelmora::ui
