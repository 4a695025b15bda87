/*
 * Drives the profile setup screen in a widget tree, with scripted fakes for the language model,
 * saving, speech and time. open() loads the store and builds the screen; a test then types, clicks
 * or presses accessible nodes, lets a fake answer, and calls settle() before it looks at the
 * result. A name goes from the field to the model, then on to the level question or, in an edit,
 * to the store, while dictation ends in the same draft. The fakes belong to the fixture and
 * outlive a deleted screen, so tests that open several screens in a loop delete each one before
 * the next.
 */
#include "app/components/actions/action_button.h"
#include "app/components/foundation/decorated_box.h"
#include "app/components/foundation/text_view.h"
#include "app/components/foundation/visual_element.h"
#include "app/components/pills/replay_button.h"
#include "app/components/profile/profile_level_choices.h"
#include "app/components/surfaces/send_button.h"
#include "app/conversation/client/language_model_exception.h"
#include "app/conversation/session/language_model_translation_service.h"
#include "app/core/state/application_state_store.h"
#include "app/core/state/stored_configuration.h"
#include "app/profile/profile_service.h"
#include "app/screens/setup/profile_setup/profile_composer.h"
#include "app/screens/setup/profile_setup/profile_setup_screen.h"
#include "app/speech/input/bounded_speech_recognition.h"
#include "app/speech/input/profile_speech_input_session.h"
#include "tests/support/accessibility_readers.h"
#include "tests/support/component_stage.h"
#include "tests/support/frame_pump.h"
#include "tests/support/pending_events.h"
#include "tests/support/qt_printers.h"
#include "tests/support/recording_diagnostic_store.h"
#include "tests/support/run_coroutine.h"
#include "tests/support/screenshot.h"
#include "tests/support/scripted_language_model.h"
#include "tests/support/scripted_profile_extraction_store.h"
#include "tests/support/scripted_state_saver.h"
#include "tests/support/scroll_bars.h"
#include "tests/support/shared_english_texts_loaded.h"
#include "tests/support/speech_input_fakes.h"
#include "tests/support/ui_lookup.h"

#include <QLineEdit>
#include <QScrollArea>
#include <QScrollBar>
#include <QTest>

#include <gtest/gtest.h>

namespace kelmora::test {
namespace {

const Tutor emma{.id = QStringLiteral("emma"), .name = QStringLiteral("Emma"), .voiceGender = TutorVoiceGender::female};

// Passing std::nullopt as the voice gives the case in which nothing is spoken. Without a profile
// the screen asks its questions as a first setup, even if the launch map names a field to edit.
UserConfiguration configuration(std::optional<QString> voice = QStringLiteral("voice.ava"),
                                std::optional<UserProfile> profile = std::nullopt)
{
    UserConfiguration stored;
    stored.usFemaleVoiceId = voice;
    stored.userProfile = profile;
    return stored;
}

// Members are built from top to bottom and destroyed in reverse, and many hold references to
// earlier ones, so a new fake belongs above whatever uses it.
class ProfileSetupScreenTest : public ::testing::Test {
protected:
    // The assertions compare whole English sentences, so the texts are loaded before a test opens
    // a screen.
    ProfileSetupScreenTest() { loadAppSharedEnglishTexts(); }

    // Builds a screen under the stage's window and returns once its first frames have run, so the
    // spoken question is already recorded. A test that calls this again must first delete the
    // previous screen, or lookups by id could find widgets of both.
    ProfileSetupScreen* open(UserConfiguration stored = configuration(), Tutor tutor = emma,
                             json::Json launchDebug = json::Json::object(), QSize size = QSize(1440, 1004))
    {
        // The store's loader copies this member when it runs, so it has to be set before load().
        loaded = ApplicationState::empty().copyWith({.userConfiguration = stored});
        runCoroutine(store.load());
        // The store outlives the screens of a looping test, so the map is compared with what the
        // store now holds and replaced when it differs. This also lets a row with an empty map
        // follow one with keys.
        if (launchDebugOf(store.data()) != launchDebug)
            store.setLaunchDebug(std::move(launchDebug));
        stage.window()->resize(size);
        screen = new ProfileSetupScreen(
            {.tutor = std::move(tutor),
             .store = store,
             .startSetup = [this](const std::optional<UserProfile>& existing) { return service.startSetup(existing); },
             .startProfileInput =
                 [this] {
                     // A new session is made for each dictation over the fixture's fakes, so
                     // whatever a test scripts on recognition applies to it. Recognition goes
                     // through the bounded wrapper, which is how the virtual clock can end a start
                     // that hangs.
                     return std::make_shared<ProfileSpeechInputSession>(ProfileSpeechInputDependencies{
                         .permissions = permissions,
                         .recognition = bounded,
                         .speechOutput = hostedOutput.speechOutput,
                         .interruptTutorSpeech = []() -> QCoro::Task<void> { co_return; }});
                 }},
            [this] { ++closes; }, stage.window());
        screen->setGeometry(QRect(QPoint(), size));
        screen->show();
        stage.show();
        settle();
        return screen;
    }

