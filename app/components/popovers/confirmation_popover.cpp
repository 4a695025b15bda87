/*
 * Builds a card with a title, a body and two buttons in a column, then fills them through apply().
 * The constructor makes the widgets and the frame once; later apply() calls only replace texts,
 * styles and button props. Two helpers turn the card's props into those of each button, callbacks
 * included, so a press runs the owner's callback without passing through the card.
 */
#include "app/components/popovers/confirmation_popover.h"

#include "app/components/actions/action_button.h"
#include "app/components/foundation/design_tokens.h"
#include "app/components/foundation/text_styles.h"
#include "app/components/foundation/text_view.h"
#include "app/components/foundation/visual_element.h"
#include "app/texts/app_localizations.h"

#include <QBoxLayout>

namespace kelmora {

namespace {

// Takes the label separately because it comes from the localizations, while the confirm label is
// part of the props. Both helpers ask for the same minimum height of 34.
ActionButtonProps cancelProps(const ConfirmationPopoverProps& props, const QString& label)
{
    return {.label = label,
            .press = props.cancel,
            .variant = ActionButtonVariant::text,
            .semanticsIdentifier = props.cancelIdentifier,
            .key = props.cancelKey,
            .minimumSize = QSizeF(0, 34),
            .textStyle = TextStyles::popoverCancelLabel(),
            .padding = QMargins(14, 0, 14, 0)};
}

ActionButtonProps confirmProps(const ConfirmationPopoverProps& props)
{
    return {.label = props.confirmLabel,
            .press = props.confirm,
            .variant = ActionButtonVariant::primary,
            .semanticsIdentifier = props.confirmIdentifier,
            .key = props.confirmKey,
            .minimumSize = QSizeF(0, 34),
            .textStyle = TextStyles::smallActionLabel(),
            .padding = QMargins(18, 0, 18, 0),
            .ring = true};
}

} // namespace

ConfirmationPopover::ConfirmationPopover(const ConfirmationPopoverProps& props, QWidget* parent)
    : DecoratedBox(parent)
    , title_(new ui::TextView)
    , body_(new ui::TextView)
    , cancel_(new ActionButton({}))
    , confirm_(new ActionButton({}))
{
    ui::Decoration card;
    card.radii = ui::CornerRadii::all(Radius::card);
    card.fill = DesignTokens::color(Palette::paper);
    card.border = ui::BorderSide{DesignTokens::color(Palette::hairline), 1};
    // fromRgba reads the leading 0x40 as alpha, 64 of 255, so the shadow is about a quarter
    // opaque.
    card.shadows = {ui::BoxShadow{QColor::fromRgba(0x401B1F27), QPointF(0, 12), 28, -10}};
    setLayers({card});
    setFixedWidth(cardWidth);

    auto* content = new QWidget;
    auto* column = new QVBoxLayout(content);
    // The layout's default margins are cleared because the padding is given to setContent() below;
    // otherwise both would add up.
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    // The widgets were created without a parent; they get one through this layout, which is
    // already installed on content.
    column->addWidget(title_);
    column->addSpacing(6);
    column->addWidget(body_);
    column->addSpacing(8);
    auto* buttons = new QHBoxLayout;
    buttons->setSpacing(8);
    // The stretch takes the spare width and so pushes both buttons to the right edge.
    buttons->addStretch();
    buttons->addWidget(cancel_);
    buttons->addWidget(confirm_);
    column->addLayout(buttons);
    setContent(content, QMargins(padding, padding, padding, padding));
    apply(props);
}

void ConfirmationPopover::apply(const ConfirmationPopoverProps& props)
{
    title_->setTextStyle(ui::inSans(this, TextStyles::popoverTitle()));
    title_->setText(props.title);
    body_->setTextStyle(ui::inSans(this, TextStyles::popoverBody()));
    body_->setText(props.body);
    // The constructor calls apply() too, so this lookup already runs during construction, when the
    // parent passed there is all it has to go by.
    cancel_->apply(cancelProps(props, AppLocalizations::of(this)->commonCancel()));
    confirm_->apply(confirmProps(props));
}

} // namespace kelmora
