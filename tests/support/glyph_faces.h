#pragma once

#include <QFont>
#include <QGlyphRun>
#include <QList>
#include <QString>
#include <QStringList>

namespace kelmora::ui {
class TextView;
}

namespace kelmora::test {

// The glyph runs Qt sets the text in with the font, on one line, in order.
QList<QGlyphRun> glyphRunsSetting(const QString& text, const QFont& font);
// The families of the faces Qt sets the text in with the font, one per run in order: the face
// actually drawn, after every fallback.
QStringList facesSetting(const QString& text, const QFont& font);
// The same for a text view's shown text in its style.
QStringList facesSetting(const ui::TextView& view);

} // namespace kelmora::test
