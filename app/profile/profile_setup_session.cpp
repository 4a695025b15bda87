#include "app/profile/profile_setup_session.h"

#include "app/conversation/diagnostics/profile_save_failure_record.h"
#include "app/conversation/operations/language_model_api.h"
#include "app/conversation/session/tutor_text_translation_service.h"
#include "app/core/state/application_state_store.h"
#include "base/detached_task.h"
#include "base/errors.h"

namespace kelmora {
namespace {

const QString disposedMessage = QStringLiteral("Profile setup is disposed.");

QString translationKey(const QString& sourceId, const QString& languageTag)
{
    return sourceId + u'|' + languageTag;
}

} // namespace

// Begins the one extraction or save, refused after dispose and while another one runs.
ExclusiveOperation::Run ProfileSetupSession::beginOperation(const QString& busyMessage)
{
    if (disposed_)
        throw StateError(disposedMessage);
    if (operation_.isActive())
        throw StateError(busyMessage);
    return ExclusiveOperation::Run(operation_);
}

ProfileSetupSession::ProfileSetupSession(ProfileSetupDependencies dependencies,
                                         const std::optional<UserProfile>& existing)
    : dependencies_(dependencies)
    , state_(ProfileSetupState::start(existing))
{
}

ProfileSetupSession::~ProfileSetupSession() = default;

void ProfileSetupSession::requireDraftEditable() const
{
    if (disposed_)
        throw StateError(disposedMessage);
    if (operation_.isActive())
        throw StateError(QStringLiteral("The profile draft cannot change during an operation."));
}

void ProfileSetupSession::setNameText(const QString& text)
{
    requireDraftEditable();
    acceptedExtractionInput_.reset();
    emitState(state_.copyWith({.status = ProfileSetupStatus::editing,
                               .nameText = text,
                               .clearName = true,
                               .clearError = true,
                               .clearQuestionTranslation = true}));
}

void ProfileSetupSession::selectEnglishLevel(EnglishLevel level)
{
    requireDraftEditable();
    emitState(state_.copyWith({.status = ProfileSetupStatus::editing,
                               .englishLevel = level,
                               .clearError = true,
                               .clearQuestionTranslation = true}));
}

QCoro::Task<void> ProfileSetupSession::extractName()
{
    const std::shared_ptr<ProfileSetupSession> self = shared_from_this();
    const ExclusiveOperation::Run operation = beginOperation(QStringLiteral("A profile extraction is already active."));
    const QString input = state_.nameText;
    emitState(state_.copyWith({.status = ProfileSetupStatus::extractingName, .clearError = true}));

    std::optional<QString> extracted;
    std::exception_ptr failure;
    try {
        auto extracting = dependencies_.model.extractName(input, LlmCallContext{});
        extracted = co_await std::move(extracting);
    } catch (...) {
        failure = std::current_exception();
    }
    if (failure) {
        if (isCurrent(operation.token()))
            emitState(state_.copyWith({.status = ProfileSetupStatus::failed, .error = failure}));
        std::rethrow_exception(failure);
    }
    if (!isCurrent(operation.token()))
        co_return;
    if (extracted && UserProfile::hasValidName(*extracted)) {
        emitState(state_.copyWith({.status = ProfileSetupStatus::editing,
                                   .nameText = QString(),
                                   .name = *extracted,
                                   .clearError = true,
                                   .clearQuestionTranslation = true}));
        acceptedExtractionInput_ = input;
    } else {
        emitState(state_.copyWith({.status = ProfileSetupStatus::nameNeedsCorrection, .clearName = true}));
    }
}

QCoro::Task<void> ProfileSetupSession::save()
{
    const std::shared_ptr<ProfileSetupSession> self = shared_from_this();
    const ExclusiveOperation::Run operation
        = beginOperation(QStringLiteral("A profile setup operation is already active."));
    if (!state_.name || !state_.englishLevel)
        throw StateError(QStringLiteral("Name and English level must be complete first."));
    UserProfile profile{.name = *state_.name, .englishLevel = *state_.englishLevel};
    emitState(state_.copyWith({.status = ProfileSetupStatus::saving, .clearError = true}));

    std::exception_ptr failure;
    try {
        co_await dependencies_.store.saveUserProfile(std::move(profile));
    } catch (...) {
        failure = std::current_exception();
    }
    if (!failure) {
        if (isCurrent(operation.token()))
            emitState(ProfileSetupState{.status = ProfileSetupStatus::completed});
        co_return;
    }
    if (acceptedExtractionInput_)
        co_await recordProfileSaveFailure(dependencies_.diagnostics, *acceptedExtractionInput_);
    if (isCurrent(operation.token()))
        emitState(state_.copyWith({.status = ProfileSetupStatus::failed, .error = failure}));
    std::rethrow_exception(failure);
}

QCoro::Task<QString> ProfileSetupSession::translateQuestion(QString sourceId, QString questionText)
{
    if (disposed_)
        throw StateError(disposedMessage);
    const std::shared_ptr<ProfileSetupSession> self = shared_from_this();
    const QString languageTag = dependencies_.translation.languageTag();
    const QString key = translationKey(sourceId, languageTag);
    if (const auto running = translationsInFlight_.constFind(key); running != translationsInFlight_.cend()) {
        const SharedCompletion<QString> shared = *running;
        co_return co_await shared;
    }
    const SharedCompletion<QString> pending;
    translationsInFlight_.insert(key, pending);
    runDetached(runTranslation(sourceId, languageTag, std::move(questionText), pending),
                QStringLiteral("profile_setup.translate_question"));
    co_return co_await pending;
}

QCoro::Task<void> ProfileSetupSession::runTranslation(QString sourceId, QString languageTag, QString questionText,
                                                      SharedCompletion<QString> pending)
{
    const std::shared_ptr<ProfileSetupSession> self = shared_from_this();
    const bool sameQuestion = state_.questionTranslationSourceId == sourceId;
    emitState(state_.copyWith({.questionTranslationSourceId = sourceId,
                               .clearQuestionTranslation = !sameQuestion,
                               .questionTranslationLoading = true}));
    QString translation;
    std::exception_ptr failure;
    try {
        auto translating = dependencies_.translation.translate(std::move(questionText), LlmCallContext{});
        translation = co_await std::move(translating);
    } catch (...) {
        failure = std::current_exception();
    }
    const bool stillAsked = !disposed_ && state_.questionTranslationSourceId == sourceId;
    if (stillAsked && failure)
        emitState(state_.copyWith({.questionTranslationFailed = true}));
    else if (stillAsked)
        emitState(state_.copyWith({.addQuestionTranslation = std::pair(languageTag, translation)}));
    translationsInFlight_.remove(translationKey(sourceId, languageTag));
    if (failure)
        pending.fail(failure);
    else
        pending.complete(translation);
}

QCoro::Task<void> ProfileSetupSession::dispose()
{
    if (disposed_)
        co_return;
    disposed_ = true;
    operation_.advance();
    translationsInFlight_.clear();
    emitState(state_.copyWith({.status = ProfileSetupStatus::disposed}));
    closed_ = true;
}

void ProfileSetupSession::emitState(ProfileSetupState state)
{
    if (closed_ || (disposed_ && state.status != ProfileSetupStatus::disposed))
        return;
    state_ = std::move(state);
    Q_EMIT stateChanged(state_);
}

} // namespace kelmora
