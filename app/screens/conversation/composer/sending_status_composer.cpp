/*
 * Builds one dock card holding the status rows above a line of painted dots and a status text. The
 * constructor creates the widget tree once, then hands the props to apply, which later updates
 * also go through. Apply changes the highlight, the rows and the visibility of the dots; the text
 * follows the localization scope instead.
 */
#include "app/screens/conversation/composer/sending_status_composer.h"

#include "app/components/foundation/design_tokens.h"
#include "app/components/foundation/text_styles.h"
#include "app/components/foundation/text_view.h"
#include "app/components/foundation/visual_element.h"
#include "app/components/surfaces/composer_dock_card.h"
#include "app/texts/app_localizations.h"
#include "app/texts/localization_scope.h"

#include <QBoxLayout>
#include <QPainter>

namespace kelmora {

namespace {

// Three round outline-grey dots that do not move.
class ProcessingDots : public QWidget {
public:
    explicit ProcessingDots(QWidget* parent)
        : QWidget(parent)
    {
        using Card = SendingStatusComposer;
        // The width is 3 * 7 + 2 * 7 + 6 = 41 and the height 7; the last 6 stay empty, on top of
        // the row's own spacing before the text.
        setFixedSize(3 * Card::dotSide + 2 * Card::dotGap + Card::dotsTrailing, Card::dotSide);
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        using Card = SendingStatusComposer;
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(Qt::NoPen);
        painter.setBrush(DesignTokens::color(Palette::outlineGrey));
        // The dots start at 0, 14 and 28, so the last one ends at 35.
        for (int dot = 0; dot < 3; ++dot)
            painter.drawEllipse(QRectF(dot * (Card::dotSide + Card::dotGap), 0, Card::dotSide, Card::dotSide));
    }
};

ComposerDockCardProps cardProps(bool highlighted)
{
    // Shared by the constructor and apply, so an update can differ from the first build only in
    // the highlight.
    return {.elementId = QStringLiteral("chat-sending-status"),
            .elementRole = QStringLiteral("text"),
            .highlighted = highlighted,
            .sideInset = SendingStatusComposer::sideInset};
}

} // namespace

SendingStatusComposer::SendingStatusComposer(const SendingStatusComposerProps& props, QWidget* parent)
    : QWidget(parent)
    , card_(new ComposerDockCard(cardProps(props.highlighted), this))
{
    ui::setKey(card_, QStringLiteral("chat-composer-divider"));
    auto* content = new QWidget(card_);
    rows_ = new DockStatusRows(props.rows, content);
    dots_ = new ProcessingDots(content);
    status_ = new ui::TextView(content);
    ui::setKey(status_, QStringLiteral("chat-sending-status"));
    status_->setTextStyle(ui::inSans(this, TextStyles::sendingStatus()));
    status_->setText(AppLocalizations::of(this)->conversationMessageSentStatus());

    auto* statusRow = new QHBoxLayout;
    statusRow->setContentsMargins(0, 0, 0, 0);
    statusRow->setSpacing(dotsGap);
    statusRow->addWidget(dots_, 0, Qt::AlignVCenter);
    statusRow->addWidget(status_, 1, Qt::AlignVCenter);
    auto* column = new QVBoxLayout(content);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(DockStatusRows::rowGap);
    column->addWidget(rows_);
    column->addLayout(statusRow);
    // Takes up spare height, which keeps the rows and the status line at the top of the card.
    column->addStretch(1);
    card_->setChild(content);
    auto* fill = new QVBoxLayout(this);
    fill->setContentsMargins(0, 0, 0, 0);
    fill->addWidget(card_);
    apply(props);
    // Apply never sets the text, so a language change reaches it only through this connection.
    // Having this as context ends the connection when the widget is destroyed.
    if (const LocalizationScope* scope = LocalizationScope::nearest(this))
        connect(scope, &LocalizationScope::localizationsChanged, this,
                [this] { status_->setText(AppLocalizations::of(this)->conversationMessageSentStatus()); });
}

void SendingStatusComposer::apply(const SendingStatusComposerProps& props)
{
    card_->apply(cardProps(props.highlighted));
    rows_->apply(props.rows);
    // Hidden dots give up their width and the spacing after them, so the text moves to the left
    // edge.
    dots_->setVisible(props.showDots);
}

} // namespace kelmora
