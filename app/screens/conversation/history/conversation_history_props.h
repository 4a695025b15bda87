#pragma once

#include "app/conversation/diagnostics/tutor_reply_failure_diagnostic_store.h"
#include "app/core/model/conversation_turn.h"
#include "app/core/model/turn_list.h"
#include "app/screens/conversation/composer/composer_mode.h"

#include <QHash>
#include <QSet>
#include <QString>
#include <QStringList>

#include <functional>
#include <optional>

namespace kelmora {

// What the history needs of the session's state.
enum class HistoryTurnStatus { idle, sending, waiting, saving, failed };

struct HistorySessionState {
    HistoryTurnStatus status = HistoryTurnStatus::idle;
    // The learner text being sent, waited for, saved or that failed.
    QString text{};
    // The class of the failure of a failed reply; none reads as the default failure.
    std::optional<TutorReplyFailureClass> failureClass{};
    bool canRetry = true;
};

// Keys of the fixed tutor texts' translations.
namespace StaticTranslationKey {
inline const QString greeting = QStringLiteral("greeting-translation");
inline const QString notice = QStringLiteral("notice-translation");
inline const QString trainingOpening = QStringLiteral("training-opening-translation");
// "profile-question-<field>-translation".
QString profileQuestion(ProfileEdit edit);
} // namespace StaticTranslationKey

// The question of a profile edit (empty for none), from the shared English texts.
QString profileEditQuestion(ProfileEdit edit);

// Everything the history shows, given by the screen at every rebuild.
struct ConversationHistoryProps {
    QString greeting{};
    bool mainConversation = true;
    std::optional<QString> openingMessage{};
    TurnList turns{};
    HistorySessionState sessionState{};
    ProfileEdit profileEdit = ProfileEdit::none;
    std::optional<EnglishLevel> selectedLevel{};
    QSet<QString> failedTranslations{};
    bool allTranslationsFailed = false;
    QSet<QString> pendingTranslations{};
    bool allTranslationsPending = false;
    // Static key -> translation into the current learner language.
    QHash<QString, QString> staticTranslations{};
    QSet<QString> pendingStaticTranslations{};
    QSet<QString> failedStaticTranslations{};
};

// What the learner does in the history, for the screen's controller to connect.
struct ConversationHistoryActions {
    std::function<void()> onRetry{};
    std::function<void()> onEditMessage{};
    std::function<void(const TutorReply& reply)> onReplayReply{};
    std::function<void(const QString& text)> onReplayText{};
    std::function<void(const QStringList& texts)> onReplayTexts{};
    std::function<void(const QString& form, CorrectionKind kind)> onReplayCorrection{};
    std::function<void(const QString& question)> onReplayProfileQuestion{};
    std::function<void(const ConversationTurn& turn)> onTranslateReply{};
    std::function<void(const QString& turnId)> onStartTraining{};
    std::function<void(const QString& key, const QString& text)> onTranslateStaticText{};
    std::function<void(EnglishLevel level)> onSelectLevel{};
    std::function<void()> onSaveLevel{};
    std::function<void()> onCancelProfileEdit{};
    // The history's content changed its laid-out size.
    std::function<void()> onHistoryMetricsChanged{};
};

} // namespace kelmora
