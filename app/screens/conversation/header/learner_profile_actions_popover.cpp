/*
 * Builds the popover card that shows the learner's name and level and offers to edit either one or
 * cancel. The constructor makes the card, its two lines and its three buttons once, then hands
 * over to apply(), which fills in the values and gives the buttons their labels and actions. Later
 * changes go through apply() too, so the widgets stay the same while their content changes. An
 * edit button reports its choice through the startEdit callback; nothing here alters the profile.
 */
#include "app/screens/conversation/header/learner_profile_actions_popover.h"

#include "app/components/actions/action_button.h"
#include "app/components/foundation/design_tokens.h"
#include "app/components/foundation/text_view.h"
#include "app/components/foundation/visual_element.h"
#include "app/components/profile/profile_level_texts.h"
#include "app/texts/app_localizations.h"

#include <QBoxLayout>

namespace kelmora {

namespace {

// Shared by the edit buttons and cancel, so that the three have the same minimum height.
constexpr int editButtonHeight = 36;

ui::TextStyle lineStyle(QFont::Weight weight, QRgb color)
{
    ui::TextStyle style;
    style.fontSize = 13;
    style.weight = weight;
    style.height = 1.4;
    style.color = DesignTokens::color(color);
    return style;
}

// "learner-field-<field>": the label taking the free width, 12, the value right-aligned on one
// line.
ui::TextView* addProfileLine(QBoxLayout* column, const QString& field, const QString& label, QWidget* owner)
{
    // The line has no parent until it joins the column at the end; owner serves only to resolve
    // the font. The value starts empty and is returned so that apply() can fill it later.
    auto* line = new QWidget;
    ui::markElement(line, {.id = QStringLiteral("learner-field-") + field, .role = QStringLiteral("text")});
    auto* row = new QHBoxLayout(line);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(12);
    auto* labelView = new ui::TextView(label, ui::inSans(owner, lineStyle(QFont::Normal, Palette::mutedInk)));
    auto* value = new ui::TextView(QString(), ui::inSans(owner, lineStyle(QFont::Bold, Palette::ink)));
    value->setOptions(
        {.alignment = Qt::AlignRight, .softWrap = false, .overflow = ui::TextOverflow::ellipsis, .maxLines = 1});
    // Preferred lets the row make the value narrower than its size hint, which a long name needs
    // for the ellipsis to appear. With stretch 1 against 0 below, spare width goes to the label
    // and the value keeps to the right edge.
    value->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Preferred);
    ui::markElement(value, {.id = QStringLiteral("learner-field-%1-value").arg(field), .role = QStringLiteral("text")});
    row->addWidget(labelView, 1);
    row->addWidget(value, 0);
    column->addWidget(line);
    return value;
}

ActionButtonProps editProps(const QString& label, const QString& kind, const LearnerProfileActionsProps& props,
                      ProfileEdit edit)
{
    ui::TextStyle text;
    text.fontSize = 13;
    text.weight = QFont::Bold;
    const QString key = QStringLiteral("learner-profile-edit-") + kind;
    ActionButtonProps cta{.label = label,
                    .variant = ActionButtonVariant::primary,
                    .semanticsIdentifier = key,
                    .key = key,
                    .minimumSize = QSizeF(0, editButtonHeight),
                    .textStyle = text,
                    .padding = QMargins(14, 0, 14, 0),
                    .expand = true,
                    .ring = true};
    // Without this the button has no press action, which is the case while busy or when no
    // startEdit was given. The lambda holds its own copy of the callback, as props is only a
    // reference and may be gone by the time of the click.
    if (!props.busy && props.startEdit)
        cta.press = [start = props.startEdit, edit] { start(edit); };
    return cta;
}

} // namespace

// The buttons start with empty props and no parent. Adding them to the column makes the content
// widget their parent, and apply() gives them their real props.
LearnerProfileActionsPopover::LearnerProfileActionsPopover(const LearnerProfileActionsProps& props, QWidget* parent)
    : DecoratedBox(parent)
    , editName_(new ActionButton({}))
    , editLevel_(new ActionButton({}))
    , cancel_(new ActionButton({}))
{
    ui::Decoration card;
    card.radii = ui::CornerRadii::all(14);
    card.fill = DesignTokens::color(Palette::paper);
    card.border = ui::BorderSide{DesignTokens::color(Palette::hairline), 1};
    // fromRgba() keeps the leading byte as alpha: 0x33 is 51 of 255, a shadow at 20% opacity. A
    // QColor built straight from the number would be opaque.
    card.shadows = {ui::BoxShadow{QColor::fromRgba(0x331B1F27), QPointF(0, 10), 24, -8}};
    setLayers({card});
    setFixedWidth(cardWidth);
    ui::setKey(this, QStringLiteral("learner-profile-popover"));
    ui::markElement(this,
                    {.id = QStringLiteral("learner-profile-popover"),
                     .role = QStringLiteral("modal"),
                     .explicitSemanticChildren = true});
    const AppLocalizations& texts = *AppLocalizations::of(parent ? parent : this);
    ui::setSemantics(this, {.label = texts.conversationProfilePopoverAccessibility(), .container = true});

    auto* content = new QWidget;
    auto* column = new QVBoxLayout(content);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    nameValue_ = addProfileLine(column, QStringLiteral("name"), texts.conversationProfileNameLabel(), this);
    column->addSpacing(6);
    levelValue_ = addProfileLine(column, QStringLiteral("level"), texts.conversationProfileLevelLabel(), this);
    column->addSpacing(24);
    column->addWidget(editName_);
    column->addSpacing(6);
    column->addWidget(editLevel_);
    column->addSpacing(6);
    column->addWidget(cancel_);
    // These names repeat the keys editProps() builds from its kind argument, "name" or "level", so
    // a change to either has to be made in both places.
    ui::markSharedMaterialComponent(editName_, ui::MaterialComponent::actionButton,
                                    QStringLiteral("learner-profile-edit-name"));
    ui::markSharedMaterialComponent(editLevel_, ui::MaterialComponent::actionButton,
                                    QStringLiteral("learner-profile-edit-level"));
    ui::markElement(cancel_, {.id = QStringLiteral("profile-menu-cancel"), .role = QStringLiteral("button")});
    setContent(content, QMargins(padding, padding, padding, padding));
    // Comes last because apply() writes to the value views, which exist only once the lines have
    // been added.
    apply(props);
}

void LearnerProfileActionsPopover::apply(const LearnerProfileActionsProps& props)
{
    const AppLocalizations& texts = *AppLocalizations::of(this);
    nameValue_->setText(props.profile.name);
    levelValue_->setText(profileLevelEnglishLabel(props.profile.englishLevel));
    editName_->apply(
        editProps(texts.conversationProfileEditNameAction(), QStringLiteral("name"), props, ProfileEdit::name));
    editLevel_->apply(
        editProps(texts.conversationProfileEditLevelAction(), QStringLiteral("level"), props, ProfileEdit::level));
    // While busy the edit buttons are disabled as well as left without an action. When only
    // startEdit is absent they stay enabled, but pressing them starts no edit.
    editName_->setEnabled(!props.busy);
    editLevel_->setEnabled(!props.busy);
    // Cancel does not depend on busy, so its action stays in place while a turn is running.
    cancel_->apply({.label = texts.commonCancel(),
                    .press = props.cancel,
                    .variant = ActionButtonVariant::secondary,
                    .semanticsIdentifier = QStringLiteral("profile-menu-cancel"),
                    .key = QStringLiteral("profile-menu-cancel"),
                    .minimumSize = QSizeF(0, editButtonHeight),
                    .expand = true});
}

} // namespace kelmora
