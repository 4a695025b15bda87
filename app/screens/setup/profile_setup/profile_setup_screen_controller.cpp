/*
 * Joins a set-up session and a dictation session into one view state and turns the learner's
 * actions into detached coroutines on those sessions. Session states come in through
 * sessionStateChanged(), which copies them and emits changed(); the view then reads the getters
 * and calls rebuilt(), which has a new question spoken. Each coroutine keeps its session by shared
 * pointer and touches members after a wait only if alive_ still exists and mounted() holds.
 * composerMode_, submitting_ and the session's status together decide whether dictation or a
 * submit may begin. dispose() cuts both connections before it ends the sessions.
 */
#include "app/screens/setup/profile_setup/profile_setup_screen_controller.h"

#include "app/core/state/application_state_store.h"
#include "app/core/state/stored_configuration.h"
#include "app/profile/profile_setup_session.h"
#include "app/speech/input/profile_speech_input_session.h"
#include "app/speech/input/speech_recognition_timeout_check.h"
#include "app/texts/shared_english_texts.h"
#include "base/detached_task.h"
#include "base/errors.h"
#include "base/text.h"

namespace kelmora {

namespace {

std::optional<QString> launchDebugText(const json::Json& launchDebug, std::string_view name)
{
    // The name "editField" reads the key "ProfileSetupScreen.editField".
    return json::stringMember(launchDebug, "ProfileSetupScreen." + std::string(name));
}

std::optional<ProfileField> forcedField(const json::Json& launchDebug)
{
    // An absent value equals neither text, so a missing or unknown field name leaves the question
    // to the session's progress.
    const std::optional<QString> value = launchDebugText(launchDebug, "editField");
    if (value == u"name")
        return ProfileField::name;
    if (value == u"level")
        return ProfileField::level;
    return std::nullopt;
}

} // namespace

ProfileSetupScreenController::ProfileSetupScreenController(ProfileSetupScreenDependencies dependencies)
    : dependencies_(std::move(dependencies))
{
    const json::Json launchDebug = launchDebugOf(dependencies_.store.data());
    editField_ = forcedField(launchDebug);
    // Without a stored profile the field stays forced, but editing() is false and a chosen level
    // is saved through the session.
    if (editField_) {
        if (const std::optional<UserConfiguration> configuration = storedConfiguration(dependencies_.store))
            editingProfile_ = configuration->userProfile;
    }
    flow_ = dependencies_.startSetup(editingProfile_);
    speechInput_ = dependencies_.startProfileInput();
    // Read by hand once, because the connections made below bring only later changes.
    state_ = flow_->state();
    if (editingProfile_)
        draft_ = editField_ == ProfileField::name ? state_.nameText : QString();
    // Changes the copied state alone, so the first state the session sends replaces it as a whole.
    applyCaptureProjection(launchDebug);
    flowConnection_ = connect(flow_.get(), &ProfileSetupSession::stateChanged, this,
                              guardQtCallback(QStringLiteral("profile_setup_screen.state"),
                                              [this](const ProfileSetupState& state) { sessionStateChanged(state); }));
    speechConnection_ = connect(
        speechInput_.get(), &ProfileSpeechInputSession::stateChanged, this,
        guardQtCallback(QStringLiteral("profile_setup_screen.dictation"), [this](const ProfileSpeechInputState& state) {
            if (!mounted())
                return;
            // Only the reading is taken over here; the start and stop coroutines move
            // composerMode_.
            reading_ = state.reading;
            notify();
        }));
}

ProfileSetupScreenController::~ProfileSetupScreenController()
{
    // Does nothing if dispose() has already run. alive_ is released with the members afterwards,
    // which expires the tokens held by waiting coroutines and frame callbacks.
    dispose();
}

// The question is derived, not stored: replacing state_ can change it, so callers that need the
// old one must read it first. A forced field wins over progress, so an accepted name does not move
// an edit on to the level.
ProfileField ProfileSetupScreenController::field() const
{
    if (editField_)
        return *editField_;
    return state_.name ? ProfileField::level : ProfileField::name;
}

QString ProfileSetupScreenController::question(ProfileField field) const
{
    if (field == ProfileField::level)
        return sharedText(SharedText::profileQuestionLevel);
    return sharedText(SharedText::profileQuestionName,
                      {{QStringLiteral("tutor"), dependencies_.tutor.englishOrDisplayName()}});
}

// Reads the store at each call, so a changed dialect applies to the next dictation.
std::optional<EnglishDialect> ProfileSetupScreenController::dialect() const
{
    const std::optional<UserConfiguration> configuration = storedConfiguration(dependencies_.store);
    if (!configuration)
        return std::nullopt;
    return configuration->currentEnglishDialect;
}

std::optional<QString> ProfileSetupScreenController::voiceId() const
{
    const std::optional<UserConfiguration> configuration = storedConfiguration(dependencies_.store);
    if (!configuration)
        return std::nullopt;
    return configuration->voiceId(configuration->currentEnglishDialect, dependencies_.tutor.voiceGender);
}

void ProfileSetupScreenController::applyCaptureProjection(const json::Json& launchDebug)
{
    if (launchDebug.empty())
        return;
    const std::optional<QString> answeredName = launchDebugText(launchDebug, "answeredName");
    // Filling in name as well as nameText makes field() return level, so the check below then
    // skips the composer modes.
    if (!editField_ && answeredName && !answeredName->isEmpty())
        state_ = state_.copyWith({.nameText = *answeredName, .name = *answeredName});
    if (field() != ProfileField::name)
        return;
    const std::optional<QString> mode = launchDebugText(launchDebug, "_composerMode");
    if (mode == u"recording") {
        composerMode_ = ProfileComposerMode::recording;
        return;
    }
    if (mode == u"processing") {
        composerMode_ = ProfileComposerMode::processing;
        return;
    }
    if (mode != u"transcribed")
        return;
    transcribed_ = true;
    const std::optional<QString> draft = launchDebugText(launchDebug, "composerDraft");
    // The draft goes into this screen's copies and is not handed to the session.
    if (draft && !draft->isEmpty()) {
        draft_ = *draft;
        state_ = state_.copyWith({.nameText = *draft});
    }
    if (launchDebugText(launchDebug, "inputError") == u"name")
        state_ = state_.copyWith({.status = ProfileSetupStatus::nameNeedsCorrection});
}

void ProfileSetupScreenController::notify()
{
    if (mounted())
        Q_EMIT changed();
}

void ProfileSetupScreenController::rebuilt()
{
    // lastSpokenField_ keeps a question from being spoken at every rebuild: the first rebuild on
    // name schedules it, the next one finds name already noted and returns.
    if (!mounted() || state_.status == ProfileSetupStatus::completed || lastSpokenField_ == field())
        return;
    const ProfileField shown = field();
    lastSpokenField_ = shown;
    // The callback may run after the controller is destroyed, so the token is tested before
    // mounted() or field() reads a member. If the question changed in the meantime, the outdated
    // one stays unspoken.
    dependencies_.afterFrame([this, alive = std::weak_ptr<bool>(alive_), shown] {
        if (!alive.expired() && mounted() && field() == shown)
            speakQuestion(shown, false);
    });
}

// The token guards only the start. An operation that waits has to take its own token and test it
// again before it uses a member.
void ProfileSetupScreenController::runWhileAlive(std::function<QCoro::Task<void>()> operation, QString context)
{
    // Detached work does not start once the screen is gone.
    runDetached(
        [alive = std::weak_ptr<bool>(alive_), operation = std::move(operation)]() -> QCoro::Task<void> {
            if (!alive.expired())
                co_await operation();
        },
        std::move(context));
}

void ProfileSetupScreenController::speakQuestion(ProfileField field, bool replaceActive)
{
    const std::optional<QString> voice = voiceId();
    if (!voice || voice->isEmpty() || !mounted())
        return;
    // The session, text and voice are captured by value, so speaking needs nothing from the
    // controller and may outlast it. replaceActive picks replay() for the learner's request and
    // speak() for a newly shown question.
    runDetached(
        [session = speechInput_, text = question(field), voice = *voice, replaceActive]() -> QCoro::Task<void> {
            try {
                if (replaceActive)
                    co_await session->replay(text, voice);
                else
                    co_await session->speak(text, voice);
            } catch (...) {
                // A question that could not be spoken is still shown.
            }
        },
        QStringLiteral("profile_setup_screen.speak"));
}

void ProfileSetupScreenController::replayQuestion()
{
    speakQuestion(field(), true);
}

// Emits draftReplaced so that the input field follows; setDraft() does not, as its text is the
// learner's own typing.
void ProfileSetupScreenController::replaceDraft(const QString& text)
{
    draft_ = text;
    Q_EMIT draftReplaced(text);
}

void ProfileSetupScreenController::setDraft(const QString& text)
{
    if (!mounted())
        return;
    draft_ = text;
    // Once the learner edits the text it no longer counts as a transcript.
    transcribed_ = false;
    if (field() == ProfileField::name)
        passNameDraft(text);
    notify();
}

// Leaves draft_ alone, so the caller runs replaceDraft() first; a refused text is later restored
// from draft_.
void ProfileSetupScreenController::setTranscribedDraft(const QString& text)
{
    transcribed_ = true;
    if (field() == ProfileField::name)
        passNameDraft(text);
}

void ProfileSetupScreenController::passNameDraft(const QString& text)
{
    try {
        flow_->setNameText(text);
        draftRefused_ = false;
    } catch (const StateError&) {
        // Refused while the name is being read; set again once that settles.
        draftRefused_ = true;
    }
}

// Runs after each session state and after a submit. While the name is being read or saved the flag
// stays set, and a later call tries again.
void ProfileSetupScreenController::restoreRefusedDraft()
{
    if (!draftRefused_ || !mounted() || field() != ProfileField::name)
        return;
    if (state_.status == ProfileSetupStatus::extractingName || state_.status == ProfileSetupStatus::saving)
        return;
    // Cleared before the new attempt, because passNameDraft() sets it again if the session still
    // refuses.
    draftRefused_ = false;
    if (state_.nameText != draft_)
        passNameDraft(draft_);
}

void ProfileSetupScreenController::sessionStateChanged(const ProfileSetupState& state)
{
    if (!mounted())
        return;
    // Has to be read before state_ is replaced, since field() is computed from it.
    const ProfileField before = field();
    state_ = state;
    if (state.status != ProfileSetupStatus::extractingName)
        submitting_ = false;
    // The draft, transcript mark and input error belong to the question just left. If they stayed,
    // a name would stand in the field on the level question.
    if (field() != before) {
        if (before == ProfileField::name)
            Q_EMIT nameFocusReleased();
        replaceDraft(QString());
        transcribed_ = false;
        inputError_.reset();
        // Asks for focus only on a return to the name question, as from level to name, and after
        // the frame, when the view has been rebuilt for it.
        dependencies_.afterFrame([this, alive = std::weak_ptr<bool>(alive_), before] {
            if (!alive.expired() && mounted() && field() != before && field() == ProfileField::name)
                Q_EMIT nameFocusRequested();
        });
    }
    notify();
    // Comes after state_ is replaced, because the status decides whether the session can take the
    // draft again.
    restoreRefusedDraft();
}

void ProfileSetupScreenController::startRecognition()
{
    // Dictation fills in the name only, and it must not change the draft while a submit is reading
    // it.
    if (composerMode_ != ProfileComposerMode::idle || submitting_ || state_.status == ProfileSetupStatus::extractingName
        || field() != ProfileField::name)
        return;
    runWhileAlive([this] { return runStartRecognition(); }, QStringLiteral("profile_setup_screen.start_recognition"));
}

QCoro::Task<void> ProfileSetupScreenController::runStartRecognition()
{
    const std::weak_ptr<bool> alive = alive_;
    // The local pointer keeps the session alive through the wait even if the controller goes away.
    const std::shared_ptr<ProfileSpeechInputSession> session = speechInput_;
    const std::optional<EnglishDialect> startDialect = dialect();
    std::optional<ProfileInputError> failure;
    bool failed = false;
    try {
        // Thrown inside the try, so a missing configuration ends like a failed start, with the
        // composer back at idle.
        if (!startDialect)
            throw StateError(QStringLiteral("The profile screen needs a stored configuration."));
        QCoro::Task<void> starting = session->start(*startDialect);
        co_await std::move(starting);
    } catch (...) {
        failed = true;
        // Only a recognition timeout sets an input error; after another failure the composer
        // returns to idle and inputError_ keeps its value.
        if (isSpeechRecognitionTimeout(std::current_exception()))
            failure = ProfileInputError::speechRecognition;
    }
    // No member may be read or written between the wait and this check.
    if (alive.expired() || !mounted())
        co_return;
    if (failed) {
        if (failure)
            inputError_ = failure;
        composerMode_ = ProfileComposerMode::idle;
    } else if (session->state().status == ProfileSpeechInputStatus::recording) {
        // start() can return without an error and without recording, so the session's status
        // decides. Old errors are cleared only once recording has begun.
        transcribed_ = false;
        inputError_.reset();
        composerMode_ = ProfileComposerMode::recording;
    } else {
        composerMode_ = ProfileComposerMode::idle;
    }
    notify();
}

void ProfileSetupScreenController::stopRecognition()
{
    // With no recording there is nothing to stop; a composer in another busy mode just goes back
    // to idle.
    if (composerMode_ != ProfileComposerMode::recording) {
        if (mounted() && composerMode_ != ProfileComposerMode::idle) {
            composerMode_ = ProfileComposerMode::idle;
            notify();
        }
        return;
    }
    runWhileAlive([this] { return runStopRecognition(); }, QStringLiteral("profile_setup_screen.stop_recognition"));
}

QCoro::Task<void> ProfileSetupScreenController::runStopRecognition()
{
    const std::weak_ptr<bool> alive = alive_;
    const std::shared_ptr<ProfileSpeechInputSession> session = speechInput_;
    // Leaving the recording mode before the wait keeps a further stopRecognition() from stopping
    // the session twice.
    composerMode_ = ProfileComposerMode::processing;
    notify();
    std::optional<SpeechRecognitionResult> result;
    try {
        QCoro::Task<SpeechRecognitionResult> stopping = session->stop();
        result = co_await std::move(stopping);
    } catch (...) {
        result.reset();
    }
    if (alive.expired() || !mounted())
        co_return;
    if (!result) {
        inputError_ = ProfileInputError::speechRecognition;
    } else {
        // A transcript of spaces alone trims to empty and gives nameParse, while a failed stop
        // gives speechRecognition. Either way the earlier draft stays.
        const QString text = text::trim(result->transcript);
        reading_ = result->reading;
        if (text.isEmpty()) {
            inputError_ = ProfileInputError::nameParse;
        } else {
            // draft_ is set first, so that a text the session refuses in the next call can be
            // restored from it.
            replaceDraft(text);
            setTranscribedDraft(text);
            inputError_.reset();
        }
    }
    composerMode_ = ProfileComposerMode::idle;
    notify();
}

void ProfileSetupScreenController::submitText()
{
    if (composerMode_ != ProfileComposerMode::idle || submitting_
        || state_.status == ProfileSetupStatus::extractingName)
        return;
    runWhileAlive([this] { return runSubmit(); }, QStringLiteral("profile_setup_screen.submit"));
}

QCoro::Task<void> ProfileSetupScreenController::runSubmit()
{
    const std::weak_ptr<bool> alive = alive_;
    const std::shared_ptr<ProfileSetupSession> flow = flow_;
    const ProfileField before = field();
    // Set before the wait, so a second submit or a dictation is turned away while this one runs.
    submitting_ = true;
    notify();
    // On the level question nothing is extracted; the steps below just take over the session's
    // present state.
    if (before == ProfileField::name) {
        try {
            QCoro::Task<void> extracting = flow->extractName();
            co_await std::move(extracting);
        } catch (...) {
            // The outcome arrives as the session's states.
        }
    }
    if (alive.expired() || !mounted())
        co_return;
    // Read straight from the session, so the decisions below do not depend on a stateChanged
    // signal having arrived.
    state_ = flow->state();
    submitting_ = false;
    notify();
    // A name typed during the extraction may have been refused; it is handed over now.
    restoreRefusedDraft();

    // Saves only a name the session has accepted and left in the editing status, so a name that
    // needs correction does not overwrite the stored one.
    if (editingProfile_ && before == ProfileField::name && state_.name
        && state_.status == ProfileSetupStatus::editing) {
        // An edited name is stored with the stored level.
        try {
            QCoro::Task<void> saving = dependencies_.store.saveUserProfile(
                {.name = *state_.name, .englishLevel = editingProfile_->englishLevel});
            co_await std::move(saving);
        } catch (...) {
            if (!alive.expired() && mounted()) {
                inputError_ = ProfileInputError::save;
                notify();
            }
        }
        co_return;
    }
    // Compared with the question at the time of the submit, so this also runs when
    // sessionStateChanged() has already switched it.
    if (state_.status != ProfileSetupStatus::completed && field() != before) {
        replaceDraft(QString());
        transcribed_ = false;
        inputError_.reset();
        // Marked as spoken before notify(), so the rebuild that follows does not schedule the
        // question a second time.
        lastSpokenField_ = field();
        notify();
        speakQuestion(field(), false);
    }
}

void ProfileSetupScreenController::selectLevel(EnglishLevel level)
{
    if (!mounted())
        return;
    runWhileAlive([this, level] { return runSelectLevel(level); }, QStringLiteral("profile_setup_screen.select_level"));
}

QCoro::Task<void> ProfileSetupScreenController::runSelectLevel(EnglishLevel level)
{
    const std::weak_ptr<bool> alive = alive_;
    // Outside edit mode the session holds the whole profile and saves it; its states report the
    // outcome. In edit mode the store is written directly with the stored name.
    if (!editingProfile_) {
        const std::shared_ptr<ProfileSetupSession> flow = flow_;
        try {
            // Has to come before save(), which takes no level of its own.
            flow->selectEnglishLevel(level);
            QCoro::Task<void> saving = flow->save();
            co_await std::move(saving);
        } catch (...) {
            // The session reports saving, then completed or failed.
        }
        co_return;
    }
    // Shows the choice before it is stored. If saving fails, the level stays chosen and the status
    // turns to failed.
    state_ = state_.copyWith({.englishLevel = level});
    notify();
    try {
        QCoro::Task<void> saving
            = dependencies_.store.saveUserProfile({.name = editingProfile_->name, .englishLevel = level});
        co_await std::move(saving);
    } catch (...) {
        if (!alive.expired() && mounted()) {
            state_ = state_.copyWith({.status = ProfileSetupStatus::failed});
            notify();
        }
    }
}

void ProfileSetupScreenController::translateQuestion(const QString& learnerLanguageTag)
{
    // One translation runs at a time, and a language that already has one is not asked for again.
    if (!mounted() || state_.questionTranslationLoading || state_.questionTranslationFor(learnerLanguageTag))
        return;
    const ProfileField asked = field();
    // The source id is built from the field, such as "profile-question-level". Everything the task
    // needs is captured by value, so it does not touch the controller.
    runDetached(
        [flow = flow_, sourceId = QStringLiteral("profile-question-") + memberName(asked),
         text = question(asked)]() -> QCoro::Task<void> {
            try {
                QCoro::Task<QString> translating = flow->translateQuestion(sourceId, text);
                co_await std::move(translating);
            } catch (...) {
                // Reported by the session as a failed translation.
            }
        },
        QStringLiteral("profile_setup_screen.translate"));
}

void ProfileSetupScreenController::dispose()
{
    if (disposed_)
        return;
    // Set first, because it makes mounted() false and so stops coroutines and callbacks that
    // resume from now on.
    disposed_ = true;
    // Disconnected before the sessions end, so the states they send while closing do not reach the
    // view.
    disconnect(speechConnection_);
    disconnect(flowConnection_);
    // Started without runWhileAlive(), since ending the sessions must also work while the
    // controller is being destroyed; each task holds its session until it is done.
    runDetached([session = speechInput_]() -> QCoro::Task<void> { co_await session->dispose(); },
                QStringLiteral("profile_setup_screen.dispose_dictation"));
    runDetached([flow = flow_]() -> QCoro::Task<void> { co_await flow->dispose(); },
                QStringLiteral("profile_setup_screen.dispose_setup"));
}

} // namespace kelmora
