/*
 * Checks which wizard stage the onboarding service picks from the saved configuration, the
 * installed voices and a query describing where the user is. The stages run from microphone
 * through speech recognition, female voice and male voice to the summary, and the first unfinished
 * one wins. A success screen stays until the query says the user has left it. Asking for one
 * gender's voice skips this order altogether.
 */
#include "app/speech/onboarding/onboarding_service.h"
#include "app/speech/onboarding/speech_input_setup_session.h"
#include "tests/app/speech/onboarding/installed_voices_fixture.h"

#include <gtest/gtest.h>

namespace kelmora::test {
namespace {

using Status = SpeechInputSetupStatus;
using Stage = OnboardingStage;

// Leaves the American voices unset, so only British can get as far as the summary.
UserConfiguration britishWithVoices(SpeechInputSetup setup)
{
    return {.currentEnglishDialect = EnglishDialect::uk,
            .ukFemaleVoiceId = QStringLiteral("uk-f"),
            .ukMaleVoiceId = QStringLiteral("uk-m"),
            .speechInputSetup = setup};
}

constexpr SpeechInputSetup nothingConfirmed{};
constexpr SpeechInputSetup microphoneOnly{.microphoneConfirmed = true};
// Confirms the check for British alone, so the same value counts as unchecked when American is
// asked about.
constexpr SpeechInputSetup britishChecked{.microphoneConfirmed = true, .ukSpeechRecognitionConfirmed = true};

class OnboardingServiceTest : public InstalledVoicesTest {
protected:
    OnboardingService service{store, voices};
};

TEST_F(OnboardingServiceTest, theFirstUnfinishedStepIsTheStage)
{
    const QList<SystemVoice> both{voice("uk-f", TutorVoiceGender::female), voice("uk-m", TutorVoiceGender::male)};
    const QList<SystemVoice> femaleOnly{voice("uk-f", TutorVoiceGender::female)};
    const QList<SystemVoice> maleOnly{voice("uk-m", TutorVoiceGender::male)};
    // British is fully set up while American is current, which makes the outcome depend on whose
    // dialect the service reads.
    UserConfiguration americanCurrent = britishWithVoices(britishChecked);
    americanCurrent.currentEnglishDialect = EnglishDialect::us;

    struct Case {
        const char* name;
        UserConfiguration configuration;
        OnboardingService::StageQuery query;
        QList<SystemVoice> installed;
        Stage expected;
    };
    // A confirmed microphone still gives the microphone stage while the status is
    // microphoneConfirmed and the result is not acknowledged; with an idle status the saved
    // confirmation is enough. The americanCurrent rows differ only in the query: without a dialect
    // American is read and lacks its check, with British given the summary is reached.
    const Case cases[] = {
        {"microphone never confirmed",
         britishWithVoices(nothingConfirmed),
         {.setupStatus = Status::idle},
         both,
         Stage::microphone},
        {"microphone success not yet left",
         britishWithVoices(microphoneOnly),
         {.setupStatus = Status::microphoneConfirmed},
         both,
         Stage::microphone},
        {"microphone success left",
         britishWithVoices(microphoneOnly),
         {.microphoneResultAcknowledged = true, .setupStatus = Status::microphoneConfirmed},
         both,
         Stage::speechRecognition},
        {"other status, microphone saved",
         britishWithVoices(microphoneOnly),
         {.setupStatus = Status::idle},
         both,
         Stage::speechRecognition},
        {"speech success not yet left",
         britishWithVoices(britishChecked),
         {.setupStatus = Status::completed},
         both,
         Stage::speechRecognition},
        {"speech success left",
         britishWithVoices(britishChecked),
         {.setupStatus = Status::completed, .speechResultAcknowledged = true},
         both,
         Stage::summary},
        {"the wizard's dialect is not checked",
         britishWithVoices(britishChecked),
         {.setupStatus = Status::idle, .dialect = EnglishDialect::us},
         both,
         Stage::speechRecognition},
        {"the current dialect is read without one",
         americanCurrent,
         {.setupStatus = Status::idle},
         both,
         Stage::speechRecognition},
        {"the given dialect wins",
         americanCurrent,
         {.setupStatus = Status::idle, .dialect = EnglishDialect::uk},
         both,
         Stage::summary},
        {"female voice not installed",
         britishWithVoices(britishChecked),
         {.setupStatus = Status::idle},
         maleOnly,
         Stage::femaleVoice},
        {"male voice not installed",
         britishWithVoices(britishChecked),
         {.setupStatus = Status::idle},
         femaleOnly,
         Stage::maleVoice},
    };
    voices.start();
    // Reloads and reinstalls for each row, so no row depends on the one before.
    for (const Case& entry : cases) {
        load(entry.configuration);
        install(entry.installed);
        EXPECT_EQ(service.resolveStage(entry.query), entry.expected) << entry.name;
    }
}

// The ids are saved from the start, but before a list arrives they cannot be matched, so the first
// voice stage is returned. Installing both voices moves the same query to the summary.
TEST_F(OnboardingServiceTest, savedVoicesCountOnlyOnceTheListHasCome)
{
    load(britishWithVoices(britishChecked));
    voices.start();
    EXPECT_EQ(service.resolveStage({.setupStatus = Status::idle}), Stage::femaleVoice);
    install({voice("uk-f", TutorVoiceGender::female), voice("uk-m", TutorVoiceGender::male)});
    EXPECT_EQ(service.resolveStage({.setupStatus = Status::idle}), Stage::summary);
}

// No configuration is loaded, yet a query with a gender is answered without an error. A just
// confirmed microphone does not hold it back either.
TEST_F(OnboardingServiceTest, voiceChangeOnlyGoesStraightToTheVoice)
{
    load(std::nullopt);
    EXPECT_EQ(service.resolveStage({.setupStatus = Status::idle, .gender = TutorVoiceGender::female}),
              Stage::femaleVoice);
    EXPECT_EQ(service.resolveStage({.setupStatus = Status::microphoneConfirmed, .gender = TutorVoiceGender::male}),
              Stage::maleVoice);
}

// The same empty state as for a voice change, but without a gender the service has to read the
// configuration, and it throws when there is none.
TEST_F(OnboardingServiceTest, theWizardNeedsASavedConfiguration)
{
    load(std::nullopt);
    EXPECT_THROW(service.resolveStage({.setupStatus = Status::idle}), StateError);
}

} // namespace
} // namespace kelmora::test
