#pragma once

#include <QColor>
#include <QFont>

class QWidget;

namespace kelmora::ui {

// The face of the UI language's typography a style was given; a change of UI language gives it
// anew. `none`: the style's families are its own (or the widget's).
enum class TypographyFace { none, sans, serif };

// A text style in logical pixels: a fractional size, a line box of exactly size x height when
// a height is set, and tracking in pixels.
struct TextStyle {
    double fontSize = 14;
    QFont::Weight weight = QFont::Normal;
    // Line height as a factor of the size; 0 keeps the font's own line spacing.
    double height = 0;
    double letterSpacing = 0;
    bool underline = false;
    QColor color = QColor(0xFF1D1A16);
    // The face; empty takes the families of the widget's font.
    QStringList families{};
    TypographyFace typographyFace = TypographyFace::none;

    bool operator==(const TextStyle&) const = default;

    TextStyle withColor(const QColor& newColor) const;
    TextStyle withWeight(QFont::Weight newWeight) const;

    // The font at exactly fontSize logical pixels with the style's weight, tracking and families
    // (or those of `base` when the style names none).
    QFont font(const QFont& base = QFont()) const;
    // The line box height: fontSize x height, or the font's line spacing without a height.
    double lineHeight(const QFont& base = QFont()) const;
};

// The style in the sans, serif or English face of the typography in effect at `context`.
TextStyle inSans(const QWidget* context, TextStyle style);
TextStyle inSerif(const QWidget* context, TextStyle style);
TextStyle inEnglish(TextStyle style, bool serif = false);
// The style in its typography face as the typography in effect at `context` gives it now.
TextStyle inTypographyOf(const QWidget* context, TextStyle style);

} // namespace kelmora::ui
