#include "app/components/variant_gate/variant_gate_panel.h"

#include "app/components/actions/action_button.h"
#include "app/components/foundation/centred_row.h"
#include "app/components/foundation/decorated_box.h"
#include "app/components/foundation/design_tokens.h"
#include "app/components/foundation/text_styles.h"
#include "app/components/foundation/text_view.h"
#include "app/components/foundation/visual_element.h"
#include "app/components/foundation/wrap_row.h"
#include "app/components/variant_gate/variant_gate_illustration.h"
#include "app/texts/app_localizations.h"
#include "app/texts/localization_scope.h"
#include "base/enum_names.h"

#include <QBoxLayout>

namespace kelmora {

namespace {

constexpr QRgb cardFill = 0xFFFBF8F4;
constexpr QRgb cardBorder = 0xFFE6E0D9;
constexpr QRgb stayInk = 0xFF434850;
constexpr double actionHeight = 54.3;
// The card's label keeps off its border.
constexpr QMargins cardPadding(16, 12, 16, 12);

const QList<ui::VisualPaintAspect> textPaintNotApplicable{ui::VisualPaintAspect::surface, ui::VisualPaintAspect::border,
                                                          ui::VisualPaintAspect::glyph};

ui::DecoratedBox* requirementCard(const MissingRequirement& requirement, QWidget* parent)
{
    auto* card = new ui::DecoratedBox(parent);
    ui::Decoration box;
    box.radii = ui::CornerRadii::all(12);
    box.fill = QColor::fromRgba(cardFill);
    box.border = ui::BorderSide{QColor::fromRgba(cardBorder), 1};
    card->setLayers({box});
    card->setMaximumWidth(VariantGatePanel::cardWidth);
    auto* label = new ui::TextView(requirement.label, ui::inSans(parent, TextStyles::requirementLabel()), card);
    card->setContent(label, cardPadding);
    ui::markPaintOwner(label, QStringLiteral("option-text"),
                       {{ui::VisualPaintAspect::foreground, DesignTokens::color(Palette::ink)}});
    ui::markPaintOwner(card, QStringLiteral("option-container"),
                       {{ui::VisualPaintAspect::surface, QColor::fromRgba(cardFill)},
                        {ui::VisualPaintAspect::border, QColor::fromRgba(cardBorder)}});
    ui::setKey(card, requirement.id);
    ui::markSharedMaterialComponent(card, ui::MaterialComponent::surfaceCard, requirement.id);
    return card;
}

ActionButtonProps stayProps(const QString& label, std::function<void()> stay, const QWidget* context)
{
    return {.label = label,
            .press = std::move(stay),
            .variant = ActionButtonVariant::secondary,
            .semanticsIdentifier = QStringLiteral("variant-gate-stay"),
            .key = QStringLiteral("variant-gate-stay"),
            .minimumSize = QSizeF(0, actionHeight),
            .textColor = QColor::fromRgba(stayInk),
            .textStyle = ui::inSans(context, TextStyles::stayLabel()),
            .secondaryHover = SecondaryActionHover::surface,
            .secondaryBackground = QColor(Qt::transparent)};
}

ActionButtonProps configureProps(const QString& label, std::function<void()> configure)
{
    return {.label = label,
            .press = std::move(configure),
            .variant = ActionButtonVariant::primary,
            .semanticsIdentifier = QStringLiteral("variant-gate-configure"),
            .key = QStringLiteral("variant-gate-configure"),
            .minimumSize = QSizeF(160, actionHeight),
            .ring = true};
}

} // namespace

VariantGatePanel::VariantGatePanel(const VariantGatePanelProps& props, QWidget* parent)
    : QWidget(parent)
    , illustration_(new VariantGateIllustration(this))
    , heading_(new ui::TextView(this))
    , body_(new ui::TextView(this))
    , cardColumn_(new QWidget(this))
    , stay_(new ActionButton({}, this))
    , configure_(new ActionButton({}, this))
{
    heading_->setTextStyle(ui::inSerif(this, TextStyles::gateTitle()));
    heading_->setOptions({.alignment = Qt::AlignHCenter});
    ui::markElement(heading_,
                    {.id = QStringLiteral("variant-gate-heading"),
                     .role = QStringLiteral("text"),
                     .semanticPublicId = QStringLiteral("variant-gate-heading"),
                     .paintNotApplicable = textPaintNotApplicable});
    ui::markPaintOwner(heading_, QStringLiteral("status-text"),
                       {{ui::VisualPaintAspect::foreground, DesignTokens::color(Palette::ink)}});

    body_->setTextStyle(ui::inSans(this, TextStyles::panelBody()));
    body_->setOptions({.alignment = Qt::AlignHCenter});
    ui::markElement(body_,
                    {.id = QStringLiteral("variant-gate-body"),
                     .role = QStringLiteral("text"),
                     .semanticPublicId = QStringLiteral("variant-gate-body"),
                     .paintNotApplicable = textPaintNotApplicable});
    ui::markPaintOwner(body_, QStringLiteral("action-text"),
                       {{ui::VisualPaintAspect::foreground, DesignTokens::color(Palette::mutedInk)}});

    auto* cards = new QVBoxLayout(cardColumn_);
    cards->setContentsMargins(0, 0, 0, 0);
    cards->setSpacing(8);

    // Side by side, or one above the other where the width runs out.
    auto* actions = new ui::WrapRow({.between = 12, .betweenRuns = 12}, Qt::AlignHCenter, this);
    actions->add(stay_);
    actions->add(configure_);

    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    column->addWidget(illustration_, 0, Qt::AlignHCenter);
    column->addSpacing(16);
    column->addWidget(heading_);
    column->addSpacing(16);
    column->addWidget(body_);
    column->addSpacing(16);
    // 420 wide, or the panel's width in a phone.
    column->addLayout(ui::centredRow(cardColumn_, cardWidth));
    column->addSpacing(24);
    column->addWidget(actions);

    apply(props);
    if (const LocalizationScope* scope = LocalizationScope::nearest(this))
        connect(scope, &LocalizationScope::localizationsChanged, this, [this] { apply(props_); });
}

void VariantGatePanel::apply(const VariantGatePanelProps& props)
{
    props_ = props;
    const std::shared_ptr<const AppLocalizations> texts = AppLocalizations::of(this);
    const QString target = memberName(props.targetDialect);
    const QList<MissingRequirement> missing = missingVariantRequirements(props.checks, props.targetDialect, *texts);
    heading_->setText(texts->gateHeading(missing.size(), target));
    body_->setText(texts->gateBody(target));
    rebuildCards(missing);
    stay_->apply(stayProps(texts->gateStayAction(memberName(props.currentDialect)), props.stay, this));
    configure_->apply(configureProps(texts->gateConfigureAction(), props.configure));
}

void VariantGatePanel::rebuildCards(const QList<MissingRequirement>& missing)
{
    qDeleteAll(cards_);
    cards_.clear();
    for (const MissingRequirement& requirement : missing) {
        ui::DecoratedBox* card = requirementCard(requirement, cardColumn_);
        cardColumn_->layout()->addWidget(card);
        cards_.append(card);
    }
    cardColumn_->setVisible(!missing.isEmpty());
}

} // namespace kelmora
