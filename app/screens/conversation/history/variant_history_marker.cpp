/*
 * Builds the centred chip that marks a dialect switch, with a line on either side, and derives its
 * text from the stored marker. Everything is set up once in the constructor; there is no apply for
 * a later change of text.
 */
#include "app/screens/conversation/history/variant_history_marker.h"

#include "app/components/foundation/decorated_box.h"
#include "app/components/foundation/design_tokens.h"
#include "app/components/foundation/text_view.h"
#include "app/components/foundation/visual_element.h"
#include "app/texts/app_localizations.h"
#include "base/text.h"

#include <QHBoxLayout>
#include <QVBoxLayout>

namespace kelmora {

QString variantNoteText(const AppLocalizations& texts, const QString& markerText)
{
    // The last arrow counts: "A → B → C" gives "C". A search without a hit returns -1, and the
    // marker is then passed on untrimmed; a marker that ends in the arrow gives an empty name.
    const qsizetype arrow = markerText.lastIndexOf(QChar(0x2192));
    return texts.conversationVariantNote(arrow < 0 ? markerText : text::trim(markerText.mid(arrow + 1)));
}

namespace {

QWidget* hairline(QWidget* parent)
{
    auto* line = new ui::DecoratedBox(parent);
    ui::Decoration fill;
    fill.fill = DesignTokens::color(Palette::hairline);
    line->setLayers({fill});
    line->setFixedHeight(1);
    line->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    return line;
}

} // namespace

// label_ starts without a parent because the box that holds it is made only in the body.
VariantHistoryMarker::VariantHistoryMarker(const QString& markerText, const QString& markerId, QWidget* parent)
    : QWidget(parent)
    , label_(new ui::TextView())
{
    auto* chip = new QWidget(this);
    ui::markSharedMaterialComponent(chip, ui::MaterialComponent::choiceTag, markerId);
    auto* box = new ui::DecoratedBox(chip);
    ui::markElement(box, {.id = markerId, .role = QStringLiteral("status"), .exposeSemanticsIdentifier = false});
    ui::Decoration pill;
    pill.radii = ui::CornerRadii::all(Radius::pill);
    pill.fill = DesignTokens::color(Palette::hoverTint);
    box->setLayers({pill});
    box->setMinimumHeight(25);
    label_->setParent(box);
    ui::TextStyle style;
    style.fontSize = 11.5;
    style.weight = QFont::DemiBold;
    style.height = 1.4;
    style.color = DesignTokens::color(Palette::mutedInk);
    label_->setTextStyle(ui::inSans(this, style));
    label_->setOptions({.alignment = Qt::AlignHCenter});
    label_->setText(variantNoteText(*AppLocalizations::of(this), markerText));
    box->setContent(label_, QMargins(12, 2, 12, 2));
    // setContent has to come first, as the alignment is set on the box's layout for a label
    // already in it.
    box->layout()->setAlignment(label_, Qt::AlignCenter);
    auto* chipLayout = new QVBoxLayout(chip);
    chipLayout->setContentsMargins(0, 0, 0, 0);
    chipLayout->addWidget(box);

    // The lines share the spare width equally through stretch 1, while the chip with stretch 0
    // takes what it needs. The margins of 20 and 4 and the pill's minimum of 25 make the row at
    // least 49 high.
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(0, 20, 0, 4);
    row->setSpacing(12);
    row->addWidget(hairline(this), 1, Qt::AlignVCenter);
    row->addWidget(chip, 0, Qt::AlignVCenter);
    row->addWidget(hairline(this), 1, Qt::AlignVCenter);
}

} // namespace kelmora
