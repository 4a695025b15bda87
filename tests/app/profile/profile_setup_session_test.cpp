/*
 * Drives a profile setup session through typing, name extraction, level selection, saving,
 * question translation and disposal, with the model, the saver and the diagnostics store replaced
 * by scripted doubles. A test starts an operation in a TaskProbe, looks at the session while the
 * answer is outstanding, then answers or fails it and checks both the task and the state. The
 * fixture records each emitted state, so tests can compare whole status sequences. Name and
 * translation requests have separate answer queues and can be settled in either order.
 */
#include "app/conversation/client/language_model_exception.h"
#include "app/conversation/session/language_model_translation_service.h"
#include "app/core/state/application_state_store.h"
#include "app/profile/profile_service.h"
#include "base/file_error.h"
#include "tests/support/failure_of.h"
#include "tests/support/pending_events.h"
#include "tests/support/run_coroutine.h"
#include "tests/support/scripted_language_model.h"
#include "tests/support/scripted_profile_extraction_store.h"
#include "tests/support/scripted_state_saver.h"
#include "tests/support/task_probe.h"

#include <gtest/gtest.h>

#include <functional>

namespace kelmora::test {
namespace {

// Shared by the extraction and translation tests, which expect this exception type to come out of
// the session's task unchanged.
LanguageModelException modelFailure()
{
    return LanguageModelException({.code = QStringLiteral("network_error")});
}

// Has both a name and a level, so a session started from it can save at once, without an
// extraction.
const UserProfile savedProfile{.name = QStringLiteral("Ana"), .englishLevel = EnglishLevel::intermediate};

class ProfileSetupSessionTest : public ::testing::Test {
protected:
    ProfileSetupSessionTest()
    {
        // Must be set before load, because the store's loader copies loaded at that moment. The
        // empty configuration gives the tests a place to look for the saved profile.
        loaded = ApplicationState::empty().copyWith({.userConfiguration = UserConfiguration{}});
        runCoroutine(store.load());
    }

    std::shared_ptr<ProfileSetupSession> started(const std::optional<UserProfile>& existing = std::nullopt)
    {
        auto session = service.startSetup(existing);
        // Connected after the session exists, so its initial state is not in states. Several
        // sessions started in one test append to the same list.
        QObject::connect(session.get(), &ProfileSetupSession::stateChanged,
                         [this](const ProfileSetupState& state) { states.append(state); });
        return session;
    }

    // A session holding the name "Ana" extracted from the typed text.
    std::shared_ptr<ProfileSetupSession> withExtractedName()
    {
        auto session = started();
        session->setNameText(QStringLiteral("I'm Ana"));
        // The extraction waits for the model, so the answer can be given only after the probe has
        // started it.
        TaskProbe<void> extraction(session->extractName());
        names.answer(QStringLiteral("Ana"));
        EXPECT_TRUE(extraction.succeeded());
        // Drops the states of this preparation, so a test's status sequence begins with its own
        // first action.
        states.clear();
        return session;
    }

    QList<ProfileSetupStatus> statuses() const
    {
        QList<ProfileSetupStatus> result;
        for (const ProfileSetupState& state : states)
            result.append(state.status);
        return result;
    }

