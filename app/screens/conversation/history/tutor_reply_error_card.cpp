/*
 * Turns a failed tutor reply or translation into a card with a message and actions.
 * tutorReplyErrorCopy picks the message for a failed reply, while translationError fills the whole
 * set of props for a failed translation. The card's constructor and its apply both pass those
 * props through errorCardProps to the ErrorCard inside, so a new card and an updated one get the
 * same look. showErrorCard keeps a caller's pointer in step with optional props by making,
 * updating or deleting the card.
 */
#include "app/screens/conversation/history/tutor_reply_error_card.h"

#include "app/components/bubbles/bubble_identity.h"
#include "app/components/foundation/design_tokens.h"
#include "app/components/foundation/visual_element.h"
#include "app/texts/app_localizations.h"

#include <QVBoxLayout>

namespace kelmora {

QString tutorReplyErrorCopy(const AppLocalizations& texts, std::optional<TutorReplyFailureClass> failureClass)
{
    if (!failureClass)
        return texts.conversationTutorReplyDefaultError();
    // There is no default label, so a compiler that checks enum switches can report a class added
    // later. The last three classes leave the switch and share the default text with a failure
    // that has no class.
    switch (*failureClass) {
    case TutorReplyFailureClass::transport:
    case TutorReplyFailureClass::timeout:
        return texts.conversationTutorReplyTransportError();
    case TutorReplyFailureClass::productValidation:
        return texts.conversationTutorReplyValidationError();
    case TutorReplyFailureClass::dataPersistence:
        return texts.conversationTutorReplyPersistenceError();
    case TutorReplyFailureClass::http:
    case TutorReplyFailureClass::decoding:
    case TutorReplyFailureClass::missingRequiredFields:
        break;
    }
    return texts.conversationTutorReplyDefaultError();
}

TutorReplyErrorCardProps translationError(const AppLocalizations& texts, const QString& translationKey,
                                          std::function<void()> onRetry, bool blocked)
{
    // Both ids grow from the translation key: "translation-7" gives "translation-7-retry" for the
    // action and "translation-7-error" for the alert.
    const QString retry = translationKey + QStringLiteral("-retry");
    return {.message = texts.conversationTranslationError(),
            .actions = {{.label = texts.commonRetry(),
                         .press = blocked ? std::function<void()>() : std::move(onRetry),
                         .key = retry,
                         .semanticsIdentifier = retry}},
            .alertId = translationKey + QStringLiteral("-error")};
}

namespace {

ErrorCardProps errorCardProps(const TutorReplyErrorCardProps& props)
{
    ui::TextStyle title;
    title.fontSize = 14;
    title.weight = QFont::DemiBold;
    title.height = 1.5;
    title.color = DesignTokens::color(Palette::ink);
    ui::TextStyle actionLabel;
    actionLabel.fontSize = 13.5;
    actionLabel.weight = QFont::Bold;
    actionLabel.height = 1.4;
    // A copy, because props is const. A text style the caller has set is kept, but ring is
    // switched off for each action whatever it held.
    QList<ResultAction> actions = props.actions;
    for (ResultAction& action : actions) {
        if (!action.textStyle)
            action.textStyle = actionLabel;
        action.ring = false;
    }
    return {.panel = {.title = props.message,
                      .actions = std::move(actions),
                      .titleKey = props.textKey,
                      .titleId = props.textId,
                      .centred = false,
                      .showBadge = false,
                      .titleStyle = title,
                      .gapBeforeActions = 10,
                      .actionSpacing = 8,
                      .compactActions = true,
                      .actionHeight = 36},
            .cardKey = props.cardKey,
            .tinted = true};
}

} // namespace

TutorReplyErrorCard::TutorReplyErrorCard(const TutorReplyErrorCardProps& props, QWidget* parent)
    : QWidget(parent)
    , card_(new ErrorCard(errorCardProps(props), this))
{
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(card_);
    apply(props);
}

void TutorReplyErrorCard::apply(const TutorReplyErrorCardProps& props)
{
    card_->apply(errorCardProps(props));
    // Without an alertId the element set by an earlier call stays as it is.
    if (props.alertId)
        replaceElement(this,
                       {.id = *props.alertId, .role = QStringLiteral("alert"), .semanticPublicId = *props.alertId});
}

// The pointer must be null or point to a living card. It is reset after the delete, so the next
// call with props builds a new card; deleting null does nothing, so repeated calls without props
// change nothing.
void showErrorCard(TutorReplyErrorCard*& card, const std::optional<TutorReplyErrorCardProps>& props, QWidget* parent)
{
    if (props && card) {
        card->apply(*props);
    } else if (props) {
        card = new TutorReplyErrorCard(*props, parent);
    } else {
        delete card;
        card = nullptr;
    }
}

} // namespace kelmora
