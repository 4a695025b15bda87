/*
 * Leads a profile draft from the typed name answer to a saved profile. extractName() turns the
 * answer into an accepted name, and save() stores it with the chosen level; the two exclude each
 * other through OperationScope, which also locks the draft. Question translations run beside them,
 * shared between callers who ask for the same thing. Every change goes through emitState(), and
 * results that arrive after dispose() no longer alter the state.
 */
#include "app/speech/profile/profile_setup_session.h"

#include "app/conversation/diagnostics/profile_extraction_failure_diagnostic_store.h"
#include "app/conversation/session/tutor_text_translation_service.h"
#include "app/core/state/application_state_store.h"
#include "app/speech/profile/profile_name_extractor.h"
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

// Marks one extraction or save as the running operation, with a new token, for its whole run.
class ProfileSetupSession::OperationScope {
public:
    // Both checks throw before the flag is set. A constructor that throws runs no destructor, so a
    // rejected second call leaves the running operation's flag in place.
    OperationScope(ProfileSetupSession& session, const QString& busyMessage)
        : session_(session)
    {
        if (session.disposed_)
            throw StateError(disposedMessage);
        if (session.operationActive_)
            throw StateError(busyMessage);
        session.operationActive_ = true;
        // dispose() raises generation_ too, so an operation that was waiting at that moment holds
        // a token that no longer matches. For example, token 3 meets generation 4.
        token_ = ++session.generation_;
    }
    ~OperationScope() { session_.operationActive_ = false; }
    OperationScope(const OperationScope&) = delete;
    OperationScope& operator=(const OperationScope&) = delete;

    quint64 token() const noexcept { return token_; }

private:
    ProfileSetupSession& session_;
    quint64 token_ = 0;
};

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
    if (operationActive_)
        throw StateError(QStringLiteral("The profile draft cannot change during an operation."));
}

void ProfileSetupSession::setNameText(const QString& text)
{
    requireDraftEditable();
    // The remembered answer belongs to the name that is cleared below; keeping it would tie a
    // later save failure to the wrong extraction.
    acceptedExtractionInput_.reset();
    emitState(state_.copyWith({.status = ProfileSetupStatus::editing,
                               .nameText = text,
                               .clearName = true,
                               .clearError = true,
                               .clearQuestionTranslation = true}));
}

// Unlike a new name text, a new level keeps the accepted name, so no second extraction is needed.
// It throws while an extraction or a save is running.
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
    // Declared before the scope and so destroyed after it: the scope's destructor still writes to
    // the session, which must be alive then.
    const std::shared_ptr<ProfileSetupSession> self = shared_from_this();
    const OperationScope operation(*this, QStringLiteral("A profile extraction is already active."));
    // A copy of the answer as it was sent. The draft's text is emptied on success, while the
    // answer is still needed to find the extraction's diagnostics.
    const QString input = state_.nameText;
    emitState(state_.copyWith({.status = ProfileSetupStatus::extractingName, .clearError = true}));

    std::optional<QString> extracted;
    std::exception_ptr failure;
    try {
        extracted = co_await dependencies_.names.extractName(input);
    } catch (...) {
        failure = std::current_exception();
    }
    if (failure) {
        // The caller receives the failure even when the session was disposed during the wait; only
        // the state change depends on the token.
        if (isCurrent(operation.token()))
            emitState(state_.copyWith({.status = ProfileSetupStatus::failed, .error = failure}));
        std::rethrow_exception(failure);
    }
    if (!isCurrent(operation.token()))
        co_return;
    // No name and a name that breaks the profile's rules are treated alike: the typed text stays
    // for the learner to correct, and no error is thrown.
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
    const OperationScope operation(*this, QStringLiteral("A profile setup operation is already active."));
    // Thrown inside the scope, whose destructor then releases the operation, so the draft can be
    // completed and saved again.
    if (!state_.name || !state_.englishLevel)
        throw StateError(QStringLiteral("Name and English level must be complete first."));
    UserProfile profile{.name = *state_.name, .englishLevel = *state_.englishLevel};
    emitState(state_.copyWith({.status = ProfileSetupStatus::saving, .clearError = true}));

    // The exception is kept for later because co_await is not allowed inside a catch handler, and
    // recording the failure has to wait.
    std::exception_ptr failure;
    try {
        co_await dependencies_.store.saveUserProfile(std::move(profile));
    } catch (...) {
        failure = std::current_exception();
    }
    if (!failure) {
        // The completed state is built afresh instead of copied, so it carries nothing over from
        // the draft. After a dispose the profile is stored all the same, but no state announces
        // it.
        if (isCurrent(operation.token()))
            emitState(ProfileSetupState{.status = ProfileSetupStatus::completed});
        co_return;
    }
    // The status stays at saving until the diagnostic has been dealt with, and the operation stays
    // active, so a retry cannot start before failed is published.
    co_await recordSaveFailure();
    if (isCurrent(operation.token()))
        emitState(state_.copyWith({.status = ProfileSetupStatus::failed, .error = failure}));
    std::rethrow_exception(failure);
}

