/*
 * Shows a localised sentence with a stop glyph painted in place of its placeholder, and rebuilds
 * both the visible span and the spoken text whenever the localisations change. The key and text
 * style are set once, in the constructor.
 */
#include "app/components/microphone/recording_hint.h"

#include "app/components/foundation/design_tokens.h"
#include "app/components/foundation/placeholder_pieces.h"
#include "app/components/foundation/text_styles.h"
#include "app/components/foundation/visual_element.h"
#include "app/components/glyphs/glyph.h"
#include "app/texts/app_localizations.h"
#include "app/texts/localization_scope.h"

#include <QPainter>

namespace kelmora {

namespace {
// Narrower than the 12-unit glyph, so the sentence gives up only 8 units of width to it.
constexpr QSizeF slotSize(8, 12);
constexpr QChar blackSquare(0x25A0);
} // namespace

RecordingHint::RecordingHint(const QString& key, QWidget* parent)
    : TextView(parent)
{
    ui::setKey(this, key);
    setTextStyle(ui::inSans(this, TextStyles::hint()));
    refresh();
    // The scope is looked up once, so the parent must already stand inside it at construction;
    // without one the text is not refreshed later.
    if (const LocalizationScope* scope = LocalizationScope::nearest(this))
        connect(scope, &LocalizationScope::localizationsChanged, this, [this] { refresh(); });
}

void RecordingHint::refresh()
{
    const std::shared_ptr<const AppLocalizations> texts = AppLocalizations::of(this);
    // The translation is asked for with a marker character and split there, which lets each
    // language put the glyph where its sentence needs it.
    const ui::PlaceholderPieces pieces
        = ui::splitAtPlaceholder(texts->recordingHint(QString(ui::placeholderCharacter)));
    ui::TextSpan span;
    span.children.append(ui::TextSpan::plain(pieces.before));
    span.children.append(ui::TextSpan::embedded(
        {slotSize, [this](QPainter& painter, const QRectF& box) {
             // Centred on the slot and free to overflow it.
             const QPointF centre = box.center();
             // For a slot from x = 10 to 18 the centre is 14, so the glyph spans 8 to 20, two
             // units past each side.
             glyphBox_ = QRectF(centre.x() - glyphSize / 2, centre.y() - glyphSize / 2, glyphSize, glyphSize);
             paintGlyph(painter, glyphBox_, Glyph::stop, DesignTokens::color(Palette::errorRed), 2);
         }}));
    if (pieces.after && !pieces.after->isEmpty())
        span.children.append(ui::TextSpan::plain(*pieces.after));
    setSpan(span);
    setSemanticsLabel(texts->recordingHint(QString(blackSquare)));
}

} // namespace kelmora
