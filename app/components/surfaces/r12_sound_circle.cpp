/*
 * Draws a round mark with one centred glyph, both coloured according to the glyph. The constructor
 * creates the icon and hands over to apply(), which sets the size, the decoration layer, the icon
 * and its key, then stores the props. The icon is positioned by resizeEvent(), which apply() also
 * calls directly.
 */
#include "app/components/surfaces/r12_sound_circle.h"

#include "app/components/foundation/r12_tokens.h"
#include "app/components/foundation/visual_element.h"

#include <cmath>

namespace kelmora {

R12SoundCircle::R12SoundCircle(const SoundCircleProps& props, QWidget* parent)
    : DecoratedBox(parent)
    , props_(props)
    , icon_(new R11GlyphIcon({props.glyph, props.glyphSize, glyphColorFor(props.glyph), 2}, this))
{
    ui::markPaintOwner(icon_, QStringLiteral("glyph"),
                       {{ui::VisualPaintAspect::glyph, R12Tokens::color(R12Palette::ink)}});
    // Clearing the stored key makes apply() see a difference, so a key passed at construction is
    // really set on the icon.
    props_.glyphKey.reset();
    apply(props);
}

ui::Decoration R12SoundCircle::decorationFor(R11Glyph glyph)
{
    ui::Decoration decoration;
    decoration.radii = ui::CornerRadii::all(R12Radius::pill);
    if (glyph == R11Glyph::translate) {
        decoration.fill = R12Tokens::color(R12Palette::translationGreen);
        // Leaves early so that the flat circle gets no gradient, border or shadows.
        return decoration;
    }
    decoration.gradient = ui::RadialGradientSpec{
        QPointF(0, -0.44),
        1.0,
        {{0, QColor(0xFFFDF3CF)}, {0.38, QColor(0xFFECD08C)}, {0.72, QColor(0xFFC99C50)}, {1.0, QColor(0xFFA87C34)}}};
    decoration.border = ui::BorderSide{R12Tokens::color(R12Palette::goldBorder), 1};
    decoration.shadows = R12Tokens::soundCircleShadows();
    return decoration;
}

QColor R12SoundCircle::glyphColorFor(R11Glyph glyph)
{
    return R12Tokens::color(glyph == R11Glyph::translate ? R12Palette::paper : R12Palette::ink);
}

void R12SoundCircle::apply(const SoundCircleProps& props)
{
    // Rounds up to whole pixels: 28.2 becomes 29.
    const int side = int(std::ceil(props.diameter));
    setFixedSize(side, side);
    setLayers({decorationFor(props.glyph)});
    icon_->apply({props.glyph, props.glyphSize, glyphColorFor(props.glyph), 2});
    if (props.glyphKey != props_.glyphKey) {
        // The old key tag is removed first, also when the new props carry no key.
        delete ui::keyTagOf(icon_);
        if (props.glyphKey)
            ui::setKey(icon_, *props.glyphKey);
    }
    props_ = props;
    // The glyph can change size while the circle does not, so it is centred again here; an icon 20
    // wide in a circle of 28 lands at 4.
    resizeEvent(nullptr);
}

void R12SoundCircle::resizeEvent(QResizeEvent*)
{
    icon_->move((width() - icon_->width()) / 2, (height() - icon_->height()) / 2);
}

} // namespace kelmora
