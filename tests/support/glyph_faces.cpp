#include "tests/support/glyph_faces.h"

#include "app/components/foundation/text_view.h"

#include <QGlyphRun>
#include <QRawFont>
#include <QTextLayout>

namespace kelmora {

QStringList facesSetting(const QString& text, const QFont& font)
{
    QTextLayout layout(text, font);
    layout.beginLayout();
    layout.createLine();
    layout.endLayout();
    QStringList faces;
    for (const QGlyphRun& run : layout.glyphRuns())
        faces.append(run.rawFont().familyName());
    return faces;
}

QStringList facesSetting(const ui::TextView& view)
{
    return facesSetting(view.shownText(), view.textStyle().font(view.font()));
}

} // namespace kelmora
