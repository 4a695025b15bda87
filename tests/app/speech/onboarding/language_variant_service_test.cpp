/*
 * Checks how a switch between American and British English is judged, saved and recorded. Two
 * judgements are kept apart: the next step after choosing a tutor looks only at the stored
 * configuration, while readiness also needs both saved voices to be installed. Selecting a dialect
 * judges readiness, saves the switch and reports whether setup is needed; committing saves it and
 * may leave a marker in a tutor's conversation. The scripted saver can hold or fail a save, which
 * exposes the order of these steps.
 */
#include "app/speech/onboarding/language_variant_service.h"
#include "app/speech/onboarding/tutor_selection_next_step.h"
#include "base/file_error.h"
#include "tests/app/speech/onboarding/installed_voices_fixture.h"
#include "tests/support/failure_of.h"
#include "tests/support/run_coroutine.h"
#include "tests/support/shared_english_texts_loaded.h"

#include <gtest/gtest.h>

namespace kelmora::test {
namespace {

// American and British English configured, each with its own two voices.
UserConfiguration configuredForBoth()
{
    // American is the current dialect, so a switch to British is a visible change. No user profile
    // is set; tests that need one add it.
    return {
        .currentEnglishDialect = EnglishDialect::us,
        .usFemaleVoiceId = QStringLiteral("us-f"),
        .usMaleVoiceId = QStringLiteral("us-m"),
        .ukFemaleVoiceId = QStringLiteral("uk-f"),
        .ukMaleVoiceId = QStringLiteral("uk-m"),
        .speechInputSetup
        = {.microphoneConfirmed = true, .usSpeechRecognitionConfirmed = true, .ukSpeechRecognitionConfirmed = true}};
}

// The British male voice comes last on purpose: tests drop it with removeLast. The British voices
// take their locale from the helper's en-GB default.
QList<SystemVoice> allFourInstalled()
{
    return {voice("us-f", TutorVoiceGender::female, "en-US"), voice("us-m", TutorVoiceGender::male, "en-US"),
            voice("uk-f", TutorVoiceGender::female), voice("uk-m", TutorVoiceGender::male)};
}

// Builds a bare state for the next-step function, which needs neither a store nor a voice list.
ApplicationState stateWith(std::optional<UserConfiguration> configuration)
{
    return ApplicationState::empty().copyWith({.userConfiguration = std::move(configuration)});
}

// No voice catalogue takes part here, so a stored voice id counts without being installed.
TEST(NextStepAfterTutorAndDialectSelection, followsTheConfigurationOnly)
{
    const UserConfiguration configured = configuredForBoth();
    const UserConfiguration withProfile
        = configured.copyWith({.userProfile = UserProfile{.name = QStringLiteral("Ana")}});
    // Each variant spoils one field of a configuration that would otherwise lead to the
    // conversation, so a row can fail for one reason only.
    UserConfiguration noMicrophone = withProfile;
    noMicrophone.speechInputSetup.microphoneConfirmed = false;
    UserConfiguration britishUnchecked = withProfile;
    britishUnchecked.speechInputSetup.ukSpeechRecognitionConfirmed = false;
    UserConfiguration britishMaleUnset = withProfile;
    britishMaleUnset.ukMaleVoiceId.reset();

    struct Case {
        const char* name;
        std::optional<UserConfiguration> configuration;
        EnglishDialect dialect;
        TutorSelectionDestination expected;
    };
    // The dialect's setup is asked about before the profile. The configuration with only the
    // British check missing appears twice: British has to be configured, while American goes on to
    // the conversation, so another dialect's gap does not count.
    const Case cases[] = {
        {"no configuration", std::nullopt, EnglishDialect::us, TutorSelectionDestination::configureDialect},
        {"configured, no profile", configured, EnglishDialect::uk, TutorSelectionDestination::collectUserProfile},
        {"configured with a profile", withProfile, EnglishDialect::uk, TutorSelectionDestination::conversation},
        {"microphone unconfirmed", noMicrophone, EnglishDialect::us, TutorSelectionDestination::configureDialect},
        {"other dialect's check only", britishUnchecked, EnglishDialect::uk,
         TutorSelectionDestination::configureDialect},
        {"this dialect's check", britishUnchecked, EnglishDialect::us, TutorSelectionDestination::conversation},
        {"a voice id missing", britishMaleUnset, EnglishDialect::uk, TutorSelectionDestination::configureDialect},
    };
    // The row's name is printed with a failure, as the loop would otherwise not tell which row it
    // was.
    for (const Case& entry : cases) {
        EXPECT_EQ(nextStepAfterTutorAndDialectSelection(stateWith(entry.configuration), entry.dialect).destination,
                  entry.expected)
            << entry.name;
    }
}

class LanguageVariantServiceTest : public InstalledVoicesTest {
protected:
    // Runs once before the suite's first test, not before each one.
    static void SetUpTestSuite() { loadAppSharedEnglishTexts(); }

    // Reads the last saved state, so it may be called only after a save that holds a
    // configuration; the optional is dereferenced unchecked.
    const UserConfiguration& savedConfiguration() const { return *saver.last().userConfiguration(); }

