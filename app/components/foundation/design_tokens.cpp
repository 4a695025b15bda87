/*
 * Builds the gradients, shadow lists and decorations of the design from palette roles and literal
 * colours. The file-local helpers fix the form of a ramp, a shadow and a gloss; the public
 * functions fill them with colours, and the decoration builders reuse the ramps and shadows that
 * callers can also take alone. Each call returns a fresh value and keeps no state, so calls may
 * come in any order.
 */
#include "app/components/foundation/design_tokens.h"

#include <algorithm>

namespace kelmora {

using ui::BoxShadow;
using ui::Decoration;
using ui::GradientStop;

namespace {

// The ramp is mirrored: edge and inner colours come back at equal distances from the middle, so it
// reads the same from either end.
QList<GradientStop> fiveStops(QRgb edge, QRgb inner, QRgb middle)
{
    return {{0.0, QColor::fromRgba(edge)},
            {0.2, QColor::fromRgba(inner)},
            {0.5, QColor::fromRgba(middle)},
            {0.8, QColor::fromRgba(inner)},
            {1.0, QColor::fromRgba(edge)}};
}

BoxShadow shadow(QRgb color, double y, double blur, double spread)
{
    return BoxShadow{QColor::fromRgba(color), QPointF(0, y), blur, spread};
}

// A spread of 1 without blur or offset grows the box by one unit on each side, which shows as a
// line around it.
BoxShadow ring(QRgb color)
{
    return BoxShadow{QColor::fromRgba(color), QPointF(), 0, 1};
}

ui::Decoration gloss(QList<QRgb> colors)
{
    Decoration decoration;
    decoration.radii = ui::CornerRadii::all(Radius::pill);
    // There is one position for each colour, so `colors` may hold at most four entries. The close
    // middle pair makes the change from the upper to the lower tone nearly a step.
    const double positions[] = {0, 0.46, 0.54, 1.0};
    QList<GradientStop> stops;
    for (qsizetype i = 0; i < colors.size(); ++i)
        stops.append({positions[i], QColor::fromRgba(colors[i])});
    decoration.gradient = ui::LinearGradientSpec::topToBottom(stops);
    return decoration;
}

} // namespace

QList<GradientStop> DesignTokens::goldRamp(bool highlight)
{
    return highlight ? fiveStops(0xFFC39648, 0xFFE6C67C, 0xFFFFF3CC) : fiveStops(0xFFB4873B, 0xFFDCB96D, 0xFFF8E8B6);
}

QList<GradientStop> DesignTokens::recordingRamp()
{
    return fiveStops(0xFF8A1A14, 0xFFA8251C, 0xFFC63A2D);
}

ui::RadialGradientSpec DesignTokens::darkDisc()
{
    // On a 100 x 100 box this centre falls at (35, 30), up and left of the middle, and the radius
    // is 100.
    return {QPointF(-0.3, -0.4), 1.0, {{0, QColor(0xFF5A5045)}, {0.62, QColor(0xFF1D1A16)}, {1.0, QColor(0xFF0B0A08)}}};
}

QList<BoxShadow> DesignTokens::goldDropShadows()
{
    // The negative spread narrows the shadow before it is blurred: a box 100 wide casts one 76
    // wide, moved down 12, so it shows mainly below the box.
    return {shadow(0xD9785520, 12, 24, -12)};
}

QList<BoxShadow> DesignTokens::recordingDropShadows()
{
    return {shadow(0xD98C1912, 12, 24, -12), ring(0xFF7A1510)};
}

QList<BoxShadow> DesignTokens::composerDockShadows()
{
    return {shadow(0x8C503719, 24, 44, -26), ring(Palette::cardEdge)};
}

QList<BoxShadow> DesignTokens::paperBubbleShadows()
{
    // The underline is moved down 1 and grown by 1, so it reaches 2 units below the box, one
    // further than the ring.
    return {shadow(0x80503719, 18, 30, -24), BoxShadow{color(Palette::cardUnderline), QPointF(0, 1), 0, 1},
            ring(Palette::cardEdge)};
}

QList<BoxShadow> DesignTokens::replayButtonShadows()
{
    return {shadow(0x66503719, 4, 10, -6)};
}

QList<BoxShadow> DesignTokens::soundCircleShadows()
{
    return {shadow(0x806E4B14, 2, 4, -1)};
}

Decoration DesignTokens::goldDecoration(const GoldSurfaceFlags& flags)
{
    const QColor edge = color(flags.highlight ? Palette::goldBorderHighlighted : Palette::goldBorder);
    Decoration decoration;
    decoration.radii = ui::CornerRadii::all(Radius::pill);
    decoration.gradient = ui::LinearGradientSpec::leftToRight(goldRamp(flags.highlight));
    // The ring wins when both flags are set, so the edge colour is never drawn both inside and
    // outside the shape.
    if (flags.border && !flags.ring)
        decoration.border = ui::BorderSide{edge, 1};
    if (flags.shadow)
        decoration.shadows.append(goldDropShadows());
    if (flags.ring)
        decoration.shadows.append(BoxShadow{edge, QPointF(), 0, 1});
    return decoration;
}

Decoration DesignTokens::disc(QRgb fill)
{
    Decoration decoration;
    decoration.radii = ui::CornerRadii::all(Radius::pill);
    decoration.fill = color(fill);
    return decoration;
}

Decoration DesignTokens::goldGlossDecoration(bool highlight)
{
    // The leading byte is alpha: the highlight strengthens the white at the top (0x80 to 0x9E) and
    // weakens the brown at the bottom (0x33 to 0x1F).
    return highlight ? gloss({0x9EFFFFFF, 0x1FFFFFFF, 0x006E460F, 0x1F6E460F})
                     : gloss({0x80FFFFFF, 0x0FFFFFFF, 0x006E460F, 0x336E460F});
}

Decoration DesignTokens::recordingDecoration()
{
    Decoration decoration;
    decoration.radii = ui::CornerRadii::all(Radius::pill);
    decoration.gradient = ui::LinearGradientSpec::leftToRight(recordingRamp());
    decoration.shadows = recordingDropShadows();
    return decoration;
}

QColor DesignTokens::brightened(const QColor& color)
{
    const QColor hsl = color.toHsl();
    // The clamp keeps the lightness in the range fromHslF accepts: 0.97 becomes 1.0, not 1.03,
    // which would give an invalid colour.
    return QColor::fromHslF(hsl.hslHueF(), hsl.hslSaturationF(), std::clamp(hsl.lightnessF() + 0.06f, 0.0f, 1.0f),
                            hsl.alphaF())
        .toRgb();
}

QColor DesignTokens::blend(const QColor& from, const QColor& to, double t)
{
    // t is not clamped here. From 0.2 to 0.6 at t = 0.25 a channel becomes 0.3.
    const auto mix = [t](float a, float b) { return a + (b - a) * float(t); };
    return QColor::fromRgbF(mix(from.redF(), to.redF()), mix(from.greenF(), to.greenF()), mix(from.blueF(), to.blueF()),
                            mix(from.alphaF(), to.alphaF()));
}

} // namespace kelmora
