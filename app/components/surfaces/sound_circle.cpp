/*
 * Shows a glyph in the middle of a circle, taking the decoration and the glyph colour from two
 * static functions of the glyph. All changes go through apply(), which the constructor uses as
 * well, so a new mark and an updated one follow the same path. The stored props serve to detect a
 * changed glyph key.
 */
#include "app/components/surfaces/sound_circle.h"

#include "app/components/foundation/design_tokens.h"
#include "app/components/foundation/visual_element.h"

#include <cmath>

namespace kelmora {

SoundCircle::SoundCircle(const SoundCircleProps& props, QWidget* parent)
    : DecoratedBox(parent)
    , props_(props)
    , icon_(new GlyphIcon({props.glyph, props.glyphSize, glyphColorFor(props.glyph), 2}, this))
{
    ui::markPaintOwner(icon_, QStringLiteral("glyph"),
                       {{ui::VisualPaintAspect::glyph, DesignTokens::color(Palette::ink)}});
    // The initialiser copied the key into props_ though no tag exists yet; with it reset, apply()
    // treats the key as new.
    props_.glyphKey.reset();
    apply(props);
}

ui::Decoration SoundCircle::decorationFor(Glyph glyph)
{
    ui::Decoration decoration;
    decoration.radii = ui::CornerRadii::all(Radius::pill);
    if (glyph == Glyph::translate) {
        decoration.fill = DesignTokens::color(Palette::translationGreen);
        // Translate ends here with radii and fill only; the rest describes the bead.
        return decoration;
    }
    decoration.gradient = ui::RadialGradientSpec{
        QPointF(0, -0.44),
        1.0,
        {{0, QColor(0xFFFDF3CF)}, {0.38, QColor(0xFFECD08C)}, {0.72, QColor(0xFFC99C50)}, {1.0, QColor(0xFFA87C34)}}};
    decoration.border = ui::BorderSide{DesignTokens::color(Palette::goldBorder), 1};
    decoration.shadows = DesignTokens::soundCircleShadows();
    return decoration;
}

QColor SoundCircle::glyphColorFor(Glyph glyph)
{
    return DesignTokens::color(glyph == Glyph::translate ? Palette::paper : Palette::ink);
}

void SoundCircle::apply(const SoundCircleProps& props)
{
    // A fractional diameter is rounded up, so the box is never smaller than asked: 27.5 gives 28.
    const int side = int(std::ceil(props.diameter));
    setFixedSize(side, side);
    setLayers({decorationFor(props.glyph)});
    icon_->apply({props.glyph, props.glyphSize, glyphColorFor(props.glyph), 2});
    if (props.glyphKey != props_.glyphKey) {
        // Removing the tag before setting another keeps the icon from carrying both keys.
        delete ui::keyTagOf(icon_);
        if (props.glyphKey)
            ui::setKey(icon_, *props.glyphKey);
    }
    props_ = props;
    // With an unchanged diameter no resize event follows, yet the icon may have a new size; one 14
    // wide in a circle of 28 moves to 7.
    resizeEvent(nullptr);
}

void SoundCircle::resizeEvent(QResizeEvent*)
{
    icon_->move((width() - icon_->width()) / 2, (height() - icon_->height()) / 2);
}

} // namespace kelmora
