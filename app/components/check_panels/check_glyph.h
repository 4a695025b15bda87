#pragma once

#include "base/enum_names.h"

#include <QColor>
#include <QPainterPath>
#include <QWidget>

namespace kelmora {

// The small painted glyphs of the check pages: the warning triangle of a failure, the success
// check and the three live microphone status marks.
enum class CheckGlyph { warningTriangle, successCheck, micStatusOk, micStatusLow, micStatusNone };

template<>
struct EnumNames<CheckGlyph> {
    static constexpr std::string_view type = "CheckGlyph";
    static constexpr std::array<std::string_view, 5> members{"warningTriangle", "successCheck", "micStatusOk",
                                                             "micStatusLow", "micStatusNone"};
};

// One stroke of a glyph in its 24-unit design box scaled to `side`.
struct CheckGlyphStroke {
    QPainterPath path;
    double width = 2;
    bool filled = false;
};

QList<CheckGlyphStroke> checkGlyphStrokes(CheckGlyph glyph, double side);
// 26 for the triangle and the check, 14 for the status marks.
double checkGlyphSide(CheckGlyph glyph);
// Training green for the check and the "ok" mark, warm accent for the others.
QColor checkGlyphColor(CheckGlyph glyph);
// "warning-triangle", "success-check", "mic-status-glyph-ok" and the others.
QString checkGlyphKey(CheckGlyph glyph);

// Paints one glyph at its side; repaints only when its glyph changes.
class CheckGlyphView : public QWidget {
    Q_OBJECT
public:
    explicit CheckGlyphView(CheckGlyph glyph, QWidget* parent = nullptr);
    void apply(CheckGlyph glyph);
    CheckGlyph glyph() const noexcept { return glyph_; }
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    CheckGlyph glyph_;
};

} // namespace kelmora
