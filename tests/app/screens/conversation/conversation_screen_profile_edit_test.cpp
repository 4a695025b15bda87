#include "app/screens/conversation/history/conversation_history_props.h"
#include "tests/app/screens/conversation/conversation_screen_fixture.h"

namespace kelmora::test {
namespace {

using namespace std::chrono_literals;

class ProfileEditTest : public ConversationScreenTest {
protected:
    void SetUp() override
    {
        ConversationScreenTest::SetUp();
        compose(stateWith({exchangeTurn("turn-1")}));
        openScreen();
    }

    UserProfile storedProfile() const { return *store->data()->userConfiguration()->userProfile; }
};

TEST_F(ProfileEditTest, StartingANameEditPutsTheStoredNameInTheDraftAndAsksTheQuestion)
{
    controller->openProfileMenu();
    controller->startProfileEdit(ProfileEdit::name);
    EXPECT_EQ(fields().profileEdit, ProfileEdit::name);
    EXPECT_FALSE(fields().profileOpen);
    EXPECT_EQ(fields().profileEditGeneration, 1u);
    EXPECT_EQ(controller->profileDraft()->text(), QStringLiteral("Ola"));
    EXPECT_EQ(fields().selectedLevel, std::nullopt);
    settleScreen(300ms);
    EXPECT_EQ(spokenTexts(), QStringList{profileEditQuestion(ProfileEdit::name)});
}

TEST_F(ProfileEditTest, AnUnchangedNameFinishesTheEditWithoutAskingTheModel)
{
    controller->startProfileEdit(ProfileEdit::name);
    controller->profileDraft()->setTextWithCaretAtEnd(QStringLiteral("  Ola "));
    controller->saveProfileEdit();
    settleScreen(300ms);
    EXPECT_EQ(fields().profileEdit, ProfileEdit::none);
    EXPECT_EQ(fields().profileEditGeneration, 2u);
    EXPECT_TRUE(model.answers.nameInputs.isEmpty());
    EXPECT_EQ(controller->profileDraft()->text(), QString());
}

TEST_F(ProfileEditTest, ANameTheModelCannotReadKeepsTheEditOpenUntilTheDraftChanges)
{
    struct Case {
        const char* name;
        std::function<void(ScriptedLanguageModel&)> answer;
    };
    const QList<Case> cases{
        {"no usable name", [](ScriptedLanguageModel& m) { m.names.answer(std::nullopt); }},
        {"the model failed",
         [](ScriptedLanguageModel& m) {
             m.names.fail(std::make_exception_ptr(modelFailure(QStringLiteral("worker_timeout"))));
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        controller->startProfileEdit(ProfileEdit::name);
        controller->profileDraft()->setTextWithCaretAtEnd(QStringLiteral("whatever"));
        controller->saveProfileEdit();
        settleScreen(100ms);
        c.answer(model.answers);
        settleScreen(5s);
        EXPECT_EQ(fields().profileEdit, ProfileEdit::name);
        EXPECT_EQ(fields().profileError, english->profileNameParseError());
        controller->clearProfileErrorForChangedDraft();
        EXPECT_EQ(fields().profileError, std::nullopt);
        controller->cancelProfileEdit();
        settleScreen(100ms);
        ASSERT_EQ(fields().profileEdit, ProfileEdit::none);
    }
    EXPECT_EQ(storedProfile().name, QStringLiteral("Ola"));
}

TEST_F(ProfileEditTest, ANewNameIsSavedAndEndsTheEdit)
{
    controller->startProfileEdit(ProfileEdit::name);
    controller->profileDraft()->setTextWithCaretAtEnd(QStringLiteral("Call me Anna"));
    controller->saveProfileEdit();
    settleScreen(100ms);
    model.answers.names.answer(QStringLiteral("Anna"));
    settleScreen(500ms);
    EXPECT_EQ(storedProfile().name, QStringLiteral("Anna"));
    EXPECT_EQ(fields().profileEdit, ProfileEdit::none);
}

TEST_F(ProfileEditTest, TheLevelIsSavedOnlyByItsOwnAction)
{
    controller->startProfileEdit(ProfileEdit::level);
    EXPECT_EQ(fields().selectedLevel, EnglishLevel::intermediate);
    controller->selectLevel(EnglishLevel::advanced);
    controller->saveProfileEdit();
    settleScreen(300ms);
    EXPECT_EQ(fields().profileEdit, ProfileEdit::none) << "the send action ends a level edit";
    EXPECT_EQ(storedProfile().englishLevel, EnglishLevel::intermediate);

    controller->startProfileEdit(ProfileEdit::level);
    controller->selectLevel(EnglishLevel::advanced);
    controller->saveLevelProfileEdit();
    settleScreen(300ms);
    EXPECT_EQ(storedProfile().englishLevel, EnglishLevel::advanced);
    EXPECT_EQ(fields().profileEdit, ProfileEdit::none);
}

TEST_F(ProfileEditTest, AFailedLevelSaveKeepsTheEditWithTheShortError)
{
    controller->startProfileEdit(ProfileEdit::level);
    controller->selectLevel(EnglishLevel::beginner);
    disk.failEverySave();
    controller->saveLevelProfileEdit();
    settleScreen(300ms);
    EXPECT_EQ(fields().profileEdit, ProfileEdit::level);
    EXPECT_EQ(fields().profileError, english->conversationProfileSaveShortError());
}

TEST_F(ProfileEditTest, ProfileQuestionTranslationsAreForgottenWhenAnEditStartsAndEnds)
{
    const QString questionKey = StaticTranslationKey::profileQuestion(ProfileEdit::name);
    controller->startProfileEdit(ProfileEdit::name);
    controller->translateStaticTutorText(questionKey, profileEditQuestion(ProfileEdit::name));
    controller->translateStaticTutorText(StaticTranslationKey::greeting, QStringLiteral("Hi, I'm Mila!"));
    settleScreen(100ms);
    model.answers.translations.fail(std::make_exception_ptr(modelFailure(QStringLiteral("worker_timeout"))));
    model.answers.translations.answer(QStringLiteral("Cześć!"));
    settleScreen(100ms);
    ASSERT_TRUE(fields().failedStaticTranslations.contains(questionKey));

    controller->cancelProfileEdit();
    settleScreen(100ms);
    controller->startProfileEdit(ProfileEdit::name);
    EXPECT_FALSE(fields().failedStaticTranslations.contains(questionKey));
    EXPECT_EQ(fields().staticTranslations.value("pl").value(StaticTranslationKey::greeting), QStringLiteral("Cześć!"))
        << "other fixed texts keep their translations";
}

TEST_F(ProfileEditTest, ADictatedAnswerLandsTrimmedInTheDraftAndABlankOneIsAnError)
{
    struct Case {
        QString heard;
        ComposerMode mode;
        QString draft;
        bool error;
    };
    for (const Case& c :
         {Case{"  Anna  ", ComposerMode::transcribed, "Anna", false}, Case{"   ", ComposerMode::idle, "Ola", true}}) {
        controller->startProfileEdit(ProfileEdit::name);
        controller->profileMicrophone();
        settleScreen(300ms);
        ASSERT_EQ(fields().composerMode, ComposerMode::recording);
        recognition.transcript = c.heard;
        controller->profileMicrophone();
        settleScreen(300ms);
        EXPECT_EQ(fields().composerMode, c.mode);
        EXPECT_EQ(controller->profileDraft()->text(), c.draft);
        EXPECT_EQ(fields().profileError.has_value(), c.error);
        controller->cancelProfileEdit();
        settleScreen(300ms);
    }
}

TEST_F(ProfileEditTest, ADictationOfAnEarlierEditIsDropped)
{
    controller->startProfileEdit(ProfileEdit::name);
    controller->profileMicrophone();
    settleScreen(300ms);
    ASSERT_EQ(fields().composerMode, ComposerMode::recording);
    recognition.holdStops = true;
    recognition.transcript = QStringLiteral("Anna");
    controller->profileMicrophone();
    settleScreen(300ms);
    ASSERT_EQ(fields().composerMode, ComposerMode::processing);

    // The learner leaves and opens another edit while the stop is still under way.
    controller->cancelProfileEdit();
    settleScreen(100ms);
    controller->startProfileEdit(ProfileEdit::name);
    for (SharedCompletion<void>& stop : recognition.heldStops)
        stop.complete();
    settleScreen(300ms);
    EXPECT_EQ(fields().composerMode, ComposerMode::idle);
    EXPECT_EQ(controller->profileDraft()->text(), QStringLiteral("Ola"));
    EXPECT_EQ(fields().profileError, std::nullopt);
}

TEST_F(ProfileEditTest, ACancelThatEndsAfterAnotherEditBeganLeavesThatEditOpen)
{
    controller->startProfileEdit(ProfileEdit::name);
    controller->profileMicrophone();
    settleScreen(300ms);
    ASSERT_EQ(fields().composerMode, ComposerMode::recording);
    recognition.holdCancels = true;
    controller->cancelProfileEdit();
    settleScreen(100ms);
    ASSERT_EQ(recognition.heldCancels.size(), 1);

    controller->startProfileEdit(ProfileEdit::level);
    recognition.heldCancels[0].complete();
    settleScreen(300ms);
    EXPECT_EQ(fields().profileEdit, ProfileEdit::level);
    EXPECT_EQ(fields().selectedLevel, EnglishLevel::intermediate);
}

TEST_F(ProfileEditTest, ASaveThatEndsAfterAnotherEditBeganLeavesThatEditAlone)
{
    struct Case {
        const char* name;
        ProfileEdit saved;
        ProfileEdit next;
        std::function<void()> save;
        std::function<void()> answer;
    };
    const Case cases[] = {
        {"a name the model reads", ProfileEdit::name, ProfileEdit::level,
         [this] {
             controller->profileDraft()->setTextWithCaretAtEnd(QStringLiteral("Call me Anna"));
             controller->saveProfileEdit();
         },
         [this] { model.answers.names.answer(QStringLiteral("Anna")); }},
        {"a name the model cannot read", ProfileEdit::name, ProfileEdit::level,
         [this] {
             controller->profileDraft()->setTextWithCaretAtEnd(QStringLiteral("Call me Anna"));
             controller->saveProfileEdit();
         },
         [this] { model.answers.names.answer(std::nullopt); }},
        {"a level that is stored", ProfileEdit::level, ProfileEdit::name,
         [this] {
             disk.hold();
             controller->selectLevel(EnglishLevel::advanced);
             controller->saveLevelProfileEdit();
         },
         [this] { disk.succeedOldest(); }},
        {"a level the disk refuses", ProfileEdit::level, ProfileEdit::name,
         [this] {
             disk.hold();
             controller->selectLevel(EnglishLevel::beginner);
             controller->saveLevelProfileEdit();
         },
         [this] { disk.failOldest(); }},
    };
    for (const Case& c : cases) {
        controller->startProfileEdit(c.saved);
        c.save();
        settleScreen(100ms);
        controller->cancelProfileEdit();
        settleScreen(100ms);
        controller->startProfileEdit(c.next);
        c.answer();
        disk.hold(false);
        settleScreen(500ms);
        EXPECT_EQ(fields().profileEdit, c.next) << c.name;
        EXPECT_EQ(fields().profileError, std::nullopt) << c.name;
        controller->cancelProfileEdit();
        settleScreen(100ms);
    }
}

TEST_F(ProfileEditTest, ReplayingTheQuestionWithoutATutorVoiceReachesTheErrorSink)
{
    controller->dispose();
    UserConfiguration configuration = testConfiguration();
    configuration.usFemaleVoiceId.reset();
    compose(ApplicationState(ApplicationState::Values{.userConfiguration = configuration}));
    openScreen();
    controller->replayProfileQuestion(profileEditQuestion(ProfileEdit::name));
    settleScreen(100ms);
    ASSERT_EQ(sunk.size(), 1);
    EXPECT_EQ(sunk[0].message, QStringLiteral("The tutor voice is not configured for this dialect."));
}

TEST_F(ProfileEditTest, ASeededProfileErrorWaitsForTheTexts)
{
    controller->dispose();
    openScreenWithLaunchDebug(
        json::Json{{"ConversationScreen._profileEdit", "level"}, {"ConversationScreen.profileInputError", "level"}});
    EXPECT_EQ(fields().profileEdit, ProfileEdit::level);
    EXPECT_EQ(fields().selectedLevel, EnglishLevel::intermediate);
    EXPECT_EQ(fields().profileError, english->profileSaveError());
    EXPECT_EQ(fields().pendingProfileInputError, std::nullopt);
}

TEST_F(ProfileEditTest, ASeededNameEditTakesTheSeededDraftInsteadOfTheMessage)
{
    controller->dispose();
    for (const bool draftSeeded : {false, true}) {
        json::Json seeds{{"ConversationScreen._profileEdit", "name"}};
        if (draftSeeded)
            seeds["ConversationScreen.composerDraft"] = "Anna";
        openScreenWithLaunchDebug(seeds);
        EXPECT_EQ(controller->profileDraft()->text(), draftSeeded ? QStringLiteral("Anna") : QStringLiteral("Ola"));
        EXPECT_EQ(controller->messageDraft()->text(), QString());
        EXPECT_EQ(fields().selectedLevel, std::nullopt);
        controller->dispose();
    }
}

} // namespace
} // namespace kelmora::test
