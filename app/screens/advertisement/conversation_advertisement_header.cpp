/*
 * Lays out the bar above an advertisement, with its label at the start and a close button that
 * exists only while closing is ready. apply() stores the props and adds or removes the button,
 * then hands over to refreshTexts(), which fills in the words and the button's callback. A
 * language change enters at refreshTexts() directly and works from the stored props.
 */
#include "app/screens/advertisement/conversation_advertisement_header.h"

#include "app/components/actions/action_button.h"
#include "app/components/foundation/design_tokens.h"
#include "app/components/foundation/text_view.h"
#include "app/components/foundation/visual_element.h"
#include "app/texts/app_localizations.h"
#include "app/texts/localization_scope.h"

#include <QBoxLayout>
#include <QPainter>

namespace kelmora {

namespace {

// Builds the complete props anew for every refresh, since label and callback may both have
// changed; the context widget is what the font style is resolved for.
ActionButtonProps closeCtaProps(const QString& label, std::function<void()> close, const QWidget* context)
{
    ui::TextStyle style;
    style.fontSize = 14;
    style.weight = QFont::DemiBold;
    style.height = 1.4;
    // The minimum height of 44 fits inside the bar's 48; the width has no minimum and follows the
    // label.
    return {.label = label,
            .press = std::move(close),
            .variant = ActionButtonVariant::text,
            .semanticsIdentifier = QStringLiteral("conversation-ad-close"),
            .key = QStringLiteral("conversation-ad-close"),
            .minimumSize = QSizeF(0, 44),
            .textColor = DesignTokens::color(Palette::ink),
            .textStyle = ui::inSans(context, style),
            .textHover = TextActionHover::link};
}

} // namespace

ConversationAdvertisementHeader::ConversationAdvertisementHeader(const ConversationAdvertisementHeaderProps& props,
                                                                 QWidget* parent)
    : QWidget(parent)
    , label_(new ui::TextView(this))
{
    setFixedHeight(barHeight);
    ui::TextStyle style;
    style.fontSize = 11;
    style.weight = QFont::Bold;
    style.letterSpacing = 1.1;
    style.height = 1.4;
    style.color = DesignTokens::color(Palette::softInk);
    label_->setTextStyle(ui::inSans(this, style));
    label_->setOptions({.softWrap = false, .maxLines = 1});
    ui::markElement(label_, {.id = QStringLiteral("conversation-ad-label"), .role = QStringLiteral("text")});
    ui::setKey(label_, QStringLiteral("conversation-ad-label"));
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(sideInset, 0, sideInset, 0);
    row->addWidget(label_, 0, Qt::AlignVCenter);
    row->addStretch(1);
    // Has to follow the creation of the row, because apply() may add the button to layout().
    apply(props);
    if (const LocalizationScope* scope = LocalizationScope::nearest(this))
        connect(scope, &LocalizationScope::localizationsChanged, this, [this] { refreshTexts(); });
}

void ConversationAdvertisementHeader::apply(const ConversationAdvertisementHeaderProps& props)
{
    // Stored before the refresh below, which reads the callback from props_ and not from the
    // argument.
    props_ = props;
    if (!props.closeReady) {
        // Deleting the widget also takes it out of the row. The pointer must be reset, as
        // refreshTexts() and closeAction() rely on null meaning "no button".
        delete close_;
        close_ = nullptr;
    } else if (!close_) {
        // Starts with empty props because refreshTexts() fills them in a moment later. When
        // closing was already ready the existing button is kept, and with it any focus it holds.
        close_ = new ActionButton({}, this);
        // The cast holds because the constructor installs a QHBoxLayout; the stretch added there
        // pushes the button to the end.
        static_cast<QBoxLayout*>(layout())->addWidget(close_, 0, Qt::AlignVCenter);
    }
    refreshTexts();
}

void ConversationAdvertisementHeader::refreshTexts()
{
    const std::shared_ptr<const AppLocalizations> texts = AppLocalizations::of(this);
    label_->setText(texts->advertisementLabel());
    if (close_)
        close_->apply(closeCtaProps(texts->advertisementCloseAction(), props_.close, this));
}

void ConversationAdvertisementHeader::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.fillRect(rect(), DesignTokens::color(Palette::porcelain));
}

} // namespace kelmora
