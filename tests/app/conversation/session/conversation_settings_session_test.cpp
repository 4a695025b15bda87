/*
 * Checks that settings sessions change the stored profile's level or name, and what they do on
 * failure, overlap and disposal. A level change goes straight to the store, while a name change
 * first asks the scripted model to find the name in the learner's words. The fixture keeps one
 * store, model and diagnostic store per test, and started() puts a fresh session on them. Tests
 * hold the model's answer or the save open to act in the middle of an operation, then compare
 * results, save counts and the profile.
 */
#include "app/conversation/client/language_model_exception.h"
#include "app/conversation/session/conversation_settings_session.h"
#include "app/core/state/application_state_store.h"
#include "tests/support/failure_of.h"
#include "tests/support/run_coroutine.h"
#include "tests/support/scripted_language_model.h"
#include "tests/support/scripted_profile_extraction_store.h"
#include "tests/support/scripted_state_saver.h"
#include "tests/support/task_probe.h"

#include <gtest/gtest.h>

#include <functional>

namespace kelmora::test {
namespace {

const UserProfile storedProfile{.name = QStringLiteral("Ana"), .englishLevel = EnglishLevel::intermediate};

class ConversationSettingsSessionTest : public ::testing::Test {
protected:
    ConversationSettingsSessionTest() { loadWith(UserConfiguration{.userProfile = storedProfile}); }

    // The store's loader reads the loaded member at the time of the call, so it is set before
    // load(). Calling this again resets the profile between cases without counting as a save.
    void loadWith(std::optional<UserConfiguration> configuration)
    {
        loaded = configuration ? ApplicationState::empty().copyWith({.userConfiguration = *configuration})
                               : ApplicationState::empty();
        runCoroutine(store.load());
    }

    std::shared_ptr<ConversationSettingsSession> started()
    {
        return std::make_shared<ConversationSettingsSession>(
            ConversationSettingsDependencies{store, model, diagnostics});
    }

    // Needs a stored configuration, which is dereferenced unchecked; only the profile inside it
    // may be absent.
    std::optional<UserProfile> profile() const { return store.data()->userConfiguration()->userProfile; }