QCoro::Task<void> ProfileSetupSession::recordSaveFailure()
{
    // Without a remembered answer, the name did not come from an extraction in this session, so
    // there is no model response to report.
    if (!acceptedExtractionInput_)
        co_return;
    ProfileExtractionFailureDiagnosticStore& diagnostics = dependencies_.diagnostics;
    const QString input = *acceptedExtractionInput_;
    constexpr ProfileExtractionField field = ProfileExtractionField::name;
    // The field and the exact answer are the lookup key for what the store knows about the
    // extraction; a trimmed or edited answer would be a different key.
    ProfileExtractionFailureDiagnostic diagnostic{
        .field = field,
        .input = input,
        .rawModelResponse = diagnostics.rawModelResponseFor(field, input),
        .reason = QStringLiteral("profile_save_failed"),
        .rawProviderResponse = diagnostics.rawProviderResponseFor(field, input),
        .gatewayResponseStatus = diagnostics.gatewayResponseStatusFor(field, input),
        .llmStage = diagnostics.llmStageFor(field, input)};
    try {
        co_await diagnostics.save(std::move(diagnostic));
    } catch (...) {
        // The save's own failure is what the learner sees; its diagnostic is best effort.
    }
}

// Joins a translation already running for the same question and language, or starts one. The
// parameters are taken by value because a coroutine's reference parameters could dangle after its
// first wait.
QCoro::Task<QString> ProfileSetupSession::translateQuestion(QString sourceId, QString questionText)
{
    if (disposed_)
        throw StateError(disposedMessage);
    const std::shared_ptr<ProfileSetupSession> self = shared_from_this();
    const QString languageTag = dependencies_.translation.languageTag();
    const QString key = translationKey(sourceId, languageTag);
    if (const auto running = translationsInFlight_.constFind(key); running != translationsInFlight_.cend()) {
        // Copied out of the map before waiting, since the finishing run or dispose() removes the
        // entry meanwhile.
        const SharedCompletion<QString> shared = *running;
        co_return co_await shared;
    }
    const SharedCompletion<QString> pending;
    // Inserted before the run starts: a QCoro task runs at once up to its first wait, and its
    // first state change may already lead a listener to ask again. That call then joins this run.
    translationsInFlight_.insert(key, pending);
    runDetached(runTranslation(sourceId, languageTag, std::move(questionText), pending),
                QStringLiteral("profile_setup.translate_question"));
    co_return co_await pending;
}

QCoro::Task<void> ProfileSetupSession::runTranslation(QString sourceId, QString languageTag, QString questionText,
                                                      SharedCompletion<QString> pending)
{
    const std::shared_ptr<ProfileSetupSession> self = shared_from_this();
    // Asking for the same question in a second language keeps the translations already there;
    // another question clears them.
    const bool sameQuestion = state_.questionTranslationSourceId == sourceId;
    emitState(state_.copyWith({.questionTranslationSourceId = sourceId,
                               .clearQuestionTranslation = !sameQuestion,
                               .questionTranslationLoading = true}));
    QString translation;
    std::exception_ptr failure;
    try {
        translation = co_await dependencies_.translation.translate(std::move(questionText));
    } catch (...) {
        failure = std::current_exception();
    }
    // If another question was asked during the wait, the state belongs to that one. The callers of
    // this run still get their result through pending.
    const bool stillAsked = !disposed_ && state_.questionTranslationSourceId == sourceId;
    if (stillAsked && failure)
        emitState(state_.copyWith({.questionTranslationFailed = true}));
    else if (stillAsked)
        emitState(state_.copyWith({.addQuestionTranslation = std::pair(languageTag, translation)}));
    // Removed before the waiting callers are resumed, so one that asks again after a failure
    // starts a new run instead of joining the finished one. After dispose() the key is already
    // gone and this does nothing.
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
    // The order matters: with disposed_ set, emitState() lets only the disposed state through, and
    // closed_ then shuts it for good. Work that is running is not cancelled; its results are
    // dropped when they arrive.
    disposed_ = true;
    ++generation_;
    translationsInFlight_.clear();
    emitState(state_.copyWith({.status = ProfileSetupStatus::disposed}));
    closed_ = true;
}

void ProfileSetupSession::emitState(ProfileSetupState state)
{
    // The status check alone would not do after disposal: a copy of the disposed state that
    // changes other fields still has the disposed status. closed_ stops that one.
    if (closed_ || (disposed_ && state.status != ProfileSetupStatus::disposed))
        return;
    state_ = std::move(state);
    Q_EMIT stateChanged(state_);
}

} // namespace kelmora