    // Lets queued work reach the widgets. Events run first, then three frames, then events again
    // for whatever the frames posted; an assertion made without this may see the state from before
    // the action.
    void settle()
    {
        runPendingEvents();
        pumpFrames(stage.frames(), 3);
        runPendingEvents();
    }

    // The texts the tutor was asked to speak, and "stop" where speech was cut short.
    QStringList speech() const
    {
        QStringList said;
        // Calls are read in the order they were made and other methods are skipped. A question
        // replayed during its first reading gives the question, "stop" and the question again.
        for (const FakeHost::Call& call : hostedOutput.host.calls()) {
            if (call.method == u"speak")
                said.append(call.arguments.value(QStringLiteral("text")).toString());
            if (call.method == u"stop")
                said.append(QStringLiteral("stop"));
        }
        return said;
    }

    QWidget* find(const char* id) { return ui::find(stage.window(), QString::fromUtf8(id)); }
    // Tests visibility relative to the window, so a hidden parent counts as hidden too. A missing
    // widget also gives false, which means EXPECT_FALSE(shown(...)) cannot tell a hidden element
    // from a mistyped id.
    bool shown(const char* id)
    {
        QWidget* widget = find(id);
        return widget && widget->isVisibleTo(stage.window());
    }
    // Sends real key events, which add to the text already there: typing "Ana" after three spaces
    // leaves "   Ana". The ASSERT leaves this helper, not the calling test, which runs on after a
    // failure.
    void type(const QString& text)
    {
        QLineEdit* field = screen->composer()->nameField();
        ASSERT_NE(field, nullptr);
        field->setFocus();
        QTest::keyClicks(field, text);
        settle();
    }
    // Presses with the mouse, and so takes the widget's own input path; accessiblePress below
    // takes the accessibility one.
    void click(const char* id)
    {
        QWidget* target = find(id);
        ASSERT_NE(target, nullptr) << id;
        QTest::mouseClick(target, Qt::LeftButton);
        settle();
    }
    // The shown widget whose accessibility node has the identifier.
    QWidget* node(const char* id)
    {
        for (QWidget* widget : stage.window()->findChildren<QWidget*>()) {
            const ui::SemanticsTag* tag = ui::semanticsTagOf(widget);
            // The first visible match wins, so a hidden widget with the same identifier does not
            // get in the way.
            if (tag && tag->spec().identifier == QString::fromUtf8(id) && widget->isVisibleTo(stage.window()))
                return widget;
        }
        return nullptr;
    }
    // Runs the action the node offers to assistive technology. The first call of pressAction()
    // fetches the action and the second pair of parentheses runs it, so its presence is asserted
    // in between.
    void accessiblePress(const char* id)
    {
        QWidget* target = node(id);
        ASSERT_NE(target, nullptr) << id;
        ui::SemanticsTag* tag = ui::semanticsTagOf(target);
        ASSERT_TRUE(tag->pressAction()) << id;
        tag->pressAction()();
        settle();
    }
    // True only if the accessibility node is shown, enabled and has an action, and the button
    // widget is enabled as well. If the two sides disagree the answer is false, as it is while
    // recording, when the node is hidden. The null check must stay first, because the rest reads
    // the node's tag.
    bool sendEnabled()
    {
        QWidget* send = node("chat-send");
        return send && ui::semanticsTagOf(send)->spec().enabled && bool(ui::semanticsTagOf(send)->pressAction())
            && stage.window()->findChild<SendButton*>()->isEnabled();
    }
    QString questionText(const char* id)
    {
        QWidget* bubble = find(id);
        if (!bubble)
            return {};
        // The id can sit on the bubble itself or on something inside it. In the first case the
        // text is the first TextView below the bubble; otherwise the found widget must itself be a
        // TextView. A missing bubble or a failed cast gives an empty string.
        auto* text = qobject_cast<ui::TextView*>(ui::find(bubble, QString::fromUtf8(id)) == bubble
                                                     ? bubble->findChild<ui::TextView*>()
                                                     : ui::find(bubble, QString::fromUtf8(id)));
        return text ? text->plainText() : QString();
    }

