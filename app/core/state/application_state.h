#pragma once

#include "app/core/model/conversation_ledger.h"
#include "app/core/model/conversation_turn.h"
#include "app/core/model/domain_enumerations.h"
#include "app/core/model/training_conversation.h"
#include "app/core/model/user_configuration.h"
#include "base/json.h"
#include "base/ordered_map.h"

#include <QString>
#include <QStringList>

#include <memory>
#include <optional>

namespace kelmora {

using TrainingsBySourceTurn = OrderedMap<TrainingConversation>; // source turn id -> practice

// The whole persisted state. Immutable: every change is a new state made with `copyWith`, and
// copies of a state value share it, so readers may keep any state without copying. Compares by
// identity (`isSameAs`).
class ApplicationState {
public:
    struct Values {
        std::optional<UserConfiguration> userConfiguration{};
        OrderedMap<TurnList> conversations{}; // tutor id -> turns, oldest first
        OrderedMap<TrainingsBySourceTurn> trainingConversations{}; // tutor id -> source turn id -> practice
        OrderedMap<qint64> greetingIndexes{}; // tutor id -> next greeting index
        OrderedMap<QString> preConversationActivities{}; // tutor id -> activity line
        OrderedMap<ConversationLedger> conversationLedgers{}; // tutor id -> ledger
        QStringList dialectCardWordKeys{}; // most recent first
        qint64 completedTurnCount = 0;
        std::optional<PermissionInterruption> permissionInterruption{};
        std::optional<QString> returnScreenId{};
        bool uiLanguageScreenPassed = false;
        // The launch-debug map of an automated visual capture: a JSON object. Held in memory only,
        // never written to or read from the data file; absent in ordinary use.
        std::optional<json::Json> debug{};
    };

    // What a copy replaces; a member not given keeps its value. The two flags clear the optional
    // members a plain copy cannot clear, and win over a value given for the same member.
    struct Changes {
        std::optional<UserConfiguration> userConfiguration{};
        std::optional<OrderedMap<TurnList>> conversations{};
        std::optional<OrderedMap<TrainingsBySourceTurn>> trainingConversations{};
        std::optional<OrderedMap<qint64>> greetingIndexes{};
        std::optional<OrderedMap<QString>> preConversationActivities{};
        std::optional<OrderedMap<ConversationLedger>> conversationLedgers{};
        std::optional<QStringList> dialectCardWordKeys{};
        std::optional<qint64> completedTurnCount{};
        std::optional<PermissionInterruption> permissionInterruption{};
        bool clearPermissionInterruption = false;
        std::optional<QString> returnScreenId{};
        bool clearReturnScreenId = false;
        std::optional<bool> uiLanguageScreenPassed{};
        std::optional<json::Json> debug{};
    };

    // The empty state: every member at its default.
    ApplicationState();
    explicit ApplicationState(Values values);
    static ApplicationState empty() { return {}; }

    const std::optional<UserConfiguration>& userConfiguration() const noexcept { return values_->userConfiguration; }
    const OrderedMap<TurnList>& conversations() const noexcept { return values_->conversations; }
    const OrderedMap<TrainingsBySourceTurn>& trainingConversations() const noexcept
    {
        return values_->trainingConversations;
    }
    const OrderedMap<qint64>& greetingIndexes() const noexcept { return values_->greetingIndexes; }
    const OrderedMap<QString>& preConversationActivities() const noexcept { return values_->preConversationActivities; }
    const OrderedMap<ConversationLedger>& conversationLedgers() const noexcept { return values_->conversationLedgers; }
    const QStringList& dialectCardWordKeys() const noexcept { return values_->dialectCardWordKeys; }
    qint64 completedTurnCount() const noexcept { return values_->completedTurnCount; }
    const std::optional<PermissionInterruption>& permissionInterruption() const noexcept
    {
        return values_->permissionInterruption;
    }
    const std::optional<QString>& returnScreenId() const noexcept { return values_->returnScreenId; }
    bool uiLanguageScreenPassed() const noexcept { return values_->uiLanguageScreenPassed; }
    const std::optional<json::Json>& debug() const noexcept { return values_->debug; }
    const Values& values() const noexcept { return *values_; }

    ApplicationState copyWith(const Changes& changes) const;

    bool isSameAs(const ApplicationState& other) const noexcept { return values_ == other.values_; }

    // The tutor's turns, empty when the tutor has none.
    TurnList conversationFor(const QString& tutorId) const;
    std::optional<TrainingConversation> trainingForSource(const QString& tutorId, const QString& sourceTurnId) const;
    std::optional<ConversationLedger> conversationLedgerFor(const QString& tutorId) const;
    // The stored index, or 0.
    qint64 greetingIndexFor(const QString& tutorId) const;
    std::optional<QString> preConversationActivityFor(const QString& tutorId) const;

private:
    std::shared_ptr<const Values> values_;
};

// The launch-debug map of the state, or an empty object when there is no state or no map.
json::Json launchDebugOf(const std::optional<ApplicationState>& state);

} // namespace kelmora