    LanguageVariantService service{store, voices};
};

// The catalogue is started but has delivered nothing. Until a list comes, a saved voice cannot be
// confirmed, so even a complete configuration is not ready.
TEST_F(LanguageVariantServiceTest, noDialectIsReadyBeforeTheFirstVoiceList)
{
    load(configuredForBoth());
    voices.start();
    EXPECT_FALSE(service.isReady(EnglishDialect::us));
    EXPECT_FALSE(service.isReady(EnglishDialect::uk));
    EXPECT_FALSE(service.hasSavedVoice(EnglishDialect::us, TutorVoiceGender::female));

    install(allFourInstalled());
    EXPECT_TRUE(service.isReady(EnglishDialect::us));
    EXPECT_TRUE(service.isReady(EnglishDialect::uk));
}

TEST_F(LanguageVariantServiceTest, readinessNeedsTheConfigurationAndBothInstalledVoices)
{
    UserConfiguration britishUnchecked = configuredForBoth();
    britishUnchecked.speechInputSetup.ukSpeechRecognitionConfirmed = false;
    UserConfiguration swappedGender = configuredForBoth();
    // The id belongs to an installed voice, but a female one in the male tutor's place.
    swappedGender.ukMaleVoiceId = QStringLiteral("uk-f");

    struct Case {
        const char* name;
        std::optional<UserConfiguration> configuration;
        QList<SystemVoice> installed;
        bool ready;
    };
    // The three faulty lists share one base without uk-m. Two of them add it back under the same
    // id, once with a French locale and once as female, so finding the id alone is not enough.
    QList<SystemVoice> withoutBritishMale = allFourInstalled();
    withoutBritishMale.removeLast();
    QList<SystemVoice> britishMaleNotEnglish = withoutBritishMale;
    britishMaleNotEnglish.append(voice("uk-m", TutorVoiceGender::male, "fr-FR"));
    QList<SystemVoice> britishMaleAsFemale = withoutBritishMale;
    britishMaleAsFemale.append(voice("uk-m", TutorVoiceGender::female));

    const Case cases[] = {
        {"all there", configuredForBoth(), allFourInstalled(), true},
        {"no configuration", std::nullopt, allFourInstalled(), false},
        {"speech check not confirmed", britishUnchecked, allFourInstalled(), false},
        {"male voice removed from the system", configuredForBoth(), withoutBritishMale, false},
        {"male voice no longer English", configuredForBoth(), britishMaleNotEnglish, false},
        {"male voice listed as female", configuredForBoth(), britishMaleAsFemale, false},
        {"female voice saved for the male tutor", swappedGender, allFourInstalled(), false},
        {"empty list", configuredForBoth(), {}, false},
    };
    voices.start();
    // One service answers for the whole table, so readiness has to follow each new configuration
    // and list rather than keep an earlier answer.
    for (const Case& entry : cases) {
        load(entry.configuration);
        install(entry.installed);
        EXPECT_EQ(service.isReady(EnglishDialect::uk), entry.ready) << entry.name;
    }
}

// With the British male voice uninstalled the two judgements part: the service says not ready, yet
// the next step moves on to the profile because the voice ids are still stored.
TEST_F(LanguageVariantServiceTest, aConfiguredDialectWithAMissingVoiceStillGoesPastTheWizard)
{
    load(configuredForBoth());
    voices.start();
    QList<SystemVoice> withoutBritishMale = allFourInstalled();
    withoutBritishMale.removeLast();
    install(withoutBritishMale);

    EXPECT_FALSE(service.isReady(EnglishDialect::uk));
    EXPECT_TRUE(service.hasSavedVoice(EnglishDialect::uk, TutorVoiceGender::female));
    EXPECT_FALSE(service.hasSavedVoice(EnglishDialect::uk, TutorVoiceGender::male));
    // The profile is the destination because this configuration has none.
    EXPECT_EQ(nextStepAfterTutorAndDialectSelection(*store.data(), EnglishDialect::uk).destination,
              TutorSelectionDestination::collectUserProfile);
}

// With nothing to carry over, the saved configuration holds the chosen dialect and no voice,
// profile or confirmation, so setup is still needed.
TEST_F(LanguageVariantServiceTest, selectingWithoutAConfigurationSavesAFreshOne)
{
    load(std::nullopt);
    const LanguageVariantSelection selection = runCoroutine(service.selectDialect(EnglishDialect::uk));

    EXPECT_TRUE(selection.needsSetup);
    const UserConfiguration& saved = savedConfiguration();
    EXPECT_EQ(saved.currentEnglishDialect, EnglishDialect::uk);
    EXPECT_FALSE(saved.usFemaleVoiceId || saved.usMaleVoiceId || saved.ukFemaleVoiceId || saved.ukMaleVoiceId);
    EXPECT_FALSE(saved.userProfile);
    EXPECT_FALSE(saved.speechInputSetup.microphoneConfirmed);
    EXPECT_FALSE(saved.speechInputSetup.usSpeechRecognitionConfirmed);
    EXPECT_FALSE(saved.speechInputSetup.ukSpeechRecognitionConfirmed);
}

// A switch may change the current dialect only. Going to British and back would reveal a voice,
// profile or confirmation lost on either way.
TEST_F(LanguageVariantServiceTest, switchingBackAndForthKeepsEveryVoiceAndTheProfile)
{
    const UserConfiguration original
        = configuredForBoth().copyWith({.userProfile = UserProfile{.name = QStringLiteral("Ana")}});
    load(original);
    voices.start();
    install(allFourInstalled());

    EXPECT_FALSE(runCoroutine(service.selectDialect(EnglishDialect::uk)).needsSetup);
    EXPECT_EQ(store.data()->userConfiguration()->currentEnglishDialect, EnglishDialect::uk);
    runCoroutine(service.selectDialect(EnglishDialect::us));

    const UserConfiguration& saved = savedConfiguration();
    EXPECT_EQ(saved.currentEnglishDialect, EnglishDialect::us);
    EXPECT_EQ(saved.usFemaleVoiceId, original.usFemaleVoiceId);
    EXPECT_EQ(saved.usMaleVoiceId, original.usMaleVoiceId);
    EXPECT_EQ(saved.ukFemaleVoiceId, original.ukFemaleVoiceId);
    EXPECT_EQ(saved.ukMaleVoiceId, original.ukMaleVoiceId);
    // Stops here if the profile is gone, because the next line dereferences it.
    ASSERT_TRUE(saved.userProfile);
    EXPECT_EQ(saved.userProfile->name, QStringLiteral("Ana"));
    EXPECT_TRUE(saved.speechInputSetup.ukSpeechRecognitionConfirmed);
}

// The save is held while the voice list is emptied. Judged after the save, British would need
// setup; the expected false shows that the answer was settled earlier.
TEST_F(LanguageVariantServiceTest, readinessIsJudgedBeforeTheSwitchIsSaved)
{
    load(configuredForBoth());
    voices.start();
    install(allFourInstalled());
    saver.hold();

    auto selection = service.selectDialect(EnglishDialect::uk);
    // Lets the selection run as far as the held save before the voices vanish.
    runPendingEvents();
    install({});
    saver.succeedOldest();
    EXPECT_FALSE(runCoroutine(std::move(selection)).needsSetup);
}

// The store must not run ahead of the disk: when the save fails, the caller gets the file error
// and American stays current in memory.
TEST_F(LanguageVariantServiceTest, aFailedSwitchChangesNothing)
{
    load(configuredForBoth());
    saver.failEverySave();

    EXPECT_TRUE(failureOf<FileError>(service.selectDialect(EnglishDialect::uk)));
    EXPECT_EQ(store.data()->userConfiguration()->currentEnglishDialect, EnglishDialect::us);
}

// The same saved state holds both the new dialect and one new turn in the tutor's conversation,
// whose text names the old dialect first and the new one second.
TEST_F(LanguageVariantServiceTest, committingForATutorRecordsTheMarkerWithBothNames)
{
    load(configuredForBoth());
    runCoroutine(service.commitReadyDialect(EnglishDialect::uk, QStringLiteral("tutor-1")));

    const ApplicationState& saved = saver.last();
    EXPECT_EQ(saved.userConfiguration()->currentEnglishDialect, EnglishDialect::uk);
    const TurnList* turns = saved.conversations().find(QStringLiteral("tutor-1"));
    // Both assertions protect the lines after them, which dereference the pointer and read the
    // first turn.
    ASSERT_TRUE(turns);
    ASSERT_EQ(turns->size(), 1);
    EXPECT_EQ(turns->front().variantChange, QStringLiteral("Switched from American English → British English"));
}

// Without a tutor there is no conversation to mark. Exactly one save is made, and the stored
// voices survive it.
TEST_F(LanguageVariantServiceTest, committingWithoutATutorOnlySwitches)
{
    load(configuredForBoth());
    runCoroutine(service.commitReadyDialect(EnglishDialect::uk, std::nullopt));

    EXPECT_EQ(saver.count(), 1);
    EXPECT_EQ(savedConfiguration().currentEnglishDialect, EnglishDialect::uk);
    EXPECT_TRUE(saver.last().conversations().isEmpty());
    EXPECT_EQ(savedConfiguration().ukMaleVoiceId, configuredForBoth().ukMaleVoiceId);
}

// Unlike selecting, committing does not create a configuration. It fails with or without a tutor,
// and before anything is saved.
TEST_F(LanguageVariantServiceTest, committingNeedsAConfiguration)
{
    load(std::nullopt);
    EXPECT_TRUE(failureOf<StateError>(service.commitReadyDialect(EnglishDialect::uk, QStringLiteral("tutor-1"))));
    EXPECT_TRUE(failureOf<StateError>(service.commitReadyDialect(EnglishDialect::uk, std::nullopt)));
    EXPECT_EQ(saver.count(), 0);
}

} // namespace
} // namespace kelmora::test
