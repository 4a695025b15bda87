#include "app/screens/setup/welcome/tutor_presentation.h"

#include "app/components/foundation/r12_tokens.h"
#include "app/components/tutor_identity/tutor_portrait.h"

#include <QHash>

namespace kelmora {

namespace {
const QString fallbackTutorId = QStringLiteral("tobias-ter-hoeven");

const QHash<QString, QRgb>& tileColors()
{
    static const QHash<QString, QRgb> colors{
        {QStringLiteral("tobias-ter-hoeven"), R12Palette::stateFill},
        {QStringLiteral("britta-rosenkvist-hale"), R12Palette::errorTint},
        {QStringLiteral("barnaby-wrexley"), R12Palette::highlightGreen},
        {QStringLiteral("tamsara"), R12Palette::errorTint},
        {QStringLiteral("aurel-tessing"), R12Palette::stateFill},
        {QStringLiteral("greta-vondale"), R12Palette::errorTint},
        {QStringLiteral("yaoshen"), R12Palette::highlightGreen},
        {QStringLiteral("harriet-pellow"), R12Palette::stateFill},
        {QStringLiteral("edwin-teague"), R12Palette::stateFill},
        {QStringLiteral("nora-bellwright"), R12Palette::errorTint},
        {QStringLiteral("jory-fenner"), R12Palette::stateFill},
        {QStringLiteral("mabel-of-quarrendale"), R12Palette::errorTint},
    };
    return colors;
}
} // namespace

TutorPresentation tutorPresentationFor(const QString& tutorId)
{
    const QString id = tileColors().contains(tutorId) ? tutorId : fallbackTutorId;
    return {tutorAssetForId(id), R12Tokens::color(tileColors().value(id))};
}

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
