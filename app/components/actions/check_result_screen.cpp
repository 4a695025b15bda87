/*
 * Turns one props struct into a result panel and brings the panel up to date whenever new props
 * arrive. apply() stores the props, pushes them into the long-lived badge, title and body, matches
 * the buttons to the actions, and ends in rebuildLayout(), which makes the layouts afresh.
 * setIconView() swaps the badge's content and then runs apply() again with the stored props.
 * ErrorCard puts one such panel in a decorated box and passes its props down.
 */
#include "app/components/actions/check_result_screen.h"

#include "app/components/actions/action_button.h"
#include "app/components/foundation/decorated_box.h"
#include "app/components/foundation/design_tokens.h"
#include "app/components/foundation/text_styles.h"
#include "app/components/foundation/text_view.h"
#include "app/components/foundation/visual_element.h"
#include "app/components/foundation/wrap_row.h"
#include "app/components/glyphs/glyph_icon.h"

#include <QBoxLayout>

#include <cmath>

namespace kelmora {

namespace {

constexpr int badgeSide = 60;
constexpr int badgeGap = 18;
constexpr int bodyGap = 12;
constexpr int rowActionGap = 8;

ui::VisualElementSpec elementSpec(const std::optional<QString>& id, const QString& fallback, const QString& role)
{
    return {.id = id.value_or(fallback), .role = role, .semanticPublicId = id};
}

// The first existing tag is updated in place, so repeated apply() calls do not pile up tags; the
// object name follows the same id.
void replaceElement(QWidget* host, const ui::VisualElementSpec& spec)
{
    const QList<ui::ElementTag*> tags = ui::elementTagsOf(host);
    if (tags.isEmpty())
        ui::markElement(host, spec);
    else
        tags.first()->update(spec);
    host->setObjectName(spec.id);
}

// The old tag goes first, so a changed key replaces it and an unset key just removes it.
void replaceKey(QWidget* host, const std::optional<QString>& key)
{
    delete ui::keyTagOf(host);
    if (key)
        ui::setKey(host, *key);
}

} // namespace

ActionButtonProps resultActionCta(const ResultAction& action, const CheckResultProps& panel)
{
    ActionButtonProps cta;
    cta.label = action.label;
    cta.press = action.press;
    cta.variant = action.secondary ? ActionButtonVariant::secondary : ActionButtonVariant::primary;
    cta.semanticsIdentifier = action.semanticsIdentifier;
    cta.key = action.key;
    // The action's own height wins over the panel's: 40 on the action and 48 on the panel give a
    // minimum of 0 x 40. With neither set, minimumSize stays unset.
    if (const std::optional<double> height = action.height ? action.height : panel.actionHeight)
        cta.minimumSize = QSizeF(0, *height);
    cta.textStyle = action.textStyle;
    cta.padding = action.padding;
    cta.compact = panel.compactActions;
    cta.ring = action.ring;
    return cta;
}

// glyph_ is created with badge_ as its parent, so badge_ must stay declared before it: members are
// initialised in declaration order.
CheckResultScreen::CheckResultScreen(const CheckResultProps& props, QWidget* parent)
    : QWidget(parent)
    , badge_(new ui::DecoratedBox(this))
    , glyph_(new GlyphIcon({Glyph::info, 28, DesignTokens::color(Palette::errorRed), 2}, badge_))
    , title_(new ui::TextView(this))
    , body_(new ui::TextView(this))
    , actionBox_(new QWidget(this))
{
    badge_->setLayers({DesignTokens::disc(Palette::errorTint)});
    badge_->setFixedSize(badgeSide, badgeSide);
    badge_->setCenteredContent(glyph_);
    apply(props);
}

// The previous icon view is deleted here, so callers must not hold on to it. A null icon brings
// back a fresh glyph.
void CheckResultScreen::setIconView(QWidget* icon)
{
    delete iconView_;
    iconView_ = icon;
    if (icon) {
        badge_->setCenteredContent(icon);
    } else {
        glyph_ = new GlyphIcon({Glyph::info, 28, DesignTokens::color(Palette::errorRed), 2}, badge_);
        badge_->setCenteredContent(glyph_);
    }
    // The glyph made above has fixed values; the stored props give it its symbol, visibility and
    // key.
    apply(props_);
}

void CheckResultScreen::apply(const CheckResultProps& props)
{
    props_ = props;
    badge_->setVisible(props.showBadge);
    replaceKey(badge_, props.badgeKey);
    replaceElement(badge_, elementSpec(props.badgeId, QStringLiteral("r11-result-icon"), QStringLiteral("icon_badge")));
    if (!iconView_ && glyph_) {
        glyph_->setVisible(props.iconGlyph.has_value());
        if (props.iconGlyph)
            glyph_->apply({*props.iconGlyph, 28, DesignTokens::color(Palette::errorRed), 2});
        replaceKey(glyph_, props.iconKey);
    }

    ui::TextStyle titleStyle = props.titleStyle.value_or(TextStyles::resultTitle());
    // Ink replaces any colour set in titleStyle, whereas the body keeps the colour of its own
    // style.
    titleStyle.color = DesignTokens::color(Palette::ink);
    title_->setTextStyle(ui::inSans(this, titleStyle));
    title_->setOptions({.alignment = props.centred ? Qt::AlignHCenter : Qt::AlignLeft});
    title_->setText(props.title);
    replaceKey(title_, props.titleKey);
    replaceElement(title_, elementSpec(props.titleId, QStringLiteral("r11-result-title"), QStringLiteral("text")));

    const ui::TextStyle bodyStyle = props.bodyStyle.value_or(TextStyles::resultBody());
    body_->setTextStyle(ui::inSans(this, bodyStyle));
    body_->setOptions({.alignment = props.centred ? Qt::AlignHCenter : Qt::AlignLeft});
    body_->setText(props.body);
    body_->setVisible(!props.body.isEmpty());
    replaceElement(body_, elementSpec(props.bodyId, QStringLiteral("r11-result-body"), QStringLiteral("text")));

    // Buttons are matched to actions by position. Going from three actions to two deletes the last
    // button and reconfigures the other two; going from one to three reconfigures the first and
    // creates two.
    while (actions_.size() > props.actions.size())
        delete actions_.takeLast();
    for (qsizetype i = 0; i < props.actions.size(); ++i) {
        const ActionButtonProps cta = resultActionCta(props.actions[i], props);
        if (i < actions_.size())
            actions_[i]->apply(cta);
        else
            actions_.append(new ActionButton(cta, actionBox_));
    }
    rebuildLayout();
}

void CheckResultScreen::rebuildLayout()
{
    // A widget refuses a second layout while it has one, so the old one goes first. Deleting a
    // layout leaves the widgets it arranged alive.
    delete layout();
    // The actions leave the previous row before it goes, so they outlive it.
    for (ActionButton* action : actions_)
        action->setParent(actionBox_);
    // actionRow_ is a QPointer, so it turns null here and stays null in the vertical form.
    delete actionRow_;
    delete actionBox_->layout();
    const Qt::Alignment alignment = props_.centred ? Qt::AlignHCenter : Qt::AlignLeft;

    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    if (props_.showBadge) {
        column->addWidget(badge_, 0, alignment);
        column->addSpacing(badgeGap);
    }
    column->addWidget(title_);
    if (!props_.body.isEmpty()) {
        column->addSpacing(bodyGap);
        column->addWidget(body_);
    }
    column->addSpacing(int(std::round(props_.gapBeforeActions)));

    auto* actions = new QVBoxLayout(actionBox_);
    actions->setContentsMargins(0, 0, 0, 0);
    if (props_.verticalActions) {
        actions->setSpacing(int(std::round(props_.actionSpacing)));
        for (ActionButton* action : actions_) {
            actions->addWidget(action, 0, alignment);
            // Changing a widget's parent hides it, so buttons that come from a former row must be
            // shown again.
            action->show();
        }
    } else {
        // Here actionSpacing separates the wrapped lines; buttons on the same line stay
        // rowActionGap apart.
        actionRow_ = new ui::WrapRow({.between = rowActionGap, .betweenRuns = int(std::round(props_.actionSpacing))},
                                     alignment, actionBox_);
        for (ActionButton* action : actions_)
            actionRow_->add(action);
        actions->addWidget(actionRow_);
        actionRow_->show();
    }
    column->addWidget(actionBox_, 0, alignment);
}

ErrorCard::ErrorCard(const ErrorCardProps& props, QWidget* parent)
    : QWidget(parent)
    , card_(new ui::DecoratedBox(this))
    , panel_(new CheckResultScreen(props.panel))
{
    card_->setContent(panel_, QMargins(18, 18, 18, 18));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(card_);
    apply(props);
}

void ErrorCard::apply(const ErrorCardProps& props)
{
    CheckResultProps panel = props.panel;
    panel.severity = ResultSeverity::error;
    panel_->apply(panel);
    ui::Decoration tint;
    if (props.tinted) {
        tint.radii = ui::CornerRadii::all(Radius::card);
        tint.fill = DesignTokens::color(Palette::errorTint);
        tint.border = ui::BorderSide{DesignTokens::color(Palette::errorBorder), 1};
    }
    card_->setLayers(props.tinted ? QList<ui::Decoration>{tint} : QList<ui::Decoration>{});
    // Without the tint the margins drop to zero, so the panel sits flush with the card's edge.
    card_->layout()->setContentsMargins(props.tinted ? QMargins(18, 18, 18, 18) : QMargins());
    replaceKey(card_, props.cardKey);
    // Rounded down so that the width stays within the limit: 320.6 becomes 320, of which two
    // margins of 18 leave 284 for a tinted panel. An unset value lifts an earlier limit.
    setMaximumWidth(props.maximumWidth ? int(std::floor(*props.maximumWidth)) : QWIDGETSIZE_MAX);
}

} // namespace kelmora
