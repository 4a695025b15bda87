#pragma once

#include "app/components/actions/check_result_screen.h"
#include "app/conversation/diagnostics/tutor_reply_failure_diagnostic_store.h"

#include <QWidget>

#include <optional>

namespace kelmora {

class AppLocalizations;
class ErrorCard;

struct TutorReplyErrorCardProps {
    QString message{};
    QList<ResultAction> actions{};
    // When given, the card is the element "<alertId>" with role "alert".
    std::optional<QString> alertId{};
    std::optional<QString> cardKey{};
    std::optional<QString> textKey{};
    std::optional<QString> textId{};
};

// The text of a failed reply by its failure class; no class reads as the default failure.
QString tutorReplyErrorCopy(const AppLocalizations& texts, std::optional<TutorReplyFailureClass> failureClass);

// The failed translation card of a text by its translation key: "Try again" "<key>-retry"
// (disabled while blocked), alert "<key>-error".
TutorReplyErrorCardProps translationError(const AppLocalizations& texts, const QString& translationKey,
                                          std::function<void()> onRetry, bool blocked);

// The tinted error card of the history: the message and its actions side by side.
class TutorReplyErrorCard : public QWidget {
    Q_OBJECT

public:
    explicit TutorReplyErrorCard(const TutorReplyErrorCardProps& props, QWidget* parent = nullptr);
    void apply(const TutorReplyErrorCardProps& props);
    ErrorCard* card() const noexcept { return card_; }

private:
    ErrorCard* card_;
};

// Shows the card held in `card` with the props (made under `parent` when there is none yet), or
// removes it without props.
void showErrorCard(TutorReplyErrorCard*& card, const std::optional<TutorReplyErrorCardProps>& props, QWidget* parent);

} // namespace kelmora
