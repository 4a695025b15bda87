/*
 * Drives the savers for the user configuration and the application flags through the store, then
 * checks the resulting state and how many saves reached the disk. Tests that need known voice ids
 * start from openConfigured(), while the call-time checks build a store that has not loaded yet.
 * Most operations run to their end through runCoroutine; the overlap test holds the disk instead
 * and completes the saves one at a time. A disk count of zero is the proof that a refused call
 * queued no work.
 */
#include "tests/app/core/state/state_store_fixture.h"

namespace kelmora::test {
namespace {

using namespace Qt::StringLiterals;

const QString noDialect = u"An English dialect must be selected before saving it."_s;
const QString mustLoad = u"Application data must load before it can be updated."_s;

class ConfigurationOperationsTest : public StateStoreTest {
protected:
    // Gives all four voices different ids, so a saver that writes the wrong member shows up as a
    // changed value. The dialect is uk, which lets a test save a us voice and see that the current
    // dialect stays put.
    void openConfigured()
    {
        UserConfiguration configured = configuration(EnglishDialect::uk);
        configured.usFemaleVoiceId = u"us-f"_s;
        configured.usMaleVoiceId = u"us-m"_s;
        configured.ukFemaleVoiceId = u"uk-f"_s;
        configured.ukMaleVoiceId = u"uk-m"_s;
        open(ApplicationState().copyWith({.userConfiguration = configured}));
    }
};

// The savers that check at the call.

struct CallCheckCase {
    const char* name;
    // Returns the task without awaiting it. An exception raised inside a coroutine is kept in its
    // task, so only a check made before the coroutine starts can be seen by thrownAtCall().
    std::function<QCoro::Task<void>(ApplicationStateStore&)> save;
    friend void PrintTo(const CallCheckCase& c, std::ostream* out) { *out << c.name; }
};

class CallCheckTest : public StateStoreTest, public ::testing::WithParamInterface<CallCheckCase> { };

// Turns the outcome into text that one EXPECT_EQ can compare. Another exception type passes
// through and fails the test, and a call that throws nothing yields a marker text equal to neither
// expected message.
QString thrownAtCall(const std::function<void()>& call)
{
    try {
        call();
    } catch (const StateError& error) {
        return error.message();
    }
    return u"<nothing thrown>"_s;
}

TEST_P(CallCheckTest, WithoutDataOrDialectThrowsAtTheCallAndQueuesNothing)
{
    // The loader succeeds with an empty state, which separates the two refusals: before load() the
    // data is missing, and after it only the dialect is.
    createStore([]() -> QCoro::Task<ApplicationState> { co_return ApplicationState::empty(); });
    EXPECT_EQ(thrownAtCall([&] { GetParam().save(*store); }), mustLoad);
    runCoroutine(store->load());
    EXPECT_EQ(thrownAtCall([&] { GetParam().save(*store); }), noDialect);
    // A save queued in spite of the exception would need the event loop to reach the disk, so the
    // loop runs before the count is read.
    runPendingEvents();
    EXPECT_EQ(disk.count(), 0);
}

// The last argument names each instance after its saver. GoogleTest requires these names to be
// unique and limited to letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(
    Savers, CallCheckTest,
    ::testing::Values(CallCheckCase{"saveUserProfile",
                                    [](ApplicationStateStore& s) {
                                        return s.saveUserProfile({u"Ala"_s, EnglishLevel::intermediate});
                                    }},
                      CallCheckCase{"saveSpeechInputSetup",
                                    [](ApplicationStateStore& s) {
                                        return s.saveSpeechInputSetup({.microphoneConfirmed = true});
                                    }},
                      CallCheckCase{"saveVoice",
                                    [](ApplicationStateStore& s) {
                                        return s.saveVoice(EnglishDialect::us, TutorVoiceGender::female,
                                                           u"com.apple.voice.Samantha"_s);
                                    }}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(ConfigurationOperationsTest, BlankIdsAreRefusedAtTheCallNamingTheArgument)
{
    // A full configuration rules out the missing-data and missing-dialect errors, leaving the
    // blank id as the reason for refusal. The error must carry the text as passed, before
    // trimming. ADD_FAILURE does not end the test, so the second saver is still checked if the
    // first accepts its blank id.
    openConfigured();
    try {
        (void)store->saveVoice(EnglishDialect::uk, TutorVoiceGender::male, u" \t "_s);
        ADD_FAILURE() << "saveVoice accepted a blank id";
    } catch (const ArgumentError& error) {
        EXPECT_EQ(error.argumentName(), u"voiceId"_s);
        EXPECT_EQ(error.invalidValue(), u" \t "_s);
    }
    try {
        (void)store->saveReturnScreenId(u"   "_s);
        ADD_FAILURE() << "saveReturnScreenId accepted a blank id";
    } catch (const ArgumentError& error) {
        EXPECT_EQ(error.argumentName(), u"screenId"_s);
        EXPECT_EQ(error.invalidValue(), u"   "_s);
    }
    runPendingEvents();
    EXPECT_EQ(disk.count(), 0);
}

struct VoiceCase {
    EnglishDialect dialect;
    TutorVoiceGender gender;
    // Pointer to the one member this dialect and gender must write, so a single test body can
    // cover all four.
    std::optional<QString> UserConfiguration::*member;
    friend void PrintTo(const VoiceCase& c, std::ostream* out) { *out << int(c.dialect) << '/' << int(c.gender); }
};

class VoiceTest : public ConfigurationOperationsTest, public ::testing::WithParamInterface<VoiceCase> { };

TEST_P(VoiceTest, StoresTheTrimmedIdInItsOwnMemberOnly)
{
    openConfigured();
    // Copied before the save, as the three other members are compared with their old values. For
    // us and female, usFemaleVoiceId must become "new-voice" while "us-m", "uk-f" and "uk-m"
    // remain.
    const UserConfiguration before = *current().userConfiguration();
    runCoroutine(store->saveVoice(GetParam().dialect, GetParam().gender, u"  new-voice \n"_s));
    const UserConfiguration saved = *current().userConfiguration();
    for (auto member : {&UserConfiguration::usFemaleVoiceId, &UserConfiguration::usMaleVoiceId,
                        &UserConfiguration::ukFemaleVoiceId, &UserConfiguration::ukMaleVoiceId}) {
        EXPECT_EQ(saved.*member, member == GetParam().member ? std::optional(u"new-voice"_s) : before.*member);
    }
    EXPECT_EQ(saved.currentEnglishDialect, EnglishDialect::uk);
}

INSTANTIATE_TEST_SUITE_P(
    Members, VoiceTest,
    ::testing::Values(VoiceCase{EnglishDialect::us, TutorVoiceGender::female, &UserConfiguration::usFemaleVoiceId},
                      VoiceCase{EnglishDialect::us, TutorVoiceGender::male, &UserConfiguration::usMaleVoiceId},
                      VoiceCase{EnglishDialect::uk, TutorVoiceGender::female, &UserConfiguration::ukFemaleVoiceId},
                      VoiceCase{EnglishDialect::uk, TutorVoiceGender::male, &UserConfiguration::ukMaleVoiceId}));

TEST_F(ConfigurationOperationsTest, SaversIssuedWithoutWaitingKeepEachOthersChanges)
{
    openConfigured();
    // With the disk held, all three savers are issued before the first save completes. Each must
    // build on the result of the one before it: if they all started from the state at the call,
    // the last save would drop the new voice and the profile.
    disk.hold();
    auto voice = TaskProbe(store->saveVoice(EnglishDialect::us, TutorVoiceGender::male, u"us-m2"_s));
    auto profile = TaskProbe(store->saveUserProfile({u"Ala"_s, EnglishLevel::advanced}));
    auto setup = TaskProbe(store->saveSpeechInputSetup({true, true, false}));
    for (int save = 0; save < 3; ++save)
        disk.succeedOldest();
    ASSERT_TRUE(voice.succeeded());
    ASSERT_TRUE(profile.succeeded());
    ASSERT_TRUE(setup.succeeded());
    const UserConfiguration saved = *current().userConfiguration();
    EXPECT_EQ(saved.usMaleVoiceId, u"us-m2"_s);
    EXPECT_EQ(saved.userProfile->name, u"Ala"_s);
    EXPECT_EQ(saved.userProfile->englishLevel, EnglishLevel::advanced);
    EXPECT_TRUE(saved.speechInputSetup.usSpeechRecognitionConfirmed);
    EXPECT_EQ(saved.ukFemaleVoiceId, u"uk-f"_s);
}

TEST_F(ConfigurationOperationsTest, SaveConfigurationReplacesTheWholeConfiguration)
{
    open();
    runCoroutine(store->saveConfiguration(configuration(EnglishDialect::uk)));
    EXPECT_EQ(current().userConfiguration()->currentEnglishDialect, EnglishDialect::uk);
    EXPECT_FALSE(current().userConfiguration()->usFemaleVoiceId);
}

// Application flags.

TEST_F(ConfigurationOperationsTest, ReturnScreenIsTakenOnce)
{
    // Taking the id returns it and clears it with a save of its own, so the count goes from 1 to
    // 2. The second take finds nothing, returns nullopt and leaves the count at 2.
    openConfigured();
    runCoroutine(store->saveReturnScreenId(u" conversation/maya "_s));
    EXPECT_EQ(current().returnScreenId(), u"conversation/maya"_s);
    EXPECT_EQ(runCoroutine(store->takeReturnScreenId()), u"conversation/maya"_s);
    EXPECT_FALSE(current().returnScreenId());
    EXPECT_EQ(disk.count(), 2);
    EXPECT_EQ(runCoroutine(store->takeReturnScreenId()), std::nullopt);
    EXPECT_EQ(disk.count(), 2);
}

TEST_F(ConfigurationOperationsTest, FlagsCommitEvenWhenNothingChanges)
{
    // Unlike an empty take of the return screen, these operations save unconditionally: the
    // repeated screen-passed call alters nothing yet still counts. Three commits give three saves
    // and six notifications.
    open();
    runCoroutine(store->clearPermissionInterruption());
    runCoroutine(store->saveUiLanguageScreenPassed());
    runCoroutine(store->saveUiLanguageScreenPassed());
    EXPECT_EQ(disk.count(), 3);
    EXPECT_EQ(notifications.size(), 6);
    EXPECT_TRUE(current().uiLanguageScreenPassed());
}

TEST_F(ConfigurationOperationsTest, PermissionInterruptionIsSetAndCleared)
{
    open();
    runCoroutine(store->savePermissionInterruption(PermissionInterruption::speechRecognition));
    EXPECT_EQ(current().permissionInterruption(), PermissionInterruption::speechRecognition);
    runCoroutine(store->clearPermissionInterruption());
    EXPECT_FALSE(current().permissionInterruption());
}

} // namespace
} // namespace kelmora::test
