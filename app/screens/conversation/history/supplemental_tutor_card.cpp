/*
 * Frames a given body widget as a foldable card with a title row, a glyph and colours chosen by
 * variant. The constructor builds the widget tree once, and apply restyles it, renews its ids,
 * keys and paint tags, and ends in refreshToggle. A click on the title row goes through flip,
 * which changes the open state and calls refreshToggle alone. The open state is not part of the
 * props, so a later apply leaves a folded card folded.
 */
#include "app/screens/conversation/history/supplemental_tutor_card.h"

#include "app/components/bubbles/bubble_identity.h"
#include "app/components/foldable/fold_toggle_row.h"
#include "app/components/foundation/decorated_box.h"
#include "app/components/foundation/design_tokens.h"
#include "app/components/foundation/text_view.h"
#include "app/components/foundation/visual_element.h"
#include "app/components/glyphs/glyph_icon.h"
#include "app/components/surfaces/card_frame.h"

#include <QHBoxLayout>
#include <QVBoxLayout>

namespace kelmora {

namespace {

constexpr int badgeSide = 30;

// Finds the title by type among the direct children, so the title row must keep exactly one text
// view at that level; with a second one, the first found would be styled.
ui::TextView* titleView(QWidget* group)
{
    return group->findChild<ui::TextView*>(QString(), Qt::FindDirectChildrenOnly);
}

// The old key tag goes first, so the widget does not carry two when apply runs again. Deleting a
// null pointer does nothing, which covers a widget without a key.
void rekey(QWidget* widget, const QString& key)
{
    delete ui::keyTagOf(widget);
    ui::setKey(widget, key);
}

} // namespace

InstructionCardPalette instructionCardPalette(InstructionCardVariant variant)
{
    switch (variant) {
    case InstructionCardVariant::correction:
    case InstructionCardVariant::naturalCorrection:
        return {DesignTokens::color(Palette::warmAccent), DesignTokens::color(Palette::errorBorder),
                DesignTokens::color(Palette::errorTint)};
    case InstructionCardVariant::notice:
        return {QColor::fromRgba(0xFF463A7C), QColor::fromRgba(0xFFCFC4EE), QColor::fromRgba(0xFFEEE9FB)};
    }
    // Reached only by a value outside the enumeration; the three colours are then default, invalid
    // QColors.
    return {};
}

// Members are initialised in the order the header declares them, so the badge is made before the
// title widget and starts without a parent. Moving these fields in the header can break the
// entries that use an earlier one, such as glyph_ with badge_ or toggle_ with title_.
SupplementalTutorCard::SupplementalTutorCard(const SupplementalTutorCardProps& props, QWidget* body, QWidget* parent)
    : QWidget(parent)
    , frame_(new CardFrame({}, this))
    , badge_(new ui::DecoratedBox())
    , glyph_(new GlyphIcon({}, badge_))
    , title_(new QWidget())
    , toggle_(new FoldToggleRow(title_, {}, frame_))
    , detail_(new QWidget(frame_))
{
    badge_->setParent(title_);
    auto* titleText = new ui::TextView(title_);
    auto* titleRow = new QHBoxLayout(title_);
    titleRow->setContentsMargins(0, 0, 0, 0);
    titleRow->addWidget(badge_, 0, Qt::AlignVCenter);
    titleRow->addWidget(titleText, 1, Qt::AlignVCenter);
    ui::setKey(glyph_, QStringLiteral("supplemental-card-title-glyph"));

    auto* detailColumn = new QVBoxLayout(detail_);
    // The layout makes detail_ the parent of the body, so the body is hidden with it and deleted
    // along with the card.
    detailColumn->addWidget(body);
    frame_->column()->addWidget(toggle_);
    frame_->column()->addWidget(detail_);
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->addWidget(frame_);
    apply(props);
}

void SupplementalTutorCard::apply(const SupplementalTutorCardProps& props)
{
    // Kept because flip calls refreshToggle without props, and the variant is needed there for
    // colour and padding.
    props_ = props;
    const InstructionCardPalette palette = instructionCardPalette(props.variant);
    // Only correction gets the round badge. naturalCorrection shares its palette but shows the
    // bare glyph, like the notice.
    const bool badged = props.variant == InstructionCardVariant::correction;
    const QString card = props.cardId + QStringLiteral("-card");

    // Tags from an earlier apply are deleted before new ones are set; otherwise they would pile up
    // and still name the colours of the former variant.
    qDeleteAll(ui::paintOwnerTagsOf(this));
    ui::markPaintOwner(
        this, QStringLiteral("correction-container"),
        {{ui::VisualPaintAspect::surface, palette.fill}, {ui::VisualPaintAspect::border, palette.border}});
    replaceElement(
        this,
        {.id = card, .role = QStringLiteral("card"), .semanticPublicId = card, .exposeSemanticsIdentifier = false});
    rekey(this, card);
    frame_->apply({.fill = palette.fill,
                   .border = palette.border,
                   .radius = Radius::card,
                   .semantics = {.identifier = card, .label = props.title, .container = true}});

    // The casts here and for the glyph hold because the constructor creates exactly these types;
    // the header keeps both as plain QWidget pointers.
    auto* badge = static_cast<ui::DecoratedBox*>(badge_);
    ui::Decoration circle;
    if (badged) {
        circle.radii = ui::CornerRadii::all(Radius::pill);
        circle.gradient = ui::RadialGradientSpec{QPointF(-0.3, -0.4),
                                                 1.0,
                                                 {{0, QColor::fromRgba(0xFFE3693D)},
                                                  {0.6, QColor::fromRgba(0xFFB8401A)},
                                                  {1.0, QColor::fromRgba(0xFF8F2F10)}}};
        badge->setFixedSize(badgeSide, badgeSide);
    } else {
        badge->setFixedSize(14, 14);
    }
    // The empty list removes a disc left from an earlier apply with the correction variant.
    badge->setLayers(badged ? QList<ui::Decoration>{circle} : QList<ui::Decoration>{});
    static_cast<GlyphIcon*>(glyph_)->apply(
        {props.glyph, 14, badged ? DesignTokens::color(Palette::paper) : palette.title, 2});
    // Centres the 14 wide glyph by hand, as the badge has no layout: (30 - 14) / 2 = 8 inside the
    // disc, and 0 when the badge is only 14. It must follow setFixedSize, which sets the size read
    // here.
    glyph_->move((badge->width() - 14) / 2, (badge->height() - 14) / 2);
    title_->layout()->setSpacing(badged ? 10 : 6);

    ui::TextView* text = titleView(title_);
    ui::TextStyle style;
    style.fontSize = 12.5;
    style.weight = QFont::Bold;
    style.color = palette.title;
    text->setTextStyle(ui::inEnglish(style));
    text->setText(props.title);
    qDeleteAll(ui::paintOwnerTagsOf(title_));
    ui::markPaintOwner(title_, QStringLiteral("label"), {{ui::VisualPaintAspect::foreground, palette.title}});
    qDeleteAll(ui::paintOwnerTagsOf(toggle_->indicator()));
    ui::markPaintOwner(toggle_->indicator(), QStringLiteral("indicator"),
                       {{ui::VisualPaintAspect::glyph, palette.title}});

    const QString toggle = props.cardId + QStringLiteral("-toggle");
    replaceElement(toggle_, {.id = toggle, .role = QStringLiteral("button"), .semanticPublicId = toggle});
    // The element id always comes from cardId, while the key can be replaced by the caller. For a
    // cardId of "note" the id is "note-toggle" and the default key "note-toggle-element".
    rekey(toggle_, props.toggleKey.value_or(toggle + QStringLiteral("-element")));
    const QString detail = props.cardId + QStringLiteral("-detail");
    replaceElement(detail_, {.id = detail, .role = QStringLiteral("card"), .semanticPublicId = detail});
    rekey(detail_, props.detailKey.value_or(detail + QStringLiteral("-element")));
    // Set only once, unlike the tags above, because the ink colour does not depend on the variant.
    if (ui::paintOwnerTagsOf(detail_).isEmpty())
        ui::markPaintOwner(detail_, QStringLiteral("detail-text"),
                           {{ui::VisualPaintAspect::foreground, DesignTokens::color(Palette::ink)}});
    detail_->layout()->setContentsMargins(props.variant == InstructionCardVariant::notice ? QMargins(16, 8, 16, 13)
                                                                                          : QMargins(16, 2, 16, 12));
    refreshToggle();
}

void SupplementalTutorCard::refreshToggle()
{
    // An open notice has no padding under its title, since the detail brings its own top margin of
    // 8. Folded, that margin is hidden with the detail, and 13 below the title closes the card.
    // The other variants keep 10 in both states.
    QMargins padding(16, 10, 16, 10);
    if (props_.variant == InstructionCardVariant::notice)
        padding = QMargins(16, 11, 16, open_ ? 0 : 13);
    // Capturing this is sound because the toggle sits inside the frame, a child of this card, and
    // is destroyed with it.
    toggle_->apply({.indicatorColor = instructionCardPalette(props_.variant).title,
                    .padding = padding,
                    .open = open_,
                    .onToggle = [this] { flip(); }});
    detail_->setVisible(open_);
    updateGeometry();
}

// Refreshes only the toggle and the detail's visibility; colours, keys and tags do not depend on
// the open state.
void SupplementalTutorCard::flip()
{
    open_ = !open_;
    refreshToggle();
}

} // namespace kelmora