    ApplicationState loaded = ApplicationState::empty();
    // Declared before the store because the store's initializer already calls saver().
    test::ScriptedStateSaver saver;
    ApplicationStateStore store{[this]() -> QCoro::Task<ApplicationState> { co_return ApplicationState(loaded); },
                                saver.saver()};
    ScriptedLanguageModel model;
    ScriptedProfileExtractionStore diagnostics;
};

TEST_F(ConversationSettingsSessionTest, onlyADifferentLevelIsSaved)
{
    auto session = started();
    // The stored level is intermediate already, so this ends without a save.
    runCoroutine(session->updateLevel(EnglishLevel::intermediate));
    EXPECT_EQ(saver.count(), 0);

    runCoroutine(session->updateLevel(EnglishLevel::advanced));
    EXPECT_EQ(saver.count(), 1);
    EXPECT_EQ(profile()->englishLevel, EnglishLevel::advanced);
    EXPECT_EQ(profile()->name, QStringLiteral("Ana"));
}

TEST_F(ConversationSettingsSessionTest, theNameTheModelFindsIsSavedWithTheLevelKept)
{
    struct Case {
        const char* label;
        std::optional<QString> found;
        // Tells whether a name was found, not whether anything was written: finding the stored
        // "Ana" again gives true with 0 saves.
        bool result;
        QString storedName;
        qsizetype saves;
    };
    const Case cases[] = {
        {"a new name", QStringLiteral("Bea"), true, QStringLiteral("Bea"), 1},
        {"no name", std::nullopt, false, QStringLiteral("Ana"), 0},
        {"a blank name", QStringLiteral("  "), false, QStringLiteral("Ana"), 0},
        {"the stored name", QStringLiteral("Ana"), true, QStringLiteral("Ana"), 0},
        {"markup kept as given", QStringLiteral("<i>{tutor}</i>"), true, QStringLiteral("<i>{tutor}</i>"), 1},
    };
    for (const Case& entry : cases) {
        // An earlier case may have stored another name, such as "Bea", so each case starts again
        // from "Ana". The saver's count runs on through all cases, hence the difference taken
        // below.
        loadWith(UserConfiguration{.userProfile = storedProfile});
        const qsizetype savesBefore = saver.count();
        auto session = started();
        TaskProbe<bool> update(session->updateName(QStringLiteral("Call me whatever")));
        model.names.answer(entry.found);

        ASSERT_TRUE(update.succeeded()) << entry.label;
        EXPECT_EQ(update.value(), entry.result) << entry.label;
        EXPECT_EQ(profile()->name, entry.storedName) << entry.label;
        EXPECT_EQ(profile()->englishLevel, EnglishLevel::intermediate) << entry.label;
        EXPECT_EQ(saver.count() - savesBefore, entry.saves) << entry.label;
    }
    EXPECT_EQ(model.nameInputs.back(), QStringLiteral("Call me whatever"));
}

TEST_F(ConversationSettingsSessionTest, aFailedExtractionIsPassedOnAndSavesNothing)
{
    auto session = started();
    TaskProbe<bool> update(session->updateName(QStringLiteral("I'm Bea")));
    model.names.fail(std::make_exception_ptr(LanguageModelException({.code = QStringLiteral("worker_timeout")})));

    EXPECT_TRUE(update.failedWith<LanguageModelException>());
    EXPECT_EQ(saver.count(), 0);
    // The diagnostic belongs to a name that was found but could not be saved, so a failed
    // extraction leaves none.
    EXPECT_TRUE(diagnostics.saved.isEmpty());
}

TEST_F(ConversationSettingsSessionTest, aFailedSaveLeavesTheExtractionsDiagnosticAndIsPassedOn)
{
    const ProfileExtractionAccepted extraction{.input = QStringLiteral("I'm Bea"),
                                               .gatewayResponseStatus = 200,
                                               .llmStage = QStringLiteral("profile_name"),
                                               .rawModelResponse = QStringLiteral("{\"value\":\"Bea\"}"),
                                               .rawProviderResponse = QStringLiteral("{}"),
                                               .requestId = QStringLiteral("req-1")};
    diagnostics.accepted = extraction;
    // The second round makes the diagnostic store fail as well; the caller must still get the
    // FileError of the profile save and not the diagnostic's own failure.
    for (const bool diagnosticFails : {false, true}) {
        diagnostics.saved.clear();
        diagnostics.failSaves = diagnosticFails;
        saver.failEverySave();
        auto session = started();
        TaskProbe<bool> update(session->updateName(QStringLiteral("I'm Bea")));
        model.names.answer(QStringLiteral("Bea"));

        EXPECT_TRUE(update.failedWith<FileError>()) << diagnosticFails;
        EXPECT_EQ(profile()->name, QStringLiteral("Ana"));
        // The attempt is recorded in both rounds, even when the diagnostic store then fails.
        ASSERT_EQ(diagnostics.saved.size(), 1);
        expectProfileSaveFailureOf(diagnostics.saved.front(), extraction);
    }
}

TEST_F(ConversationSettingsSessionTest, disposingEndsTheRunningOperationWithoutAResult)
{
    auto session = started();
    TaskProbe<bool> extracting(session->updateName(QStringLiteral("I'm Bea")));
    // Disposed while the model is still being asked: the late answer ends the task with false
    // instead of an error, and no save is started.
    session->dispose();
    model.names.answer(QStringLiteral("Bea"));
    ASSERT_TRUE(extracting.succeeded());
    EXPECT_FALSE(extracting.value());
    EXPECT_EQ(saver.count(), 0);

    // A save already under way still lands, but the answer is no longer the session's.
    auto saving = started();
    saver.hold();
    TaskProbe<bool> update(saving->updateName(QStringLiteral("I'm Bea")));
    model.names.answer(QStringLiteral("Bea"));
    // By now the model has answered and the save is being held, so disposal can no longer stop the
    // write; it only turns the result into false.
    saving->dispose();
    saver.succeedOldest();
    ASSERT_TRUE(update.succeeded());
    EXPECT_FALSE(update.value());
    EXPECT_EQ(profile()->name, QStringLiteral("Bea"));
}

TEST_F(ConversationSettingsSessionTest, refusalsAreFailedTasksBeforeAnythingStarts)
{
    using Call = std::function<QCoro::Task<void>(ConversationSettingsSession&)>;
    const Call level = [](ConversationSettingsSession& s) { return s.updateLevel(EnglishLevel::advanced); };
    // Awaits the bool result and drops it, so that both operations fit the same signature and
    // share the loop below.
    const Call name
        = [](ConversationSettingsSession& s) -> QCoro::Task<void> { co_await s.updateName(QStringLiteral("I'm Bea")); };
    for (const auto& [label, call] : {std::pair("level", level), std::pair("name", name)}) {
        auto busy = started();
        TaskProbe<bool> running(busy->updateName(QStringLiteral("I'm Cy")));
        std::optional<QCoro::Task<void>> refused;
        // A refusal must arrive through the returned task. The call itself may not throw, so
        // callers have a single place to handle errors.
        EXPECT_NO_THROW(refused.emplace(call(*busy))) << label;
        EXPECT_EQ(failureOf<StateError>(std::move(*refused))->message(),
                  QStringLiteral("A settings operation is already active."))
            << label;
        model.names.fail(std::make_exception_ptr(LanguageModelException({.code = QStringLiteral("worker_timeout")})));
        ASSERT_TRUE(running.failed());
        // The failed run freed the slot.
        TaskProbe<void> next(call(*busy));
        // Only the name update waits for the model. Answering it without a name lets it end
        // without a save, which the final count relies on.
        if (model.names.waiting() > 0)
            model.names.answer(std::nullopt);
        EXPECT_TRUE(next.succeeded()) << label;

        auto disposed = started();
        disposed->dispose();
        disposed->dispose();
        EXPECT_NO_THROW(refused.emplace(call(*disposed))) << label;
        EXPECT_EQ(failureOf<StateError>(std::move(*refused))->message(),
                  QStringLiteral("Conversation settings are disposed."))
            << label;
    }
    // Two blocking updates, one per label, and the one name update that was let through make 3.
    // The refused calls never got as far as the model.
    EXPECT_EQ(model.nameInputs.size(), 3);
    // The single save is the level change made after the failed run; the name round adds none.
    EXPECT_EQ(saver.count(), 1);
}

TEST_F(ConversationSettingsSessionTest, withoutAStoredProfileNothingIsChanged)
{
    // Covers both a missing configuration and one without a profile; the two have to be refused
    // alike.
    for (const std::optional<UserConfiguration>& configuration :
         {std::optional<UserConfiguration>(), std::optional(UserConfiguration{})}) {
        loadWith(configuration);
        auto session = started();
        EXPECT_EQ(failureOf<StateError>(session->updateLevel(EnglishLevel::advanced))->message(),
                  QStringLiteral("A complete profile is required."));
        TaskProbe<bool> update(session->updateName(QStringLiteral("I'm Bea")));
        // Unlike the level change, the name update asks the model first and finds out about the
        // missing profile only after the answer.
        model.names.answer(QStringLiteral("Bea"));
        ASSERT_TRUE(update.failedWith<StateError>());
        try {
            // The probe has already taken the task's failure, so it is thrown again here to get at
            // the message.
            std::rethrow_exception(update.failure());
        } catch (const StateError& error) {
            EXPECT_EQ(error.message(), QStringLiteral("A complete profile is required."));
        }
    }
    EXPECT_EQ(saver.count(), 0);
}

TEST_F(ConversationSettingsSessionTest, aSessionDroppedMidCallFinishesSafely)
{
    auto session = started();
    TaskProbe<bool> update(session->updateName(QStringLiteral("I'm Bea")));
    // Dropping the last outside pointer is not disposing: the running update keeps what it needs,
    // saves the name and still returns true, where dispose() would have made it false.
    session.reset();
    model.names.answer(QStringLiteral("Bea"));

    ASSERT_TRUE(update.succeeded());
    EXPECT_TRUE(update.value());
    EXPECT_EQ(profile()->name, QStringLiteral("Bea"));
}

} // namespace
} // namespace kelmora::test
