/*
 * Converts text styles in pixels to Qt fonts and gives them the families of a typography face. The
 * face functions make a temporary whole-pixel font, let Typography choose for it, and copy only
 * families and weight back, so the fractional size, colour and tracking survive. Sans and serif
 * styles remember their face, which lets inTypographyOf() choose anew after the typography has
 * changed.
 */
#include "app/components/foundation/text_style.h"

#include "app/texts/faces_on_this_system.h"
#include "app/texts/learner_typography.h"

#include <QFontMetricsF>
#include <QGuiApplication>
#include <QScreen>

namespace kelmora::ui {

namespace {

// Qt sizes fonts in points for the screen's logical resolution; the styles are in pixels.
double pointsPerPixel()
{
    // At 96 dpi the factor is 0.75; the same value serves when there is no screen or its
    // resolution is not positive.
    const QScreen* screen = QGuiApplication::primaryScreen();
    const double dpi = screen ? screen->logicalDotsPerInchY() : 96.0;
    return 72.0 / (dpi > 0 ? dpi : 96.0);
}

// The typography's face rules read the size in whole pixels.
QFont styleFont(const TextStyle& style)
{
    QFont font;
    // Rounds to the nearest pixel, 14.5 to 15, and stays at 1 or more because Qt rejects a pixel
    // size of zero.
    font.setPixelSize(std::max(1, int(style.fontSize + 0.5)));
    font.setWeight(style.weight);
    return font;
}

TextStyle withFamilies(TextStyle style, const QFont& typed)
{
    style.families = typed.families();
    // The typography may change the weight too, so the result can differ from the weight passed
    // in.
    style.weight = QFont::Weight(typed.weight());
    return style;
}

} // namespace

TextStyle TextStyle::withColor(const QColor& newColor) const
{
    TextStyle style = *this;
    style.color = newColor;
    return style;
}

TextStyle TextStyle::withWeight(QFont::Weight newWeight) const
{
    TextStyle style = *this;
    style.weight = newWeight;
    return style;
}

QFont TextStyle::font(const QFont& base) const
{
    QFont font = base;
    if (!families.isEmpty())
        font.setFamilies(facesOnThisSystem(families));
    // Points accept fractions while setPixelSize() takes whole numbers: 15 pixels at 96 dpi become
    // 11.25 points.
    font.setPointSizeF(fontSize * pointsPerPixel());
    font.setWeight(weight);
    font.setLetterSpacing(QFont::AbsoluteSpacing, letterSpacing);
    font.setUnderline(underline);
    font.setHintingPreference(QFont::PreferNoHinting);
    return font;
}

double TextStyle::lineHeight(const QFont& base) const
{
    // With a height set, the font plays no part, so a fallback face cannot change the line box.
    if (height > 0)
        return fontSize * height;
    return QFontMetricsF(font(base)).lineSpacing();
}

TextStyle inSans(const QWidget* context, TextStyle style)
{
    style.typographyFace = TypographyFace::sans;
    return withFamilies(style, Typography::of(context).sans(styleFont(style)));
}

TextStyle inSerif(const QWidget* context, TextStyle style)
{
    style.typographyFace = TypographyFace::serif;
    return withFamilies(style, Typography::of(context).serif(styleFont(style)));
}

TextStyle inEnglish(TextStyle style, bool serif)
{
    // Without a remembered face, inTypographyOf() leaves the style as it is and the English
    // families stay.
    style.typographyFace = TypographyFace::none;
    return withFamilies(style, Typography::english(styleFont(style), serif));
}

// Only sans and serif styles are looked up again; others come back unchanged.
TextStyle inTypographyOf(const QWidget* context, TextStyle style)
{
    switch (style.typographyFace) {
    case TypographyFace::sans:
        return inSans(context, std::move(style));
    case TypographyFace::serif:
        return inSerif(context, std::move(style));
    case TypographyFace::none:
        break;
    }
    return style;
}

} // namespace kelmora::ui