    // Declared before store, whose loader reads it. The later members follow the same rule: each
    // one comes after the members it refers to.
    ApplicationState loaded = ApplicationState::empty();
    test::ScriptedStateSaver saver;
    ApplicationStateStore store{[this]() -> QCoro::Task<ApplicationState> { co_return ApplicationState(loaded); },
                                saver.saver()};
    ScriptedLanguageModel model;
    // Aliases into model, so answering here settles the request that model is holding.
    PendingAnswers<std::optional<QString>>& names = model.names;
    PendingAnswers<QString>& translations = model.translations;
    // Read through the lambda below whenever the service asks, so a test can switch the language
    // in the middle of a session.
    Locale learnerLanguage{QStringLiteral("pl")};
    LanguageModelTranslationService translation{{model, [this] { return learnerLanguage; }}};
    ScriptedProfileExtractionStore diagnostics;
    ProfileService service{{model, store, translation, diagnostics}};
    QList<ProfileSetupState> states;
};

TEST_F(ProfileSetupSessionTest, startsFromTheSavedProfileOrAnEmptyDraft)
{
    // Copies the state, because the temporary session pointer is gone at the end of the statement.
    const ProfileSetupState fresh = started()->state();
    EXPECT_EQ(fresh.status, ProfileSetupStatus::editing);
    EXPECT_TRUE(fresh.nameText.isEmpty());
    EXPECT_FALSE(fresh.name || fresh.englishLevel || fresh.error);

    const ProfileSetupState existing = started(savedProfile)->state();
    EXPECT_EQ(existing.nameText, QStringLiteral("Ana"));
    EXPECT_EQ(existing.name, QStringLiteral("Ana"));
    EXPECT_EQ(existing.englishLevel, EnglishLevel::intermediate);
}

TEST_F(ProfileSetupSessionTest, anAcceptedNameEmptiesTheTextAndReplacesTheName)
{
    auto session = started();
    // The outer spaces matter: the model must receive the text exactly as typed, untrimmed.
    session->setNameText(QStringLiteral("  My name is Ana  "));
    TaskProbe<void> extraction(session->extractName());

    EXPECT_EQ(session->state().status, ProfileSetupStatus::extractingName);
    names.answer(QStringLiteral("Ana"));

    ASSERT_TRUE(extraction.succeeded());
    EXPECT_EQ(model.nameInputs, QStringList{QStringLiteral("  My name is Ana  ")});
    // One state for the typing, one for the start of the extraction and one for the accepted
    // answer.
    EXPECT_EQ(statuses(),
              (QList{ProfileSetupStatus::editing, ProfileSetupStatus::extractingName, ProfileSetupStatus::editing}));
    EXPECT_EQ(session->state().name, QStringLiteral("Ana"));
    EXPECT_TRUE(session->state().nameText.isEmpty());
}

TEST_F(ProfileSetupSessionTest, noNameOrABlankOneAsksForACorrectionAndKeepsTheText)
{
    // No value, blanks and an empty string are three forms of no usable name, and all must end in
    // the same status.
    const std::optional<QString> answers[] = {std::nullopt, QStringLiteral("   "), QString()};
    for (const std::optional<QString>& answer : answers) {
        auto session = started(savedProfile);
        session->setNameText(QStringLiteral("Ana or Bea"));
        TaskProbe<void> extraction(session->extractName());
        names.answer(answer);

        ASSERT_TRUE(extraction.succeeded());
        EXPECT_EQ(session->state().status, ProfileSetupStatus::nameNeedsCorrection);
        EXPECT_EQ(session->state().nameText, QStringLiteral("Ana or Bea"));
        // The session began with the saved name Ana, so its absence shows that the old name does
        // not survive a rejected correction.
        EXPECT_FALSE(session->state().name);
    }
}

TEST_F(ProfileSetupSessionTest, aFailedExtractionIsShownAndPassedOn)
{
    auto session = started();
    session->setNameText(QStringLiteral("Ana"));
    TaskProbe<void> extraction(session->extractName());
    names.fail(std::make_exception_ptr(modelFailure()));

    // The failure travels two ways: the caller's task fails, and the state keeps an error for
    // display. The typed text stays for another attempt.
    EXPECT_TRUE(extraction.failedWith<LanguageModelException>());
    EXPECT_EQ(session->state().status, ProfileSetupStatus::failed);
    ASSERT_TRUE(session->state().error);
    EXPECT_EQ(session->state().nameText, QStringLiteral("Ana"));

    // Editing leaves the failure behind.
    session->setNameText(QStringLiteral("Ana B"));
    EXPECT_EQ(session->state().status, ProfileSetupStatus::editing);
    EXPECT_FALSE(session->state().error);
}

TEST_F(ProfileSetupSessionTest, nothingElseRunsOrChangesDuringAnOperation)
{
    struct Case {
        const char* name;
        std::function<void(ProfileSetupSession&)> call;
        const char* message;
    };
    const Case cases[] = {
        {"type", [](ProfileSetupSession& s) { s.setNameText(QStringLiteral("Bea")); },
         "The profile draft cannot change during an operation."},
        {"level", [](ProfileSetupSession& s) { s.selectEnglishLevel(EnglishLevel::advanced); },
         "The profile draft cannot change during an operation."},
        {"extract", [](ProfileSetupSession& s) { runCoroutine(s.extractName()); },
         "A profile extraction is already active."},
        {"save", [](ProfileSetupSession& s) { runCoroutine(s.save()); },
         "A profile setup operation is already active."},
    };
    // Runs the four calls against both operations, eight rounds in all. The message belongs to the
    // refused call, not to the running operation: extracting during a save still reports an active
    // extraction.
    for (const bool duringSave : {false, true}) {
        for (const Case& entry : cases) {
            // The saved profile is complete, so the save in the second half is accepted and can be
            // held open.
            auto session = started(savedProfile);
            saver.hold();
            TaskProbe<void> running(duringSave ? session->save() : session->extractName());
            // Lets queued events run before the snapshot, so later comparisons see the operation's
            // settled running state.
            runPendingEvents();
            const ProfileSetupState before = session->state();
            try {
                entry.call(*session);
                ADD_FAILURE() << entry.name << " was allowed";
            } catch (const StateError& error) {
                EXPECT_EQ(error.message(), QString::fromUtf8(entry.message)) << entry.name;
            }
            EXPECT_EQ(session->state().status, before.status) << entry.name;
            EXPECT_EQ(session->state().nameText, before.nameText) << entry.name;
            // Settles the first operation to show that the refused call did not disturb it: it
            // must still succeed.
            if (duringSave)
                saver.succeedOldest();
            else
                names.answer(QStringLiteral("Ana"));
            EXPECT_TRUE(running.succeeded()) << entry.name;
            // Ends the hold, so each round sets up its own.
            saver.hold(false);
        }
    }
}

TEST_F(ProfileSetupSessionTest, savingNeedsANameAndALevel)
{
    auto session = started();
    // Typed text is not yet a name; that takes an accepted extraction. Both the name and the level
    // are therefore missing here.
    session->setNameText(QStringLiteral("Ana"));
    states.clear();
    const auto error = failureOf<StateError>(session->save());
    ASSERT_TRUE(error);
    EXPECT_EQ(error->message(), QStringLiteral("Name and English level must be complete first."));
    // The refusal comes before any state is emitted, so the draft never passes through saving.
    EXPECT_TRUE(states.isEmpty());
    EXPECT_EQ(saver.count(), 0);

    // The refused save left no operation behind.
    session->selectEnglishLevel(EnglishLevel::beginner);
    // A save that still counted as active would make the level selection throw.
    EXPECT_EQ(session->state().englishLevel, EnglishLevel::beginner);
}

TEST_F(ProfileSetupSessionTest, aSavedProfileCompletesTheDraft)
{
    auto session = withExtractedName();
    session->selectEnglishLevel(EnglishLevel::elementary);
    runCoroutine(session->save());

    // The first editing state comes from selecting the level, since the states of the extraction
    // were cleared.
    EXPECT_EQ(statuses(),
              (QList{ProfileSetupStatus::editing, ProfileSetupStatus::saving, ProfileSetupStatus::completed}));
    const ProfileSetupState& done = session->state();
    // Completion empties the draft, so the profile has to be checked in the store.
    EXPECT_TRUE(done.nameText.isEmpty());
    EXPECT_FALSE(done.name || done.englishLevel || done.error);
    const auto& profile = store.data()->userConfiguration()->userProfile;
    ASSERT_TRUE(profile);
    EXPECT_EQ(profile->name, QStringLiteral("Ana"));
    EXPECT_EQ(profile->englishLevel, EnglishLevel::elementary);
}

TEST_F(ProfileSetupSessionTest, oddNamesAreSavedExactlyAsTheModelGaveThem)
{
    // Markup, braces, non-Latin letters and a 600-character name: none may be escaped, replaced,
    // cut or rejected on the way from the model's answer to the store.
    const QString names[]
        = {QStringLiteral("<b>Ana</b>"), QStringLiteral("{tutor}"), QStringLiteral("Zoë-Ł 李"), QString(600, u'a')};
    for (const QString& name : names) {
        auto session = started();
        session->setNameText(QStringLiteral("I'm ") + name);
        TaskProbe<void> extraction(session->extractName());
        // The local array hides the fixture's answer queue of the same name, hence the explicit
        // this.
        this->names.answer(name);
        session->selectEnglishLevel(EnglishLevel::beginner);
        runCoroutine(session->save());
        EXPECT_EQ(store.data()->userConfiguration()->userProfile->name, name);
    }
}

TEST_F(ProfileSetupSessionTest, aFailedSaveOfAnExtractedNameLeavesItsDiagnostic)
{
    const ProfileExtractionAccepted extraction{.input = QStringLiteral("I'm Ana"),
                                               .gatewayResponseStatus = 200,
                                               .llmStage = QStringLiteral("completion"),
                                               .rawModelResponse = QStringLiteral("{\"name\":\"Ana\"}"),
                                               .rawProviderResponse = QStringLiteral("{}"),
                                               .requestId = QStringLiteral("req-1")};
    // The accepted extraction held by the diagnostics double. After the failed save, the written
    // diagnostic is compared with these values.
    diagnostics.accepted = extraction;
    auto session = withExtractedName();
    session->selectEnglishLevel(EnglishLevel::advanced);
    saver.failEverySave();

    EXPECT_TRUE(failureOf<FileError>(session->save()));
    EXPECT_EQ(session->state().status, ProfileSetupStatus::failed);
    EXPECT_TRUE(session->state().error);
    // The extracted name stays in the draft after the failure, while the store below still has no
    // profile.
    EXPECT_EQ(session->state().name, QStringLiteral("Ana"));
    EXPECT_FALSE(store.data()->userConfiguration()->userProfile);
    ASSERT_EQ(diagnostics.saved.size(), 1);
    expectProfileSaveFailureOf(diagnostics.saved.front(), extraction);
}

TEST_F(ProfileSetupSessionTest, aFailedSaveWithoutAnAcceptedExtractionWritesNoDiagnostic)
{
    saver.failEverySave();
    // The name comes from the saved profile, so there is no extraction a diagnostic could
    // describe.
    auto loadedProfile = started(savedProfile);
    EXPECT_TRUE(failureOf<FileError>(loadedProfile->save()));
    EXPECT_EQ(loadedProfile->state().status, ProfileSetupStatus::failed);
    EXPECT_TRUE(diagnostics.saved.isEmpty());
}

TEST_F(ProfileSetupSessionTest, aFailingDiagnosticDoesNotHideTheSaveFailure)
{
    diagnostics.failSaves = true;
    auto session = withExtractedName();
    session->selectEnglishLevel(EnglishLevel::advanced);
    saver.failEverySave();

    // Two failures occur, and the caller must see the FileError of the save. The size of 1 below
    // shows that the diagnostic was attempted.
    EXPECT_TRUE(failureOf<FileError>(session->save()));
    EXPECT_EQ(diagnostics.saved.size(), 1);
    EXPECT_EQ(session->state().status, ProfileSetupStatus::failed);
}

TEST_F(ProfileSetupSessionTest, aDisposedSessionDropsLateResultsAndRefusesWork)
{
    auto session = started();
    session->setNameText(QStringLiteral("Ana"));
    TaskProbe<void> extraction(session->extractName());
    // Returns although the extraction is still waiting for its answer, so disposal does not wait
    // for work under way. The second call must be accepted without emitting another disposed
    // state.
    runCoroutine(session->dispose());
    runCoroutine(session->dispose());
    names.answer(QStringLiteral("Ana"));

    // The late answer ends the task normally, but the result is discarded: the name stays unset
    // and disposed remains the last status.
    EXPECT_TRUE(extraction.succeeded());
    EXPECT_EQ(statuses().back(), ProfileSetupStatus::disposed);
    EXPECT_EQ(statuses().count(ProfileSetupStatus::disposed), 1);
    EXPECT_FALSE(session->state().name);

    const QString disposed = QStringLiteral("Profile setup is disposed.");
    EXPECT_EQ(failureOf<StateError>(session->extractName())->message(), disposed);
    EXPECT_EQ(failureOf<StateError>(session->save())->message(), disposed);
    EXPECT_EQ(failureOf<StateError>(session->translateQuestion(QStringLiteral("q"), QStringLiteral("?")))->message(),
              disposed);
    try {
        session->setNameText(QStringLiteral("Bea"));
        ADD_FAILURE() << "typing was allowed";
    } catch (const StateError& error) {
        EXPECT_EQ(error.message(), disposed);
    }
}

TEST_F(ProfileSetupSessionTest, aFailedExtractionAfterDisposeIsStillPassedOn)
{
    auto session = started();
    session->setNameText(QStringLiteral("Ana"));
    TaskProbe<void> extraction(session->extractName());
    runCoroutine(session->dispose());
    names.fail(std::make_exception_ptr(modelFailure()));

    EXPECT_TRUE(extraction.failedWith<LanguageModelException>());
    // The caller still learns of the failure, but the state must not move from disposed to failed.
    EXPECT_EQ(session->state().status, ProfileSetupStatus::disposed);
}

TEST_F(ProfileSetupSessionTest, oneQuestionAndLanguageShareOneTranslation)
{
    auto session = started();
    TaskProbe<QString> first(session->translateQuestion(QStringLiteral("name"), QStringLiteral("What's your name?")));
    TaskProbe<QString> second(session->translateQuestion(QStringLiteral("name"), QStringLiteral("What's your name?")));
    // Both callers wait for one model request, which is why the single answer below completes both
    // probes.
    EXPECT_EQ(model.translatedTexts.size(), 1);
    EXPECT_TRUE(session->state().questionTranslationLoading);

    translations.answer(QStringLiteral("Jak masz na imię?"));
    EXPECT_EQ(first.value(), QStringLiteral("Jak masz na imię?"));
    EXPECT_EQ(second.value(), QStringLiteral("Jak masz na imię?"));
    EXPECT_FALSE(session->state().questionTranslationLoading);
    EXPECT_EQ(session->state().questionTranslationFor(QStringLiteral("pl")), QStringLiteral("Jak masz na imię?"));

    // Done translations are asked again.
    TaskProbe<QString> third(session->translateQuestion(QStringLiteral("name"), QStringLiteral("What's your name?")));
    // Sharing covers requests under way, not finished ones: the first two calls made one request,
    // and this call makes the second.
    EXPECT_EQ(model.translatedTexts.size(), 2);
    translations.answer(QStringLiteral("Jak masz na imię?"));
}

TEST_F(ProfileSetupSessionTest, translationsOfTheSameQuestionIntoOtherLanguagesStay)
{
    auto session = started();
    TaskProbe<QString> polish(session->translateQuestion(QStringLiteral("name"), QStringLiteral("Name?")));
    translations.answer(QStringLiteral("Imię?"));
    // The same question id with another language adds a translation beside the Polish one.
    learnerLanguage = Locale(QStringLiteral("de"));
    TaskProbe<QString> german(session->translateQuestion(QStringLiteral("name"), QStringLiteral("Name?")));
    translations.answer(QStringLiteral("Name?"));

    EXPECT_EQ(session->state().questionTranslationFor(QStringLiteral("pl")), QStringLiteral("Imię?"));
    EXPECT_EQ(session->state().questionTranslationFor(QStringLiteral("de")), QStringLiteral("Name?"));

    TaskProbe<QString> level(session->translateQuestion(QStringLiteral("level"), QStringLiteral("Level?")));
    // A new question id drops the translations of the old question as soon as it is asked, before
    // its own answer arrives.
    EXPECT_FALSE(session->state().questionTranslationFor(QStringLiteral("pl")));
    EXPECT_EQ(session->state().questionTranslationSourceId, QStringLiteral("level"));
    translations.answer(QStringLiteral("Poziom?"));
}

TEST_F(ProfileSetupSessionTest, aDraftChangeDropsTheTranslationUnderWay)
{
    auto session = started();
    TaskProbe<QString> pending(session->translateQuestion(QStringLiteral("name"), QStringLiteral("Name?")));
    // Typing detaches the translation under way from the state, clearing both the loading flag and
    // the question id.
    session->setNameText(QStringLiteral("Ana"));
    EXPECT_FALSE(session->state().questionTranslationLoading);
    EXPECT_FALSE(session->state().questionTranslationSourceId);
    translations.answer(QStringLiteral("Imię?"));

    // The caller still receives its text; the state ignores it because the draft has moved on.
    EXPECT_EQ(pending.value(), QStringLiteral("Imię?"));
    EXPECT_FALSE(session->state().questionTranslationFor(QStringLiteral("pl")));
}

TEST_F(ProfileSetupSessionTest, anOperationsStateDoesNotShowATranslationAsLoading)
{
    auto session = started();
    session->setNameText(QStringLiteral("Ana"));
    TaskProbe<QString> pending(session->translateQuestion(QStringLiteral("name"), QStringLiteral("Name?")));
    TaskProbe<void> extraction(session->extractName());

    EXPECT_EQ(session->state().status, ProfileSetupStatus::extractingName);
    // The extraction hides the loading flag but keeps the question id, so the answer below is
    // still stored. A draft change would have dropped it.
    EXPECT_FALSE(session->state().questionTranslationLoading);
    EXPECT_EQ(session->state().questionTranslationSourceId, QStringLiteral("name"));
    translations.answer(QStringLiteral("Imię?"));
    EXPECT_EQ(session->state().questionTranslationFor(QStringLiteral("pl")), QStringLiteral("Imię?"));
    names.answer(QStringLiteral("Ana"));
}

TEST_F(ProfileSetupSessionTest, aFailedTranslationIsMarkedAndPassedOn)
{
    auto session = started();
    TaskProbe<QString> first(session->translateQuestion(QStringLiteral("name"), QStringLiteral("Name?")));
    TaskProbe<QString> shared(session->translateQuestion(QStringLiteral("name"), QStringLiteral("Name?")));
    translations.fail(std::make_exception_ptr(modelFailure()));

    // Callers sharing one request also share its failure.
    EXPECT_TRUE(first.failedWith<LanguageModelException>());
    EXPECT_TRUE(shared.failedWith<LanguageModelException>());
    EXPECT_TRUE(session->state().questionTranslationFailed);
    EXPECT_FALSE(session->state().questionTranslationLoading);

    TaskProbe<QString> retry(session->translateQuestion(QStringLiteral("name"), QStringLiteral("Name?")));
    // Asking again clears the failure mark at once, before the new answer. The failed request is
    // not reused, so the model sees a second one.
    EXPECT_FALSE(session->state().questionTranslationFailed);
    EXPECT_EQ(model.translatedTexts.size(), 2);
    translations.answer(QStringLiteral("Imię?"));
    EXPECT_TRUE(retry.succeeded());
}

TEST_F(ProfileSetupSessionTest, refusedOperationsAreFailedTasksThatChangeNothing)
{
    using Call = std::function<QCoro::Task<void>(ProfileSetupSession&)>;
    const Call extract = [](ProfileSetupSession& s) { return s.extractName(); };
    const Call save = [](ProfileSetupSession& s) { return s.save(); };
    // Wraps the translation in a task without a result, so that it fits the same table as the
    // other two operations.
    const Call translate = [](ProfileSetupSession& s) -> QCoro::Task<void> {
        co_await s.translateQuestion(QStringLiteral("name"), QStringLiteral("Name?"));
    };
    struct Case {
        const char* label;
        std::function<void(ProfileSetupSession&)> prepare;
        Call call;
        const char* message;
    };
    const auto dispose = [](ProfileSetupSession& s) { runCoroutine(s.dispose()); };
    const auto incomplete = [](ProfileSetupSession& s) { s.setNameText(QStringLiteral("Ana")); };
    const Case cases[] = {
        {"extract after dispose", dispose, extract, "Profile setup is disposed."},
        {"save after dispose", dispose, save, "Profile setup is disposed."},
        {"translate after dispose", dispose, translate, "Profile setup is disposed."},
        {"save of an incomplete draft", incomplete, save, "Name and English level must be complete first."},
    };
    for (const Case& entry : cases) {
        auto session = started();
        entry.prepare(*session);
        // Both preparations emit states of their own. After this, an empty list means that the
        // refused call emitted none.
        states.clear();
        std::optional<QCoro::Task<void>> refused;
        // The call itself must not throw. The refusal has to arrive through the returned task, so
        // callers handle it in the same place as other failures.
        EXPECT_NO_THROW(refused.emplace(entry.call(*session))) << entry.label;
        ASSERT_TRUE(refused) << entry.label;
        const auto error = failureOf<StateError>(std::move(*refused));
        ASSERT_TRUE(error) << entry.label;
        EXPECT_EQ(error->message(), QString::fromUtf8(entry.message)) << entry.label;
        EXPECT_TRUE(states.isEmpty()) << entry.label;
    }
    // Over all four rounds, nothing reached the model or the saver.
    EXPECT_TRUE(model.nameInputs.isEmpty());
    EXPECT_TRUE(model.translatedTexts.isEmpty());
    EXPECT_EQ(saver.count(), 0);
}

TEST_F(ProfileSetupSessionTest, aBlankQuestionTranslationIsMarkedFailed)
{
    auto session = started();
    TaskProbe<QString> pending(session->translateQuestion(QStringLiteral("name"), QStringLiteral("Name?")));
    translations.answer(QStringLiteral("  "));

    // The model answered without an error, yet blank text counts as a failed translation, both for
    // the caller and in the state.
    EXPECT_TRUE(pending.failedWith<LanguageModelException>());
    EXPECT_TRUE(session->state().questionTranslationFailed);
    EXPECT_FALSE(session->state().questionTranslationFor(QStringLiteral("pl")));
}

TEST_F(ProfileSetupSessionTest, aSessionDroppedByItsScreenFinishesItsWorkSafely)
{
    auto session = started();
    session->setNameText(QStringLiteral("Ana"));
    TaskProbe<void> extraction(session->extractName());
    TaskProbe<QString> pending(session->translateQuestion(QStringLiteral("name"), QStringLiteral("Name?")));
    runCoroutine(session->dispose());
    // Gives up the test's own handle while two operations are waiting. The answers below resume
    // them, so whatever they use must still be alive, and both callers must get their outcome.
    session.reset();

    names.answer(QStringLiteral("Ana"));
    translations.answer(QStringLiteral("Imię?"));
    EXPECT_TRUE(extraction.succeeded());
    EXPECT_EQ(pending.value(), QStringLiteral("Imię?"));
}

} // namespace
} // namespace kelmora::test
