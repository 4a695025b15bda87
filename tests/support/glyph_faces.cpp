/*
 * Lays text out with Qt and reads back which font faces were really chosen, including fallbacks
 * for characters the requested font lacks.
 */
#include "tests/support/glyph_faces.h"

#include "app/components/foundation/text_view.h"

#include <QRawFont>
#include <QTextLayout>

namespace kelmora::test {

QList<QGlyphRun> glyphRunsSetting(const QString& text, const QFont& font)
{
    QTextLayout layout(text, font);
    // Glyph runs exist only for lines created between beginLayout() and endLayout().
    layout.beginLayout();
    layout.createLine();
    layout.endLayout();
    return layout.glyphRuns();
}

QStringList facesSetting(const QString& text, const QFont& font)
{
    QStringList faces;
    // Names are not merged: text that goes from one face to a fallback and back gives three
    // entries.
    for (const QGlyphRun& run : glyphRunsSetting(text, font))
        faces.append(run.rawFont().familyName());
    return faces;
}

QStringList facesSetting(const ui::TextView& view)
{
    return facesSetting(view.shownText(), view.textStyle().font(view.font()));
}

} // namespace kelmora::test
