#include "app/components/popovers/confirmation_popover.h"

#include "app/components/actions/r11_cta.h"
#include "app/components/foundation/r12_tokens.h"
#include "app/components/foundation/text_view.h"
#include "app/components/foundation/visual_element.h"
#include "app/texts/app_localizations.h"

#include <QBoxLayout>

namespace kelmora {

namespace {

R11CtaProps cancelProps(const ConfirmationPopoverProps& props, const QString& label)
{
    return {.label = label,
            .press = props.cancel,
            .variant = R11CtaVariant::text,
            .semanticsIdentifier = props.cancelIdentifier,
            .key = props.cancelKey,
            .minimumSize = QSizeF(0, 34),
            .textStyle = R12Tokens::textStyle(13.5, QFont::DemiBold, 1.4, R12Palette::mutedInk),
            .padding = QMargins(14, 0, 14, 0)};
}

R11CtaProps confirmProps(const ConfirmationPopoverProps& props)
{
    return {.label = props.confirmLabel,
            .press = props.confirm,
            .variant = R11CtaVariant::primary,
            .semanticsIdentifier = props.confirmIdentifier,
            .key = props.confirmKey,
            .minimumSize = QSizeF(0, 34),
            .textStyle = R12Tokens::textStyle(13.5, QFont::Bold, 1.4, R12Palette::ink),
            .padding = QMargins(18, 0, 18, 0),
            .ring = true};
}

} // namespace

ConfirmationPopover::ConfirmationPopover(const ConfirmationPopoverProps& props, QWidget* parent)
    : DecoratedBox(parent)
    , title_(new ui::TextView)
    , body_(new ui::TextView)
    , cancel_(new R11Cta({}))
    , confirm_(new R11Cta({}))
{
    ui::Decoration card;
    card.radii = ui::CornerRadii::all(R12Radius::card);
    card.fill = R12Tokens::color(R12Palette::paper);
    card.border = ui::BorderSide{R12Tokens::color(R12Palette::hairline), 1};
    card.shadows = {ui::BoxShadow{QColor::fromRgba(0x401B1F27), QPointF(0, 12), 28, -10}};
    setLayers({card});
    setFixedWidth(cardWidth);

    auto* content = new QWidget;
    auto* column = new QVBoxLayout(content);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    column->addWidget(title_);
    column->addSpacing(6);
    column->addWidget(body_);
    column->addSpacing(8);
    auto* buttons = new QHBoxLayout;
    buttons->setSpacing(8);
    buttons->addStretch();
    buttons->addWidget(cancel_);
    buttons->addWidget(confirm_);
    column->addLayout(buttons);
    setContent(content, QMargins(padding, padding, padding, padding));
    apply(props);
}

void ConfirmationPopover::apply(const ConfirmationPopoverProps& props)
{
    title_->setTextStyle(ui::inSans(this, R12Tokens::textStyle(14, QFont::Bold, 1.4, R12Palette::ink)));
    title_->setText(props.title);
    body_->setTextStyle(ui::inSans(this, R12Tokens::textStyle(12.5, QFont::Normal, 1.5, R12Palette::mutedInk)));
    body_->setText(props.body);
    cancel_->apply(cancelProps(props, AppLocalizations::of(this)->commonCancel()));
    confirm_->apply(confirmProps(props));
}

} // namespace kelmora
