/*
 * Paints one of two flags with plain painter calls on a 24 x 16 grid. The free function sets up
 * scale and rounded clip, lets the dialect's helper fill the grid, and then lays a thin outline
 * over it. The widget only holds dialect and width, and repaints when the dialect changes.
 */
#include "app/components/header_menus/variant_flag.h"

#include "app/components/foundation/visual_element.h"
#include "base/detached_task.h"

#include <QPainter>
#include <QPainterPath>

#include <cmath>

namespace kelmora {

namespace {

void paintUnitedStates(QPainter& painter)
{
    painter.setPen(Qt::NoPen);
    painter.setBrush(Qt::white);
    painter.drawRoundedRect(QRectF(0, 0, 24, 16), 2, 2);
    painter.setBrush(QColor(0xFFB22234));
    // Only the red stripes are drawn; the white ground shows between them.
    for (double top : {0.0, 2.46, 4.92, 7.38, 9.85, 12.31, 14.77})
        painter.drawRect(QRectF(0, top, 24, 1.23));
    painter.setBrush(QColor(0xFF3C3B6E));
    painter.drawRect(QRectF(0, 0, 10.4, 8.62));
    painter.setBrush(Qt::white);
    for (double y : {1.5, 5.1})
        for (double x : {1.7, 4.0, 6.3, 8.6})
            painter.drawEllipse(QPointF(x, y), 0.5, 0.5);
    // The rows of three lie halfway between the rows of four, in x as well as y: 2.85 is midway
    // between 1.7 and 4.0.
    for (double y : {3.3, 6.9})
        for (double x : {2.85, 5.15, 7.45})
            painter.drawEllipse(QPointF(x, y), 0.5, 0.5);
}

void strokeLines(QPainter& painter, const QList<QLineF>& lines, const QColor& color, double width)
{
    painter.setPen(QPen(color, width));
    for (const QLineF& line : lines)
        painter.drawLine(line);
}

void paintUnitedKingdom(QPainter& painter)
{
    painter.setPen(Qt::NoPen);
    painter.setBrush(QColor(0xFF012169));
    painter.drawRoundedRect(QRectF(0, 0, 24, 16), 2, 2);
    const QList<QLineF> diagonals{{0, 0, 24, 16}, {24, 0, 0, 16}};
    // Later strokes cover earlier ones, so each wide white line must come before its narrower red
    // one, and the upright cross after the diagonals.
    strokeLines(painter, diagonals, Qt::white, 3.2);
    strokeLines(painter, diagonals, QColor(0xFFC8102E), 1.1);
    const QList<QLineF> cross{{12, 0, 12, 16}, {0, 8, 24, 8}};
    strokeLines(painter, cross, Qt::white, 5);
    strokeLines(painter, cross, QColor(0xFFC8102E), 3);
}

} // namespace

void paintVariantFlag(QPainter& painter, EnglishDialect dialect, double width)
{
    const double unit = width / 24;
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    painter.scale(unit, unit);
    QPainterPath clip;
    // Dividing by the unit cancels the scaling: at width 48 the unit is 2, and a radius of 1 on
    // the grid gives 2 after scaling.
    clip.addRoundedRect(QRectF(0, 0, 24, 16), 2 / unit, 2 / unit);
    painter.setClipPath(clip);
    if (dialect == EnglishDialect::us)
        paintUnitedStates(painter);
    else
        paintUnitedKingdom(painter);
    // fromRgba keeps the alpha byte, which the plain QColor constructor would drop, making the
    // outline opaque.
    painter.setPen(QPen(QColor::fromRgba(0x1F1B1F27), 0.5));
    painter.setBrush(Qt::NoBrush);
    // The inset of 0.25 is half the pen width, so the whole stroke stays inside the grid and its
    // clip.
    painter.drawRoundedRect(QRectF(0.25, 0.25, 23.5, 15.5), 1.75, 1.75);
    painter.restore();
}

VariantFlag::VariantFlag(EnglishDialect dialect, double width, QWidget* parent)
    : QWidget(parent)
    , dialect_(dialect)
    , width_(width)
{
    setFixedSize(int(std::ceil(width)), int(std::ceil(width * 2 / 3)));
    setAttribute(Qt::WA_TransparentForMouseEvents);
    ui::hideFromAccessibility(this);
}

void VariantFlag::setDialect(EnglishDialect dialect)
{
    if (dialect == dialect_)
        return;
    dialect_ = dialect;
    update();
}

void VariantFlag::paintEvent(QPaintEvent*)
{
    runGuarded(QStringLiteral("variant_flag.paint"), [&] {
        QPainter painter(this);
        paintVariantFlag(painter, dialect_, width_);
    });
}

} // namespace kelmora
