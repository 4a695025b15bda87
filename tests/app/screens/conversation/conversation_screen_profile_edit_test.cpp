#include "app/screens/conversation/history/conversation_history_props.h"
#include "tests/app/screens/conversation/conversation_screen_fixture.h"

namespace kelmora::test {
namespace {

using namespace std::chrono_literals;

class ProfileEditTest : public ConversationScreenTest {
protected:
    // The state has to be composed before the screen opens, because the screen is opened on it.
    // One exchange turn is already there, so the edits take place in a conversation that has
    // begun.
    void SetUp() override
    {
        ConversationScreenTest::SetUp();
        compose(stateWith({exchangeTurn("turn-1")}));
        openScreen();
    }

    // Reads the profile from the store rather than from the screen's fields, so it shows what was
    // really saved. The optional is dereferenced unchecked, so a profile must be present.
    UserProfile storedProfile() const { return *store->data()->userConfiguration()->userProfile; }
};

TEST_F(ProfileEditTest, StartingANameEditPutsTheStoredNameInTheDraftAndAsksTheQuestion)
{
    // Taken before the edit starts, so the later check can show that starting an edit moves the
    // generation on.
    const GenerationGuard::Token beforeTheEdit = controller->profileEdit().generation().token();
    controller->openProfileMenu();
    controller->profileEdit().start(ProfileEdit::name);
    EXPECT_EQ(fields().profileEdit.edit, ProfileEdit::name);
    // The menu was opened just above, so starting the edit must also close it.
    EXPECT_FALSE(fields().profileOpen);
    EXPECT_FALSE(beforeTheEdit.current()) << "a step begun before the edit is stale";
    EXPECT_EQ(controller->profileDraft()->text(), QStringLiteral("Ola"));
    EXPECT_EQ(fields().profileEdit.selectedLevel, std::nullopt);
    settleScreen(300ms);
    // The whole list is compared: the question must be spoken once, with nothing else before or
    // after it.
    EXPECT_EQ(spokenTexts(), QStringList{profileEditQuestion(ProfileEdit::name)});
}

TEST_F(ProfileEditTest, AnUnchangedNameFinishesTheEditWithoutAskingTheModel)
{
    controller->profileEdit().start(ProfileEdit::name);
    const GenerationGuard::Token ofTheEdit = controller->profileEdit().generation().token();
    // Differs from the stored name by surrounding spaces alone. The edit must still count it as
    // unchanged, so no name request reaches the model and the draft ends empty.
    controller->profileDraft()->setTextWithCaretAtEnd(QStringLiteral("  Ola "));
    controller->profileEdit().save();
    settleScreen(300ms);
    EXPECT_EQ(fields().profileEdit.edit, ProfileEdit::none);
    EXPECT_FALSE(ofTheEdit.current()) << "ending the edit makes its steps stale";
    EXPECT_TRUE(model.answers.nameInputs.isEmpty());
    EXPECT_EQ(controller->profileDraft()->text(), QString());
}

TEST_F(ProfileEditTest, ANameTheModelCannotReadKeepsTheEditOpenUntilTheDraftChanges)
{
    struct Case {
        const char* name;
        std::function<void(ScriptedLanguageModel&)> answer;
    };
    // Two different outcomes, an answer without a name and a failed request, must end in the same
    // error and keep the edit open.
    const QList<Case> cases{
        {"no usable name", [](ScriptedLanguageModel& m) { m.names.answer(std::nullopt); }},
        {"the model failed",
         [](ScriptedLanguageModel& m) {
             m.names.fail(std::make_exception_ptr(modelFailure(QStringLiteral("worker_timeout"))));
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        controller->profileEdit().start(ProfileEdit::name);
        controller->profileDraft()->setTextWithCaretAtEnd(QStringLiteral("whatever"));
        controller->profileEdit().save();
        // Lets the save reach the model before the answer is given, so the scripted answer meets a
        // request that is already waiting.
        settleScreen(100ms);
        c.answer(model.answers);
        settleScreen(5s);
        EXPECT_EQ(fields().profileEdit.edit, ProfileEdit::name);
        EXPECT_EQ(fields().profileEdit.error, english->profileNameParseError());
        controller->profileEdit().clearErrorForChangedDraft();
        EXPECT_EQ(fields().profileEdit.error, std::nullopt);
        // Returns to no edit so that the next case starts clean. The assertion below stops the
        // loop if that did not happen.
        controller->profileEdit().cancel();
        settleScreen(100ms);
        ASSERT_EQ(fields().profileEdit.edit, ProfileEdit::none);
    }
    EXPECT_EQ(storedProfile().name, QStringLiteral("Ola"));
}

TEST_F(ProfileEditTest, ANewNameIsSavedAndEndsTheEdit)
{
    controller->profileEdit().start(ProfileEdit::name);
    // The draft is a whole sentence and the model's answer is the bare name. What must be stored
    // is the answer, Anna, not the text that was typed.
    controller->profileDraft()->setTextWithCaretAtEnd(QStringLiteral("Call me Anna"));
    controller->profileEdit().save();
    settleScreen(100ms);
    model.answers.names.answer(QStringLiteral("Anna"));
    settleScreen(500ms);
    EXPECT_EQ(storedProfile().name, QStringLiteral("Anna"));
    EXPECT_EQ(fields().profileEdit.edit, ProfileEdit::none);
}

TEST_F(ProfileEditTest, TheLevelIsSavedOnlyByItsOwnAction)
{
    controller->profileEdit().start(ProfileEdit::level);
    EXPECT_EQ(fields().profileEdit.selectedLevel, EnglishLevel::intermediate);
    controller->profileEdit().selectLevel(EnglishLevel::advanced);
    // The general save closes a level edit but drops the selection: advanced was chosen, yet
    // intermediate is still stored. Storing the level takes saveLevel, as the second half shows.
    controller->profileEdit().save();
    settleScreen(300ms);
    EXPECT_EQ(fields().profileEdit.edit, ProfileEdit::none) << "the send action ends a level edit";
    EXPECT_EQ(storedProfile().englishLevel, EnglishLevel::intermediate);

    controller->profileEdit().start(ProfileEdit::level);
    controller->profileEdit().selectLevel(EnglishLevel::advanced);
    controller->profileEdit().saveLevel();
    settleScreen(300ms);
    EXPECT_EQ(storedProfile().englishLevel, EnglishLevel::advanced);
    EXPECT_EQ(fields().profileEdit.edit, ProfileEdit::none);
}

TEST_F(ProfileEditTest, AFailedLevelSaveKeepsTheEditWithTheShortError)
{
    controller->profileEdit().start(ProfileEdit::level);
    controller->profileEdit().selectLevel(EnglishLevel::beginner);
    // Set before saveLevel, so the write itself fails. The edit must stay open with its error,
    // which lets the learner try again.
    disk.failEverySave();
    controller->profileEdit().saveLevel();
    settleScreen(300ms);
    EXPECT_EQ(fields().profileEdit.edit, ProfileEdit::level);
    EXPECT_EQ(fields().profileEdit.error, english->conversationProfileSaveShortError());
}

TEST_F(ProfileEditTest, ProfileQuestionTranslationsAreForgottenWhenAnEditStartsAndEnds)
{
    const QString questionKey = StaticTranslationKey::profileQuestion(ProfileEdit::name);
    controller->profileEdit().start(ProfileEdit::name);
    // Two requests are made, the question first and the greeting second. The scripted results
    // below are used in that order, so the question fails and the greeting succeeds.
    controller->translations().translateStaticTutorText(questionKey, profileEditQuestion(ProfileEdit::name));
    controller->translations().translateStaticTutorText(StaticTranslationKey::greeting,
                                                        QStringLiteral("Hi, I'm Mila!"));
    settleScreen(100ms);
    model.answers.translations.fail(std::make_exception_ptr(modelFailure(QStringLiteral("worker_timeout"))));
    model.answers.translations.answer(QStringLiteral("Cześć!"));
    settleScreen(100ms);
    // Precondition: without a recorded failure, the later check that it was forgotten would pass
    // for no reason.
    ASSERT_TRUE(fields().translations.failedStatic.contains(questionKey));

    // The edit is ended and started again before the failure is looked up, so the check covers the
    // two steps together.
    controller->profileEdit().cancel();
    settleScreen(100ms);
    controller->profileEdit().start(ProfileEdit::name);
    EXPECT_FALSE(fields().translations.failedStatic.contains(questionKey));
    EXPECT_EQ(fields().translations.staticTexts.value("pl").value(StaticTranslationKey::greeting),
              QStringLiteral("Cześć!"))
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
    // Spaces around a word are trimmed and the result waits as transcribed. A transcript of spaces
    // alone counts as nothing heard: the mode returns to idle, the draft keeps the stored name
    // Ola, and an error is set.
    for (const Case& c :
         {Case{"  Anna  ", ComposerMode::transcribed, "Anna", false}, Case{"   ", ComposerMode::idle, "Ola", true}}) {
        controller->profileEdit().start(ProfileEdit::name);
        // The same call starts and stops a recording, depending on the current mode. The
        // transcript is set between the two calls, before the stop delivers it.
        controller->profileEdit().microphone();
        settleScreen(300ms);
        ASSERT_EQ(fields().composerMode, ComposerMode::recording);
        recognition.transcript = c.heard;
        controller->profileEdit().microphone();
        settleScreen(300ms);
        EXPECT_EQ(fields().composerMode, c.mode);
        EXPECT_EQ(controller->profileDraft()->text(), c.draft);
        EXPECT_EQ(fields().profileEdit.error.has_value(), c.error);
        controller->profileEdit().cancel();
        settleScreen(300ms);
    }
}

TEST_F(ProfileEditTest, ADictationOfAnEarlierEditIsDropped)
{
    controller->profileEdit().start(ProfileEdit::name);
    controller->profileEdit().microphone();
    settleScreen(300ms);
    ASSERT_EQ(fields().composerMode, ComposerMode::recording);
    // Holds the stop so that the dictation stays in processing until the test completes it by
    // hand.
    recognition.holdStops = true;
    recognition.transcript = QStringLiteral("Anna");
    controller->profileEdit().microphone();
    settleScreen(300ms);
    ASSERT_EQ(fields().composerMode, ComposerMode::processing);

    // The learner leaves and opens another edit while the stop is still under way.
    controller->profileEdit().cancel();
    settleScreen(100ms);
    controller->profileEdit().start(ProfileEdit::name);
    // The old stop completes with Anna while a new name edit is open. Both edits are of the same
    // kind, so comparing kinds could not tell them apart; the draft must still read Ola.
    for (SharedCompletion<void>& stop : recognition.heldStops)
        stop.complete();
    settleScreen(300ms);
    EXPECT_EQ(fields().composerMode, ComposerMode::idle);
    EXPECT_EQ(controller->profileDraft()->text(), QStringLiteral("Ola"));
    EXPECT_EQ(fields().profileEdit.error, std::nullopt);
}

TEST_F(ProfileEditTest, ACancelThatEndsAfterAnotherEditBeganLeavesThatEditOpen)
{
    controller->profileEdit().start(ProfileEdit::name);
    controller->profileEdit().microphone();
    settleScreen(300ms);
    ASSERT_EQ(fields().composerMode, ComposerMode::recording);
    // Keeps the cancel of the recording unfinished, so another edit can begin while the first is
    // still being closed.
    recognition.holdCancels = true;
    controller->profileEdit().cancel();
    settleScreen(100ms);
    // Confirms that exactly one cancel is waiting; without it, the element access below would be
    // out of range.
    ASSERT_EQ(recognition.heldCancels.size(), 1);

    controller->profileEdit().start(ProfileEdit::level);
    // The late end of the first cancel must not reset the edit to none or clear the level chosen
    // for the new one.
    recognition.heldCancels[0].complete();
    settleScreen(300ms);
    EXPECT_EQ(fields().profileEdit.edit, ProfileEdit::level);
    EXPECT_EQ(fields().profileEdit.selectedLevel, EnglishLevel::intermediate);
}

TEST_F(ProfileEditTest, ASaveThatEndsAfterAnotherEditBeganLeavesThatEditAlone)
{
    struct Case {
        const char* name;
        ProfileEdit saved;
        ProfileEdit next;
        // Begins the step that will be left behind; answer below lets it finish once the next edit
        // is open.
        std::function<void()> save;
        std::function<void()> answer;
    };
    // Each case saves one kind of edit and then opens the other kind, so a late result that
    // touched the open edit would show in its kind or its error. Success and failure are both
    // covered for the name, which waits on the model, and for the level, which waits on the disk.
    const Case cases[] = {
        {"a name the model reads", ProfileEdit::name, ProfileEdit::level,
         [this] {
             controller->profileDraft()->setTextWithCaretAtEnd(QStringLiteral("Call me Anna"));
             controller->profileEdit().save();
         },
         [this] { model.answers.names.answer(QStringLiteral("Anna")); }},
        {"a name the model cannot read", ProfileEdit::name, ProfileEdit::level,
         [this] {
             controller->profileDraft()->setTextWithCaretAtEnd(QStringLiteral("Call me Anna"));
             controller->profileEdit().save();
         },
         [this] { model.answers.names.answer(std::nullopt); }},
        {"a level that is stored", ProfileEdit::level, ProfileEdit::name,
         [this] {
             // The disk must be held before the save, otherwise the write could finish before the
             // edit is cancelled and nothing would arrive late.
             disk.hold();
             controller->profileEdit().selectLevel(EnglishLevel::advanced);
             controller->profileEdit().saveLevel();
         },
         [this] { disk.succeedOldest(); }},
        {"a level the disk refuses", ProfileEdit::level, ProfileEdit::name,
         [this] {
             disk.hold();
             controller->profileEdit().selectLevel(EnglishLevel::beginner);
             controller->profileEdit().saveLevel();
         },
         [this] { disk.failOldest(); }},
    };
    for (const Case& c : cases) {
        controller->profileEdit().start(c.saved);
        c.save();
        settleScreen(100ms);
        controller->profileEdit().cancel();
        settleScreen(100ms);
        controller->profileEdit().start(c.next);
        c.answer();
        // Releases the disk so that the level cases do not leave later writes waiting. It comes
        // after the answer, which settles the oldest held write first.
        disk.hold(false);
        settleScreen(500ms);
        EXPECT_EQ(fields().profileEdit.edit, c.next) << c.name;
        EXPECT_EQ(fields().profileEdit.error, std::nullopt) << c.name;
        controller->profileEdit().cancel();
        settleScreen(100ms);
    }
}

TEST_F(ProfileEditTest, AStepEndingAfterDisposalChangesNothing)
{
    struct Case {
        const char* name;
        std::function<void()> begin;
        std::function<void()> end;
    };
    const Case cases[] = {
        {"a name the model cannot read",
         [this] {
             controller->profileDraft()->setTextWithCaretAtEnd(QStringLiteral("Call me Anna"));
             controller->profileEdit().save();
         },
         [this] { model.answers.names.answer(std::nullopt); }},
        {"a dictation that stops with a transcript",
         [this] {
             controller->profileEdit().microphone();
             settleScreen(300ms);
             // Inside a lambda this assertion returns from the lambda alone, so the rest of the
             // test would still run after a failure.
             ASSERT_EQ(fields().composerMode, ComposerMode::recording);
             recognition.holdStops = true;
             recognition.transcript = QStringLiteral("Anna");
             controller->profileEdit().microphone();
         },
         [this] {
             for (SharedCompletion<void>& stop : recognition.heldStops)
                 stop.complete();
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case ends with a disposed controller, so the next one needs a screen of its own.
        openScreen();
        controller->profileEdit().start(ProfileEdit::name);
        c.begin();
        settleScreen(100ms);
        controller->dispose();
        // Both values are taken after disposal and before the pending step ends, so any difference
        // later comes from that step.
        const ComposerMode mode = fields().composerMode;
        const int changesBefore = changes;
        c.end();
        settleScreen(500ms);
        EXPECT_EQ(fields().composerMode, mode);
        EXPECT_EQ(fields().profileEdit.error, std::nullopt);
        // Equal fields are not enough: a disposed controller must not announce a change either,
        // even one that alters nothing.
        EXPECT_EQ(changes, changesBefore);
    }
}

TEST_F(ProfileEditTest, ReplayingTheQuestionWithoutATutorVoiceReachesTheErrorSink)
{
    // The controller from SetUp is disposed before the state is composed anew without a US female
    // voice, so the reopened screen works with the changed configuration.
    controller->dispose();
    UserConfiguration configuration = testConfiguration();
    configuration.usFemaleVoiceId.reset();
    compose(ApplicationState(ApplicationState::Values{.userConfiguration = configuration}));
    openScreen();
    controller->profileEdit().replayQuestion(profileEditQuestion(ProfileEdit::name));
    settleScreen(100ms);
    // Checked before the element is read, and it shows that the failure is reported exactly once
    // instead of being lost.
    ASSERT_EQ(sunk.size(), 1);
    EXPECT_EQ(sunk[0].message, QStringLiteral("The tutor voice is not configured for this dialect."));
}

TEST_F(ProfileEditTest, ASeededProfileErrorWaitsForTheTexts)
{
    controller->dispose();
    // The seeds open a level edit and ask for its error. The error text comes from the localised
    // texts, so the seed is kept as pending until they are there, then turned into the message and
    // cleared.
    openScreenWithLaunchDebug(
        json::Json{{"ConversationScreen._profileEdit", "level"}, {"ConversationScreen.profileInputError", "level"}});
    EXPECT_EQ(fields().profileEdit.edit, ProfileEdit::level);
    EXPECT_EQ(fields().profileEdit.selectedLevel, EnglishLevel::intermediate);
    EXPECT_EQ(fields().profileEdit.error, english->profileSaveError());
    EXPECT_EQ(fields().seeded.pendingProfileInputError, std::nullopt);
}

TEST_F(ProfileEditTest, ASeededNameEditTakesTheSeededDraftInsteadOfTheMessage)
{
    controller->dispose();
    // Without a seeded draft the edit falls back to the stored name Ola; with one, Anna takes its
    // place. The seed is named after the composer, yet the message draft stays empty in both runs.
    for (const bool draftSeeded : {false, true}) {
        json::Json seeds{{"ConversationScreen._profileEdit", "name"}};
        if (draftSeeded)
            seeds["ConversationScreen.composerDraft"] = "Anna";
        openScreenWithLaunchDebug(seeds);
        EXPECT_EQ(controller->profileDraft()->text(), draftSeeded ? QStringLiteral("Anna") : QStringLiteral("Ola"));
        EXPECT_EQ(controller->messageDraft()->text(), QString());
        EXPECT_EQ(fields().profileEdit.selectedLevel, std::nullopt);
        // Disposes this run's screen so that the next one opens with its own seeds.
        controller->dispose();
    }
}

} // namespace
} // namespace kelmora::test
