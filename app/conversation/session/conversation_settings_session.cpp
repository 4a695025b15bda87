/*
 * Changes the learner's level or name by writing a complete profile to the store, carrying over
 * the field that stays the same. Each change is a coroutine that takes the single operation slot
 * through beginOperation() and keeps the session alive until it ends. A name first goes through
 * the model and must pass the checks after that call. dispose() interrupts nothing: a name change
 * notices it when it next asks isCurrent().
 */
#include "app/conversation/session/conversation_settings_session.h"

#include "app/conversation/diagnostics/profile_save_failure_record.h"
#include "app/conversation/operations/language_model_api.h"
#include "app/core/state/application_state_store.h"
#include "app/core/state/stored_configuration.h"
#include "base/errors.h"

namespace kelmora {
namespace {

UserProfile currentProfile(const ApplicationStateStore& store)
{
    const std::optional<UserConfiguration> configuration = storedConfiguration(store);
    if (!configuration || !configuration->userProfile)
        throw StateError(QStringLiteral("A complete profile is required."));
    return *configuration->userProfile;
}

} // namespace

ConversationSettingsSession::ConversationSettingsSession(ConversationSettingsDependencies dependencies)
    : dependencies_(dependencies)
{
}

ExclusiveOperation::Run ConversationSettingsSession::beginOperation()
{
    if (disposed_)
        throw StateError(QStringLiteral("Conversation settings are disposed."));
    if (operation_.isActive())
        throw StateError(QStringLiteral("A settings operation is already active."));
    return ExclusiveOperation::Run(operation_);
}

QCoro::Task<void> ConversationSettingsSession::updateLevel(EnglishLevel level)
{
    // Declared before the operation: locals are destroyed in reverse order, so the run goes before
    // what may be the last reference to the session owning operation_.
    const std::shared_ptr<ConversationSettingsSession> self = shared_from_this();
    const ExclusiveOperation::Run operation = beginOperation();
    const UserProfile current = currentProfile(dependencies_.store);
    if (current.englishLevel == level)
        co_return;
    UserProfile changed{.name = current.name, .englishLevel = level};
    co_await dependencies_.store.saveUserProfile(std::move(changed));
}

QCoro::Task<bool> ConversationSettingsSession::updateName(QString text)
{
    const std::shared_ptr<ConversationSettingsSession> self = shared_from_this();
    const ExclusiveOperation::Run operation = beginOperation();
    auto extracting = dependencies_.model.extractName(text, LlmCallContext{});
    const std::optional<QString> name = co_await std::move(extracting);
    // Disposal may have happened during the model call, so the token is tested first; the empty
    // optional is ruled out before it is dereferenced.
    if (!isCurrent(operation.token()) || !name || !UserProfile::hasValidName(*name))
        co_return false;
    // Read after the model has answered, so that the level written back is the one stored now, not
    // one from before the wait.
    const UserProfile current = currentProfile(dependencies_.store);
    if (*name == current.name)
        co_return true;

    UserProfile changed{.name = *name, .englishLevel = current.englishLevel};
    // A catch block cannot contain co_await, so the exception is carried out of it and the failure
    // recorded below.
    std::exception_ptr failure;
    try {
        co_await dependencies_.store.saveUserProfile(std::move(changed));
    } catch (...) {
        failure = std::current_exception();
    }
    // The profile is already saved here; a disposal during the save still turns the answer into
    // false.
    if (!failure)
        co_return isCurrent(operation.token());
    co_await recordProfileSaveFailure(dependencies_.profileExtractionFailures, text);
    std::rethrow_exception(failure);
}

void ConversationSettingsSession::dispose()
{
    disposed_ = true;
    operation_.advance();
}

} // namespace kelmora
