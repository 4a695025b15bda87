/*
 * Runs the edit of a name or level on fields and a draft it shares with its owner. The public
 * calls start coroutines as detached tasks. Those that change the edit after a wait take a
 * generation token first and touch the fields again only while it is current; start(), finish()
 * and dispose() advance the generation and so cut off older steps. A successful save or a cancel
 * ends in finish(), while a failed save or dictation leaves the edit open with an error.
 */
#include "app/screens/conversation/conversation_profile_edit.h"

#include "app/conversation/session/conversation_session.h"
#include "app/conversation/session/conversation_settings_session.h"
#include "app/core/state/stored_configuration.h"
#include "app/screens/conversation/composer_draft.h"
#include "app/screens/conversation/conversation_screen_translations.h"
#include "app/screens/conversation/history/conversation_history_end_scroller.h"
#include "app/screens/conversation/history/conversation_history_props.h"
#include "app/speech/input/profile_speech_input_session.h"
#include "app/texts/app_localizations.h"
#include "base/detached_task.h"
#include "base/errors.h"
#include "base/text.h"

namespace kelmora {

ConversationProfileEdit::ConversationProfileEdit(ConversationProfileEditParts parts, QObject* parent)
    : QObject(parent)
    , parts_(std::move(parts))
{
    // The connection is kept so that dispose() can cut it while the speech session still exists.
    speechStates_ = connect(parts_.speechInput.get(), &ProfileSpeechInputSession::stateChanged, this,
                            guardQtCallback(QStringLiteral("conversation_screen.profile_speech"),
                                            [this](const ProfileSpeechInputState& state) {
                                                // The reading field also serves the dictation of
                                                // ordinary messages, so levels that arrive outside
                                                // an edit must not reach it.
                                                if (!mounted() || parts_.fields.profileEdit.edit == ProfileEdit::none)
                                                    return;
                                                parts_.fields.reading = state.reading;
                                                Q_EMIT changed();
                                            }));
}

UserConfiguration ConversationProfileEdit::configuration() const
{
    return requireStoredConfiguration(parts_.store);
}

QString ConversationProfileEdit::inputError(ProfileEdit edit) const
{
    const std::shared_ptr<const AppLocalizations> texts = parts_.localizations();
    return edit == ProfileEdit::name ? texts->profileNameParseError() : texts->profileSaveError();
}

// Calling this while an edit is open replaces it: the advance makes the steps of the old one stale
// before the new fields are written.
void ConversationProfileEdit::start(ProfileEdit edit)
{
    runGuarded(QStringLiteral("conversation_screen.profile_edit"), [this, edit] {
        if (!mounted() || edit == ProfileEdit::none)
            return;
        const UserProfile profile = configuration().userProfile.value_or(UserProfile{});
        parts_.fields.profileOpen = false;
        generation_.advance();
        // A level edit starts with the stored level chosen, so saveLevel() works without a new
        // choice. For a name the level stays empty, which makes storeLevel() return at once.
        parts_.fields.profileEdit
            = {.edit = edit,
               .selectedLevel = edit == ProfileEdit::level ? std::optional(profile.englishLevel) : std::nullopt};
        parts_.fields.composerMode = ComposerMode::idle;
        parts_.translations.forgetProfileQuestion();
        // A name edit begins with the stored name to correct; a level edit begins with an empty
        // draft.
        parts_.draft.setTextWithCaretAtEnd(edit == ProfileEdit::name ? profile.name : QString());
        Q_EMIT changed();
        Q_EMIT composerFocusRequested();
        parts_.session->markSpeechLatency(QStringLiteral("replay_pressed"));
        // The failure is swallowed because the edit is usable without the spoken question.
        runDetached(ignoringFailure(parts_.session->replayTutorText(profileEditQuestion(edit))),
                    QStringLiteral("conversation_screen.profile_question"));
    });
}

void ConversationProfileEdit::microphone()
{
    // Processing counts as running here, so a second press while the microphone is still starting
    // reaches the cancelling branch of stopRecording().
    if (parts_.fields.composerMode == ComposerMode::recording || parts_.fields.composerMode == ComposerMode::processing)
        runDetached(stopRecording(), QStringLiteral("conversation_screen.profile_dictation_stop"));
    else
        runDetached(startRecording(), QStringLiteral("conversation_screen.profile_dictation_start"));
}

QCoro::Task<void> ConversationProfileEdit::startRecording()
{
    if (!mounted() || parts_.fields.profileEdit.edit == ProfileEdit::none
        || parts_.fields.composerMode == ComposerMode::recording
        || parts_.fields.composerMode == ComposerMode::processing)
        co_return;
    const ProfileEdit edit = parts_.fields.profileEdit.edit;
    // Taken before the wait: if the edit ends or is replaced meanwhile, the token is no longer
    // current and the result is dropped.
    const GenerationGuard::Token step = generation_.token();
    const EnglishDialect dialect = configuration().currentEnglishDialect;
    Q_EMIT focusReleased();
    parts_.fields.profileEdit.error.reset();
    parts_.fields.reading = MicrophoneReading::silent();
    // Set before the wait, so that a press during the start is seen as a stop and a second start
    // returns early.
    parts_.fields.composerMode = ComposerMode::processing;
    Q_EMIT changed();
    // The local pointer keeps the session alive across the wait.
    const std::shared_ptr<ProfileSpeechInputSession> input = parts_.speechInput;
    try {
        co_await input->start(dialect);
    } catch (...) {
        if (step.current())
            showDictationFailure(edit);
        co_return;
    }
    if (!step.current())
        co_return;
    // start() can return without a running recording, so the session's own status decides the mode
    // instead of the mere return.
    parts_.fields.composerMode
        = input->state().status == ProfileSpeechInputStatus::recording ? ComposerMode::recording : ComposerMode::idle;
    Q_EMIT changed();
}

QCoro::Task<void> ConversationProfileEdit::stopRecording()
{
    if (!mounted() || parts_.fields.profileEdit.edit == ProfileEdit::none)
        co_return;
    const ProfileEdit edit = parts_.fields.profileEdit.edit;
    const GenerationGuard::Token step = generation_.token();
    const std::shared_ptr<ProfileSpeechInputSession> input = parts_.speechInput;
    // This mode means that a start or a stop is still under way. There is no finished answer to
    // fetch, so the input is cancelled and the draft stays as it was.
    if (parts_.fields.composerMode == ComposerMode::processing) {
        co_await ignoringFailure(input->cancel());
        if (step.current()) {
            parts_.fields.composerMode = ComposerMode::idle;
            Q_EMIT changed();
        }
        co_return;
    }
    if (parts_.fields.composerMode != ComposerMode::recording)
        co_return;
    parts_.fields.composerMode = ComposerMode::processing;
    Q_EMIT changed();
    SpeechRecognitionResult result;
    try {
        result = co_await input->stop();
    } catch (...) {
        if (step.current())
            showDictationFailure(edit);
        co_return;
    }
    if (!step.current())
        co_return;
    // Spaces around the answer are dropped, so " Anna " becomes "Anna". A transcript of nothing
    // but spaces is handled as a failed dictation.
    const QString transcript = text::trim(result.transcript);
    if (transcript.isEmpty()) {
        showDictationFailure(edit);
        co_return;
    }
    // The transcript replaces the whole draft but is not stored yet; the learner can still correct
    // it before save().
    parts_.draft.setTextWithCaretAtEnd(transcript);
    parts_.fields.composerMode = ComposerMode::transcribed;
    Q_EMIT changed();
}

// Takes the edit from the caller, which noted it before its wait, and picks the error text by it.
// Callers check their token first.
void ConversationProfileEdit::showDictationFailure(ProfileEdit edit)
{
    parts_.fields.composerMode = ComposerMode::idle;
    parts_.fields.profileEdit.error = inputError(edit);
    Q_EMIT changed();
}

void ConversationProfileEdit::save()
{
    runDetached(saveAnswer(), QStringLiteral("conversation_screen.profile_save"));
}

QCoro::Task<void> ConversationProfileEdit::saveAnswer()
{
    if (!mounted() || parts_.fields.profileEdit.edit == ProfileEdit::none)
        co_return;
    const GenerationGuard::Token step = generation_.token();
    const QString answer = parts_.draft.text();
    const ProfileEdit edit = parts_.fields.profileEdit.edit;
    parts_.fields.profileEdit.error.reset();
    Q_EMIT changed();
    if (edit == ProfileEdit::level) {
        // The level is saved by its own action.
        finish();
        co_return;
    }
    // An unchanged name closes the edit without a call to the settings. The trimming serves this
    // comparison alone; updateName() gets the text as typed.
    if (text::trim(answer) == configuration().userProfile.value_or(UserProfile{}).name) {
        finish();
        co_return;
    }
    const std::shared_ptr<ConversationSettingsSession> settings = parts_.settings;
    bool saved = false;
    try {
        saved = co_await settings->updateName(answer);
    } catch (...) {
        // An exception and a false result are treated alike: both lead to the error below.
        saved = false;
    }
    if (!step.current())
        co_return;
    // The draft and the edit stay, so the learner can correct the name and save again.
    if (!saved) {
        parts_.fields.profileEdit.error = parts_.localizations()->profileNameParseError();
        Q_EMIT changed();
        co_return;
    }
    finish();
}

// Changes the choice on the screen only; storing it takes saveLevel().
void ConversationProfileEdit::selectLevel(EnglishLevel level)
{
    parts_.fields.profileEdit.selectedLevel = level;
    parts_.fields.profileEdit.error.reset();
    Q_EMIT changed();
}

void ConversationProfileEdit::saveLevel()
{
    runDetached(storeLevel(), QStringLiteral("conversation_screen.level_save"));
}

QCoro::Task<void> ConversationProfileEdit::storeLevel()
{
    // The chosen level doubles as the sign of a level edit, since start() fills it for that kind
    // and finish() empties it.
    if (!mounted() || !parts_.fields.profileEdit.selectedLevel)
        co_return;
    const GenerationGuard::Token step = generation_.token();
    const std::shared_ptr<ConversationSettingsSession> settings = parts_.settings;
    try {
        // Failure shows itself here by an exception alone, unlike updateName(), which also answers
        // with a bool.
        co_await settings->updateLevel(*parts_.fields.profileEdit.selectedLevel);
    } catch (...) {
        if (step.current()) {
            parts_.fields.profileEdit.error = parts_.localizations()->conversationProfileSaveShortError();
            Q_EMIT changed();
        }
        co_return;
    }
    if (step.current())
        finish();
}

void ConversationProfileEdit::cancel()
{
    runDetached(cancelEdit(), QStringLiteral("conversation_screen.profile_cancel"));
}

QCoro::Task<void> ConversationProfileEdit::cancelEdit()
{
    if (!mounted() || parts_.fields.profileEdit.edit == ProfileEdit::none)
        co_return;
    const GenerationGuard::Token step = generation_.token();
    const std::shared_ptr<ProfileSpeechInputSession> input = parts_.speechInput;
    // The dictation is cancelled before the edit is closed. If another edit starts during this
    // wait, the token is stale and finish() does not close the new one.
    co_await ignoringFailure(input->cancel());
    if (step.current())
        finish();
}

// The common end of a saved, unchanged or cancelled edit.
void ConversationProfileEdit::finish()
{
    if (!mounted())
        return;
    // Advanced before the fields are reset, so a step still waiting cannot write its result into
    // the closed edit.
    generation_.advance();
    parts_.fields.profileEdit = {};
    parts_.draft.clear();
    parts_.fields.composerMode = ComposerMode::idle;
    parts_.translations.forgetProfileQuestion();
    // Announced before the scroll and the focus are asked for, since both concern the layout
    // without the edit.
    Q_EMIT changed();
    parts_.historyEnd.revealAfterLayout(true);
    Q_EMIT composerFocusRequested();
}

void ConversationProfileEdit::clearErrorForChangedDraft()
{
    // Without an error there is nothing to announce, which spares a rebuild for ordinary typing.
    if (parts_.fields.profileEdit.edit == ProfileEdit::none || !parts_.fields.profileEdit.error)
        return;
    parts_.fields.profileEdit.error.reset();
    Q_EMIT changed();
}

void ConversationProfileEdit::replayQuestion(const QString& question)
{
    runDetached(speakQuestion(question), QStringLiteral("conversation_screen.profile_question_replay"));
}

// Takes the question by value because the coroutine can outlive the string its caller holds.
QCoro::Task<void> ConversationProfileEdit::speakQuestion(QString question)
{
    const UserConfiguration stored = configuration();
    const std::optional<QString> voiceId = stored.voiceId(stored.currentEnglishDialect, parts_.tutorVoiceGender);
    // The voice depends on the current dialect and the tutor's gender. With none stored the task
    // ends here, before the speech session is asked.
    if (!voiceId || text::isBlank(*voiceId))
        throw StateError(QStringLiteral("The tutor voice is not configured for this dialect."));
    const std::shared_ptr<ProfileSpeechInputSession> input = parts_.speechInput;
    co_await input->replayCurrentQuestion(question, *voiceId);
}

// The flag turns away new steps, the advance stops the waiting ones, and the disconnect ends the
// microphone readings.
void ConversationProfileEdit::dispose()
{
    disposed_ = true;
    // Steps still under way change nothing now.
    generation_.advance();
    disconnect(speechStates_);
}

} // namespace kelmora
