/*
 * Maps a tutor id to its portrait asset and tile colour, and fixes the order in which the welcome
 * fan shows the tutors. The colour table also decides which ids are known: an id missing from it
 * is replaced as a whole, portrait and colour together.
 */
#include "app/screens/setup/welcome/tutor_presentation.h"

#include "app/components/foundation/design_tokens.h"
#include "app/components/tutor_identity/tutor_portrait.h"

#include <QHash>

namespace kelmora {

namespace {
// Must itself be a key of tileColors; otherwise the lookup for an unknown id would yield the
// default value 0 instead of a colour.
const QString fallbackTutorId = QStringLiteral("tobias-ter-hoeven");

// Built on the first call and shared afterwards. A new tutor needs an entry here, or it appears
// with the fallback's portrait and colour.
const QHash<QString, QRgb>& tileColors()
{
    static const QHash<QString, QRgb> colors{
        {QStringLiteral("tobias-ter-hoeven"), Palette::stateFill},
        {QStringLiteral("britta-rosenkvist-hale"), Palette::errorTint},
        {QStringLiteral("barnaby-wrexley"), Palette::highlightGreen},
        {QStringLiteral("tamsara"), Palette::errorTint},
        {QStringLiteral("aurel-tessing"), Palette::stateFill},
        {QStringLiteral("greta-vondale"), Palette::errorTint},
        {QStringLiteral("yaoshen"), Palette::highlightGreen},
        {QStringLiteral("harriet-pellow"), Palette::stateFill},
        {QStringLiteral("edwin-teague"), Palette::stateFill},
        {QStringLiteral("nora-bellwright"), Palette::errorTint},
        {QStringLiteral("jory-fenner"), Palette::stateFill},
        {QStringLiteral("mabel-of-quarrendale"), Palette::errorTint},
    };
    return colors;
}
} // namespace

TutorPresentation tutorPresentationFor(const QString& tutorId)
{
    const QString id = tileColors().contains(tutorId) ? tutorId : fallbackTutorId;
    return {tutorAssetForId(id), DesignTokens::color(tileColors().value(id))};
}

// Position in this list is position in the fan: the first seven fill the longer row, the other
// five the shorter one. Adding or removing an id also affects welcomeFanPosition and the fixed
// wide box.
const QStringList& welcomeFanOrder()
{
    static const QStringList order{
        QStringLiteral("britta-rosenkvist-hale"),
        QStringLiteral("tobias-ter-hoeven"),
        QStringLiteral("barnaby-wrexley"),
        QStringLiteral("tamsara"),
        QStringLiteral("aurel-tessing"),
        QStringLiteral("greta-vondale"),
        QStringLiteral("yaoshen"),
        QStringLiteral("harriet-pellow"),
        QStringLiteral("edwin-teague"),
        QStringLiteral("nora-bellwright"),
        QStringLiteral("jory-fenner"),
        QStringLiteral("mabel-of-quarrendale"),
    };
    return order;
}

} // namespace kelmora