    // What the next store.load() will return; changing it afterwards does not touch a store
    // already loaded.
    ApplicationState loaded = ApplicationState::empty();
    test::ScriptedStateSaver saver;
    ApplicationStateStore store{[this]() -> QCoro::Task<ApplicationState> { co_return ApplicationState(loaded); },
                                saver.saver()};
    ScriptedLanguageModel model;
    // The learner language of the stage's scope.
    LanguageModelTranslationService translation{{model, [] { return Locale(QStringLiteral("en")); }}};
    ScriptedProfileExtractionStore diagnostics;
    ProfileService service{{model, store, translation, diagnostics}};
    ScriptedAudioPermissions permissions;
    ScriptedSpeechRecognition recognition;
    RecordingDiagnosticStore recognitionDiagnostics;
    // One clock for both the bounded recognition and the speech output, so it has to be declared
    // before them. Advancing it makes timeouts pass without waiting.
    std::shared_ptr<VirtualClock> clock = std::make_shared<VirtualClock>();
    BoundedSpeechRecognition bounded{
        {.recognition = recognition, .diagnostics = recognitionDiagnostics, .clock = *clock}};
    HostedSpeechOutput hostedOutput{clock};
    // Counts the calls of the screen's close callback.
    int closes = 0;
    // The stage goes before the services the screen uses.
    ComponentStage stage;
    // Points to the screen last opened, and dangles after a test deletes that screen until open()
    // sets it again.
    ProfileSetupScreen* screen = nullptr;
};

TEST_F(ProfileSetupScreenTest, TheLaunchDebugMapFreezesTheViewForACapture)
{
    // The defaults describe an untouched composer, so a row that stops after the field expects
    // idle mode, no draft and plain editing.
    struct Case {
        const char* name;
        json::Json map;
        ProfileField field;
        ProfileComposerMode mode = ProfileComposerMode::idle;
        bool transcribed = false;
        QString draft{};
        ProfileSetupStatus status = ProfileSetupStatus::editing;
    };
    // Several rows pin down what is ignored: an empty answered name, a mode that is a number,
    // composer keys once the level is asked, and an input error outside the transcribed mode. In
    // the last row editField brings back the name question although "Ana" is answered, but without
    // a stored profile it is not an edit.
    const Case cases[] = {
        {"no map", json::Json::object(), ProfileField::name},
        {"an answered name asks for the level", {{"ProfileSetupScreen.answeredName", "Ana"}}, ProfileField::level},
        {"an empty answered name is none", {{"ProfileSetupScreen.answeredName", ""}}, ProfileField::name},
        {"recording",
         {{"ProfileSetupScreen._composerMode", "recording"}},
         ProfileField::name,
         ProfileComposerMode::recording},
        {"processing",
         {{"ProfileSetupScreen._composerMode", "processing"}},
         ProfileField::name,
         ProfileComposerMode::processing},
        {"a mode that is no text", {{"ProfileSetupScreen._composerMode", 1}}, ProfileField::name},
        {"the level question takes no composer keys",
         {{"ProfileSetupScreen.answeredName", "Ana"}, {"ProfileSetupScreen._composerMode", "recording"}},
         ProfileField::level},
        {"a transcribed draft",
         {{"ProfileSetupScreen._composerMode", "transcribed"}, {"ProfileSetupScreen.composerDraft", "I am Ana"}},
         ProfileField::name,
         ProfileComposerMode::idle,
         true,
         QStringLiteral("I am Ana")},
        {"a transcribed draft the name was not read from",
         {{"ProfileSetupScreen._composerMode", "transcribed"},
          {"ProfileSetupScreen.composerDraft", "mumble"},
          {"ProfileSetupScreen.inputError", "name"}},
         ProfileField::name,
         ProfileComposerMode::idle,
         true,
         QStringLiteral("mumble"),
         ProfileSetupStatus::nameNeedsCorrection},
        {"the input error needs the transcribed mode",
         {{"ProfileSetupScreen._composerMode", "recording"}, {"ProfileSetupScreen.inputError", "name"}},
         ProfileField::name,
         ProfileComposerMode::recording},
        {"a forced field without a stored profile is no edit",
         {{"ProfileSetupScreen.editField", "name"}, {"ProfileSetupScreen.answeredName", "Ana"}},
         ProfileField::name},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        open(configuration(), emma, c.map);
        ProfileSetupScreenController& controller = screen->controller();
        EXPECT_EQ(controller.field(), c.field);
        EXPECT_FALSE(controller.editing());
        EXPECT_EQ(controller.composerMode(), c.mode);
        EXPECT_EQ(controller.transcribed(), c.transcribed);
        EXPECT_EQ(controller.draft(), c.draft);
        EXPECT_EQ(controller.state().status, c.status);
        // The session keeps its own copy of the text, which must match the composer's draft; rows
        // without a draft do not check it.
        if (!c.draft.isEmpty()) {
            EXPECT_EQ(controller.state().nameText, c.draft);
        }
        // The next row opens its screen in the same window, so this one has to be gone before
        // widgets are looked up by id.
        delete screen;
        settle();
    }
}

TEST_F(ProfileSetupScreenTest, TheNameQuestionIsSpokenAfterTheFirstFrameNamingTheTutor)
{
    struct Case {
        Tutor tutor;
        const char* name;
    };
    // The second tutor has both names and the question must contain "Hannah", which "Hana" could
    // not satisfy, so the English name takes precedence. Emma has none and is called by her plain
    // name.
    const Case cases[] = {
        {emma, "Emma"},
        {{.id = QStringLiteral("hana"), .name = QStringLiteral("Hana"), .englishName = QStringLiteral("Hannah")},
         "Hannah"},
    };
    for (const Case& c : cases) {
        // Drops what the previous row's screen recorded, so the list below holds this screen's
        // speech alone.
        hostedOutput.host.clearCalls();
        open(configuration(), c.tutor);
        const QString question = questionText("profile-question-name");
        EXPECT_TRUE(question.contains(QString::fromUtf8(c.name))) << question.toStdString();
        // A list of one item also proves that the question is not read twice.
        EXPECT_EQ(speech(), QStringList{question});
        delete screen;
        settle();
    }
}

TEST_F(ProfileSetupScreenTest, WithoutASavedVoiceNothingIsSpoken)
{
    open(configuration(std::nullopt));
    // Neither the opening nor an explicit replay may speak. speech() also lists stops, so the
    // empty list shows that none was recorded either.
    click("profile-question-name-replay");
    EXPECT_EQ(speech(), QStringList());
}

TEST_F(ProfileSetupScreenTest, ListenReplacesTheSpeechWithTheQuestionAtOnce)
{
    // The first reading is still under way when Listen is pressed.
    hostedOutput.host.hold(hostedOutput.channel, QStringLiteral("speak"));
    open();
    const QString question = questionText("profile-question-name");
    EXPECT_EQ(speech(), QStringList{question});
    click("profile-question-name-replay");
    // The "stop" between the two readings shows that the running speech is cut off; a second
    // reading that merely waited its turn would leave it out.
    EXPECT_EQ(speech(), (QStringList{question, QStringLiteral("stop"), question}));
}

TEST_F(ProfileSetupScreenTest, SendAndClearFollowTheDraft)
{
    open();
    EXPECT_FALSE(sendEnabled());
    EXPECT_FALSE(shown("profile-name-clear"));
    // Three spaces are a draft to the field but not to the send rule.
    type(QStringLiteral("   "));
    EXPECT_FALSE(sendEnabled());
    EXPECT_FALSE(shown("profile-name-clear"));
    type(QStringLiteral("Ana"));
    EXPECT_TRUE(sendEnabled());
    EXPECT_TRUE(shown("profile-name-clear"));
    // The value is shown as typed, leading spaces included; nothing is trimmed while the learner
    // is still writing.
    EXPECT_EQ(readAccessible(find("chat-input-value")).value, QStringLiteral("   Ana"));
    EXPECT_EQ(readAccessible(find("chat-send")).name, QStringLiteral("Send your name"));
    EXPECT_TRUE(screen->composer()->nameField()->hasFocus()) << "typing never rebuilds the field";
    click("profile-name-clear");
    EXPECT_EQ(screen->composer()->nameField()->text(), QString());
    EXPECT_FALSE(sendEnabled());
}

TEST_F(ProfileSetupScreenTest, AccessibilitySetsTheDraftThroughTheValueNode)
{
    open();
    QWidget* value = node("chat-input-value");
    ASSERT_NE(value, nullptr);
    ASSERT_TRUE(ui::semanticsTagOf(value)->setTextAction());
    // Sets the whole text at once, without key events. It must reach the visible field as well as
    // the session's nameText, or the learner would send something other than what is shown.
    ui::semanticsTagOf(value)->setTextAction()(QStringLiteral("Ana"));
    settle();
    EXPECT_EQ(screen->composer()->nameField()->text(), QStringLiteral("Ana"));
    EXPECT_EQ(screen->controller().state().nameText, QStringLiteral("Ana"));
    EXPECT_TRUE(sendEnabled());
}

TEST_F(ProfileSetupScreenTest, EditingTheLevelStoresItWithTheStoredNameAndShowsAFailedSave)
{
    const UserProfile stored{.name = QStringLiteral("Ana"), .englishLevel = EnglishLevel::beginner};
    open(configuration(QStringLiteral("voice.ava"), stored), emma,
         json::Json{{"ProfileSetupScreen.editField", "level"}});
    auto* choices = stage.window()->findChild<ProfileLevelChoices*>();
    ASSERT_NE(choices, nullptr);
    // Positions follow the order of the levels: index 3 is stored as advanced below, and index 2
    // as intermediate in a later test.
    QTest::mouseClick(choices->buttons()[3], Qt::LeftButton);
    settle();
    ASSERT_TRUE(storedConfiguration(store)->userProfile);
    EXPECT_EQ(storedConfiguration(store)->userProfile->name, QStringLiteral("Ana"));
    EXPECT_EQ(storedConfiguration(store)->userProfile->englishLevel, EnglishLevel::advanced);
    EXPECT_TRUE(shown("chat-messages")) << "the edit stays until the learner leaves it";
    EXPECT_FALSE(shown("profile-error-level"));
    // Set after the first save has gone through, so the second choice fails against a store that
    // already holds advanced. The new level must not stay behind there.
    saver.failEverySave();
    QTest::mouseClick(choices->buttons()[1], Qt::LeftButton);
    settle();
    EXPECT_TRUE(shown("profile-error-level"));
    EXPECT_EQ(storedConfiguration(store)->userProfile->englishLevel, EnglishLevel::advanced);
}

TEST_F(ProfileSetupScreenTest, TheLevelEditsCancelStandsCentredUnderTheLevelsAndLeaves)
{
    const UserProfile stored{.name = QStringLiteral("Ana"), .englishLevel = EnglishLevel::beginner};
    open(configuration(QStringLiteral("voice.ava"), stored), emma,
         json::Json{{"ProfileSetupScreen.editField", "level"}});
    auto* choices = stage.window()->findChild<ProfileLevelChoices*>();
    ASSERT_NE(choices, nullptr);
    auto* cancel = qobject_cast<ActionButton*>(ui::find(stage.window(), QStringLiteral("profile-edit-cancel")));
    ASSERT_NE(cancel, nullptr);
    ASSERT_TRUE(cancel->isVisible());
    EXPECT_EQ(cancel->size(), QSize(98, 48));
    QWidget* column = cancel->parentWidget();
    const QPoint at = cancel->mapTo(column, QPoint());
    EXPECT_GT(at.y(), choices->mapTo(column, QPoint()).y() + choices->height());
    // Twice the left edge plus the width equals the column's width when the button is centred. The
    // 1 allows for an odd remainder: in a column of 901 a button of 98 would start at 401.5, and
    // starting at 401 gives 802 + 98 = 900.
    EXPECT_LE(std::abs(2 * at.x() + cancel->width() - column->width()), 1);
    EXPECT_FALSE(shown("profile-composer")) << "the level question's dock is empty";
    QTest::mouseClick(cancel, Qt::LeftButton);
    // There is no settle() here, so the close callback has to run within the click itself.
    EXPECT_EQ(closes, 1);
}

TEST_F(ProfileSetupScreenTest, AnAcceptedNameAsksForTheLevelAndSpeaksItOnce)
{
    open();
    type(QStringLiteral("I'm Ana"));
    // The name question was spoken on opening; clearing it leaves just the level question for the
    // check at the end.
    hostedOutput.host.clearCalls();
    accessiblePress("chat-send");
    EXPECT_EQ(model.nameInputs, QStringList{QStringLiteral("I'm Ana")});
    // The model's answer is still pending here, so this sees the lock that extraction puts on
    // sending.
    EXPECT_FALSE(sendEnabled()) << "locked while the name is read";
    model.names.answer(QStringLiteral("Ana"));
    settle();
    EXPECT_NE(find("profile-question-level"), nullptr);
    EXPECT_TRUE(shown("profile-level-options"));
    EXPECT_TRUE(shown("profile-level-composer-dock"));
    EXPECT_FALSE(shown("chat-input-field"));
    EXPECT_EQ(speech(), QStringList{questionText("profile-question-level")});
}

TEST_F(ProfileSetupScreenTest, NoValidNameShowsTheParseErrorInRedAndTypingClearsIt)
{
    open();
    type(QStringLiteral("hello there"));
    accessiblePress("chat-send");
    // An empty optional is a proper answer saying that no name was found, unlike a failed request.
    model.names.answer(std::nullopt);
    settle();
    auto* error = findElement<ui::TextView>(stage.window(), QStringLiteral("profile-error-name"));
    ASSERT_NE(error, nullptr);
    EXPECT_TRUE(error->isVisibleTo(stage.window()));
    EXPECT_EQ(error->plainText(),
              QStringLiteral("Your name couldn't be read. Type just your name or a full sentence and try again."));
    EXPECT_TRUE(shown("composer-rerecord-button"));
    // One more character changes the draft and puts the session back to editing, which takes away
    // both the error and the offer to record again.
    type(QStringLiteral("!"));
    // The lookup result is used without a null check, so the error element has to stay in the tree
    // and merely be hidden.
    EXPECT_FALSE(find("profile-error-name")->isVisibleTo(stage.window()));
    EXPECT_TRUE(shown("composer-mic-button"));
}

TEST_F(ProfileSetupScreenTest, ADraftTypedWhileTheNameIsReadIsKept)
{
    open();
    type(QStringLiteral("Ana"));
    accessiblePress("chat-send");
    // Sending is locked during extraction but the field is not. The late answer concerns "Ana" and
    // must not overwrite the "Anabel" that now stands there.
    type(QStringLiteral("bel"));
    model.names.answer(std::nullopt);
    settle();
    EXPECT_EQ(screen->controller().state().nameText, QStringLiteral("Anabel"));
    EXPECT_EQ(screen->composer()->nameField()->text(), QStringLiteral("Anabel"));
}

TEST_F(ProfileSetupScreenTest, DictationFillsTheDraftForReview)
{
    open();
    // The spaces at both ends are there to be trimmed: the field ends up with "my name is Ana".
    recognition.transcript = QStringLiteral("  my name is Ana ");
    accessiblePress("composer-mic-button");
    EXPECT_TRUE(shown("composer-recording"));
    EXPECT_TRUE(shown("composer-stop-recording"));
    EXPECT_FALSE(shown("chat-send"));
    EXPECT_TRUE(shown("composer-recording-status"));
    accessiblePress("composer-stop-recording");
    EXPECT_TRUE(shown("composer-idle"));
    EXPECT_EQ(screen->composer()->nameField()->text(), QStringLiteral("my name is Ana"));
    // Recording again is offered here because the draft was transcribed, not because of an error.
    EXPECT_TRUE(shown("composer-rerecord-button"));
    EXPECT_EQ(findElement<ui::TextView>(stage.window(), QStringLiteral("composer-hint"))->plainText(),
              QStringLiteral("Check the text before sending - you can correct it or record it again."));
    EXPECT_TRUE(sendEnabled());
}

TEST_F(ProfileSetupScreenTest, DictationFailuresShowTheirTextsAndReturnToIdle)
{
    struct Case {
        const char* name;
        const char* transcript;
        std::optional<QString> stopFailure;
        const char* error;
    };
    // A blank transcript is reported as an unreadable name, a failed stop as failed recognition.
    // In the second row "Ana" is scripted as well, yet the field must stay empty.
    const Case cases[] = {
        {"a blank transcript", "   ", std::nullopt,
         "Your name couldn't be read. Type just your name or a full sentence and try again."},
        {"a failed stop", "Ana", QStringLiteral("speech_recognition_failed"),
         "Speech couldn't be recognized. Try recording again."},
    };
    for (const Case& c : cases) {
        open();
        recognition.transcript = QString::fromUtf8(c.transcript);
        recognition.stopFailure = c.stopFailure;
        accessiblePress("composer-mic-button");
        accessiblePress("composer-stop-recording");
        EXPECT_TRUE(shown("composer-idle")) << c.name;
        auto* error = findElement<ui::TextView>(stage.window(), QStringLiteral("profile-error-name"));
        ASSERT_NE(error, nullptr);
        EXPECT_EQ(error->plainText(), QString::fromUtf8(c.error)) << c.name;
        EXPECT_EQ(screen->composer()->nameField()->text(), QString()) << c.name;
        EXPECT_TRUE(shown("composer-mic-button")) << c.name << ": the microphone stays available";
        delete screen;
        recognition.stopFailure.reset();
        settle();
    }
}

TEST_F(ProfileSetupScreenTest, ADictationErrorOutlivesTypingUntilTheNextDictationStarts)
{
    open();
    recognition.transcript = QStringLiteral("   ");
    accessiblePress("composer-mic-button");
    accessiblePress("composer-stop-recording");
    ASSERT_TRUE(shown("profile-error-name"));
    // Unlike the error for a name the model could not find, this one comes from the dictation and
    // not from the session's status, so a changed draft does not clear it.
    type(QStringLiteral("Ana"));
    EXPECT_TRUE(shown("profile-error-name")) << "typing leaves the dictation's error";
    EXPECT_EQ(findElement<ui::TextView>(stage.window(), QStringLiteral("composer-hint"))->plainText(),
              QStringLiteral("Press the microphone and speak - or type in the field next to it."));
    // Starting a new dictation is what removes the old error, already while recording and before
    // there is a result.
    accessiblePress("composer-mic-button");
    EXPECT_TRUE(shown("composer-recording"));
    EXPECT_FALSE(shown("profile-error-name"));
}

TEST_F(ProfileSetupScreenTest, AStartThatTimesOutShowsTheRecognitionError)
{
    open();
    // The start stays pending, so nothing but the time limit can end this attempt.
    recognition.holdStarts = true;
    accessiblePress("composer-mic-button");
    // Seven seconds of virtual time have to reach the start limit; a longer limit would leave the
    // composer out of idle and fail the test.
    clock->advance(std::chrono::seconds(7));
    settle();
    EXPECT_TRUE(shown("composer-idle"));
    EXPECT_EQ(findElement<ui::TextView>(stage.window(), QStringLiteral("profile-error-name"))->plainText(),
              QStringLiteral("Speech couldn't be recognized. Try recording again."));
}

TEST_F(ProfileSetupScreenTest, ChoosingALevelSavesTheProfileAndLeavesAnEmptyView)
{
    open();
    type(QStringLiteral("Ana"));
    accessiblePress("chat-send");
    model.names.answer(QStringLiteral("Ana"));
    settle();
    auto* choices = stage.window()->findChild<ProfileLevelChoices*>();
    ASSERT_NE(choices, nullptr);
    // Keeps the save pending, so that the locked levels can be observed before it completes.
    saver.hold();
    QTest::mouseClick(choices->buttons()[2], Qt::LeftButton);
    settle();
    EXPECT_FALSE(choices->buttons()[0]->isEnabled()) << "the levels wait while saving";
    // Holding is switched off for later saves first; the one already waiting is then completed by
    // hand.
    saver.hold(false);
    saver.succeedOldest();
    settle();
    ASSERT_TRUE(storedConfiguration(store)->userProfile);
    EXPECT_EQ(storedConfiguration(store)->userProfile->name, QStringLiteral("Ana"));
    EXPECT_EQ(storedConfiguration(store)->userProfile->englishLevel, EnglishLevel::intermediate);
    // A first setup clears the view once the profile is saved, whereas an edit keeps its messages
    // until the learner leaves.
    EXPECT_FALSE(shown("chat-messages"));
}

TEST_F(ProfileSetupScreenTest, TheLevelLegendIsAtMost900WideAndCentred)
{
    open();
    type(QStringLiteral("Ana"));
    accessiblePress("chat-send");
    model.names.answer(QStringLiteral("Ana"));
    settle();
    auto* legend = stage.window()->findChild<ProfileLevelLegend*>();
    ASSERT_NE(legend, nullptr);
    ASSERT_TRUE(legend->isVisible());
    QWidget* column = legend->parentWidget();
    // A column of 900 or less would not show whether the legend's width is capped, so this is
    // checked first.
    ASSERT_GT(column->width(), 900);
    // The card is the box inside the legend, measured in the column's coordinates, since the
    // legend widget itself may be wider than what it draws.
    const QRect card(legend->box()->mapTo(column, QPoint()), legend->box()->size());
    EXPECT_EQ(card.width(), 900);
    EXPECT_LE(std::abs(2 * card.x() + card.width() - column->width()), 1) << card.x();
    EXPECT_EQ(card.height(), legend->height());
}

TEST_F(ProfileSetupScreenTest, AFailedSaveShowsTheSaveErrorUnderTheLevels)
{
    open();
    type(QStringLiteral("Ana"));
    accessiblePress("chat-send");
    model.names.answer(QStringLiteral("Ana"));
    settle();
    saver.failEverySave();
    QTest::mouseClick(stage.window()->findChild<ProfileLevelChoices*>()->buttons()[0], Qt::LeftButton);
    settle();
    EXPECT_TRUE(shown("profile-error-level"));
    // The lock taken for saving must be released after a failure, so that the learner can choose
    // again.
    EXPECT_TRUE(stage.window()->findChild<ProfileLevelChoices*>()->buttons()[0]->isEnabled());
}

TEST_F(ProfileSetupScreenTest, EditingTheNameStoresItWithTheStoredLevel)
{
    const UserProfile stored{.name = QStringLiteral("Ana"), .englishLevel = EnglishLevel::advanced};
    open(configuration(QStringLiteral("voice.ava"), stored), emma,
         json::Json{{"ProfileSetupScreen.editField", "name"}});
    EXPECT_EQ(screen->composer()->nameField()->text(), QStringLiteral("Ana"));
    EXPECT_NE(node("profile-edit-cancel"), nullptr) << "Cancel stands in the hint row";
    // The field starts with the stored "Ana", so the added letters make "Anabel".
    type(QStringLiteral("bel"));
    accessiblePress("chat-send");
    model.names.answer(QStringLiteral("Anabel"));
    settle();
    const std::optional<UserProfile> saved = storedConfiguration(store)->userProfile;
    ASSERT_TRUE(saved);
    EXPECT_EQ(saved->name, QStringLiteral("Anabel"));
    // Only the name was asked for; the level has to be carried over from the stored profile.
    EXPECT_EQ(saved->englishLevel, EnglishLevel::advanced);
    QTest::mouseClick(node("profile-edit-cancel"), Qt::LeftButton);
    // A count of one after Cancel also shows that the successful save did not close the screen by
    // itself.
    EXPECT_EQ(closes, 1);
}

TEST_F(ProfileSetupScreenTest, AnEditedNameThatCannotBeSavedShowsTheSaveError)
{
    const UserProfile stored{.name = QStringLiteral("Ana"), .englishLevel = EnglishLevel::advanced};
    open(configuration(QStringLiteral("voice.ava"), stored), emma,
         json::Json{{"ProfileSetupScreen.editField", "name"}});
    // Reading the name succeeds here and storing it fails, so the error sits under the name
    // question but has the wording for saving.
    saver.failEverySave();
    type(QStringLiteral("bel"));
    accessiblePress("chat-send");
    model.names.answer(QStringLiteral("Anabel"));
    settle();
    auto* error = findElement<ui::TextView>(stage.window(), QStringLiteral("profile-error-name"));
    ASSERT_NE(error, nullptr);
    EXPECT_TRUE(error->isVisibleTo(stage.window()));
    EXPECT_EQ(error->plainText(), QStringLiteral("Your details couldn't be saved. Try again."));
    // The failed save must leave the stored name as it was.
    EXPECT_EQ(storedConfiguration(store)->userProfile->name, QStringLiteral("Ana"));
}

TEST_F(ProfileSetupScreenTest, TextsFromTheLearnerAreShownPlainAndTheMessagesScrollWhenLow)
{
    // A height of 400 is too low for the level question with its options, which forces the
    // messages to scroll.
    open(configuration(), emma, json::Json::object(), QSize(1440, 400));
    // Text that looks like markup has to come back character for character, not rendered as rich
    // text.
    type(QStringLiteral("<img src=x>"));
    EXPECT_EQ(readAccessible(find("chat-input-value")).value, QStringLiteral("<img src=x>"));
    accessiblePress("chat-send");
    model.names.answer(QStringLiteral("Ana"));
    settle();
    QScrollArea* messages = screen->messages();
    EXPECT_GT(messages->widget()->height(), messages->viewport()->height());
    EXPECT_GT(messages->verticalScrollBar()->maximum(), 0);
}

TEST_F(ProfileSetupScreenTest, TheQuestionIsTranslatedOnAskAndAFailureOffersARetry)
{
    open();
    const QString question = questionText("profile-question-name");
    click("profile-question-name-translation-action");
    // The request carries the question as shown, and none was made before the press.
    EXPECT_EQ(model.translatedTexts, QStringList{question});
    EXPECT_FALSE(shown("profile-question-name-translation-card")) << "nothing while it loads";
    model.translations.fail(std::make_exception_ptr(LanguageModelException({.code = QStringLiteral("network_error")})));
    settle();
    EXPECT_TRUE(shown("profile-question-name-translation-retry"));
    ActionButton* retry = nullptr;
    // More than one widget can answer to this id. The loop keeps the first that is an
    // ActionButton, because the cast gives null for the others.
    for (QWidget* candidate : ui::findAll(stage.window(), QStringLiteral("profile-question-name-translation-retry")))
        retry = retry ? retry : qobject_cast<ActionButton*>(candidate);
    ASSERT_NE(retry, nullptr);
    QTest::mouseClick(retry, Qt::LeftButton);
    settle();
    // Pressing retry must have sent a second request before the next line answers it.
    ASSERT_EQ(model.translatedTexts.size(), 2);
    model.translations.answer(QStringLiteral("Jak masz na imi\u0119?"));
    settle();
    EXPECT_TRUE(shown("profile-question-name-translation-card"));
    EXPECT_FALSE(shown("profile-question-name-translation-retry"));
    auto* translate = qobject_cast<ReplayButton*>(
        findElement(stage.window(), QStringLiteral("profile-question-name-translation-action")));
    ASSERT_NE(translate, nullptr);
    // The empty action is what makes the click below harmless: the number of requests stays at
    // two.
    EXPECT_FALSE(translate->props().press) << "present, but without an action while a translation is shown";
    click("profile-question-name-translation-action");
    EXPECT_EQ(model.translatedTexts.size(), 2) << "a shown translation is not asked for again";
}

TEST_F(ProfileSetupScreenTest, TheMessagesScrollUnderTheProductsBarAlone)
{
    open();
    // The platform's own bars must stay hidden, so that the overlay bar is the only one and
    // appears just while scrolling.
    EXPECT_TRUE(platformScrollBarsShown(stage.window()).isEmpty());
    ASSERT_NE(overlayBarOf(screen->messages()), nullptr);
    EXPECT_EQ(overlayBarOf(screen->messages())->visibility(), ui::ThumbVisibility::whileScrolling);
}

TEST_F(ProfileSetupScreenTest, BackLeavesTheScreen)
{
    open();
    click("back-button");
    EXPECT_EQ(closes, 1);
}

TEST_F(ProfileSetupScreenTest, ScreenshotsOfEachComposerMode)
{
    open();
    type(QStringLiteral("Ana"));
    // The screenshots are checked for having been saved, not for what they show, so a changed look
    // does not fail this test.
    EXPECT_FALSE(saveScreenshot(stage.window(), QStringLiteral("profile_setup_idle")).isEmpty());
    accessiblePress("composer-mic-button");
    EXPECT_FALSE(saveScreenshot(stage.window(), QStringLiteral("profile_setup_recording")).isEmpty());
    // Holding the stop keeps the composer in processing long enough to be captured; otherwise it
    // would go straight on to the transcribed draft.
    recognition.holdStops = true;
    accessiblePress("composer-stop-recording");
    EXPECT_FALSE(saveScreenshot(stage.window(), QStringLiteral("profile_setup_processing")).isEmpty());
    recognition.transcript = QStringLiteral("my name is Ana");
    // Completing the held stop ends processing; settle() then lets the transcript reach the field
    // before the next picture.
    recognition.heldStops.first().complete();
    settle();
    EXPECT_FALSE(saveScreenshot(stage.window(), QStringLiteral("profile_setup_transcribed")).isEmpty());
    accessiblePress("chat-send");
    model.names.answer(QStringLiteral("Ana"));
    settle();
    EXPECT_FALSE(saveScreenshot(stage.window(), QStringLiteral("profile_setup_level")).isEmpty());
}

} // namespace
} // namespace kelmora::test
