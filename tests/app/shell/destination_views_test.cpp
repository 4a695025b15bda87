/*
 * Checks the set-up pages that the host builds from real services: the dialect wizard, the change
 * of a single voice, the profile questions and the view for a missing audio permission. A test
 * prepares the navigator world, opens the host, moves by navigator calls or clicks, and lets
 * events and frames settle before it looks at the page, its key and the reported names. The host
 * and the wizard share the store and the speech input with the recovery controller, so a
 * permission denied in the wizard can replace the wizard itself. Readiness of a dialect and a
 * pending interruption decide which page comes up.
 */
#include "app/components/actions/action_button.h"
#include "app/components/foundation/text_view.h"
#include "app/components/foundation/visual_element.h"
#include "app/conversation/session/language_model_translation_service.h"
#include "app/core/diagnostics/product_error_reporter.h"
#include "app/profile/profile_service.h"
#include "app/screens/setup/dialect_selection/dialect_selection_screen.h"
#include "app/screens/setup/onboarding/onboarding_screen.h"
#include "app/screens/setup/permission_recovery/onboarding_permission_recovery_view.h"
#include "app/screens/setup/profile_setup/profile_setup_screen.h"
#include "app/screens/setup/tutor_selection/tutor_selection_screen.h"
#include "app/shell/application_screen_host.h"
#include "app/speech/input/permission_recovery_controller.h"
#include "app/speech/input/speech_input_service.h"
#include "app/speech/onboarding/onboarding_service.h"
#include "app/speech/voices/voice_selection_service.h"
#include "tests/app/screens/setup/onboarding/onboarding_screen_fixture.h"
#include "tests/support/component_stage.h"
#include "tests/support/frame_pump.h"
#include "tests/support/navigator_world.h"
#include "tests/support/pending_events.h"
#include "tests/support/recording_diagnostic_store.h"
#include "tests/support/run_coroutine.h"
#include "tests/support/screenshot.h"
#include "tests/support/scripted_language_model.h"
#include "tests/support/scripted_profile_extraction_store.h"
#include "tests/support/scripted_speech_input_world.h"
#include "tests/support/speech_input_fakes.h"
#include "tests/support/ui_lookup.h"
#include "tests/support/virtual_clock.h"

#include <QAbstractButton>
#include <QTest>

#include <gtest/gtest.h>

namespace kelmora::test {
namespace {

// The screen host over a navigator and the real set-up services on scripted audio, a real store
// and two installed voices.
class SetupDestinations : public ::testing::Test, protected ScriptedSpeechInputWorld {
protected:
    SetupDestinations() { loadAppSharedEnglishTexts(); }

    // This body runs before the members are destroyed, so the host goes while the services it
    // points to are alive, and its queued events still find them.
    ~SetupDestinations() override
    {
        delete host;
        runPendingEvents();
    }

    // Loads the given state and shows the host, once per test. The state is taken by value, so a
    // test can pass world.state itself even though it is assigned back to that member.
    ApplicationScreenHost* open(ApplicationState state)
    {
        world.state = std::move(state);
        // One installed voice for each gender, so the voice step has a row to show whichever
        // gender the first tutor has.
        systemVoices.deliver({test::usVoice("us-f-ava", "Ava", TutorVoiceGender::female, VoiceQuality::enhanced),
                              test::usVoice("us-m-evan", "Evan", TutorVoiceGender::male, VoiceQuality::enhanced)});
        // Refreshed after the delivery and before the host exists, so the first page that asks for
        // voices finds both.
        runCoroutine(installed.refresh());
        // Gets the recovery controller and the set-up services but no conversation services, so a
        // conversation is checked by its reported name and not by its screen.
        host = new ApplicationScreenHost(
            {.destinations = {.navigator = &world.navigator,
                              .store = &world.store,
                              .recovery = &recovery,
                              .setup = SetupScreenServices{.wizard = {.store = world.store,
                                                                      .speechInput = speechInput,
                                                                      .speechOutput = hostedOutput.speechOutput,
                                                                      .onboarding = onboarding,
                                                                      .voiceSelection = selection,
                                                                      .voiceCatalog = installed,
                                                                      .handoffDiagnostics = handoff},
                                                           .profiles = profiles},
                              .recordError = [this](std::exception_ptr) { ++recorded; }},
             .bootstrap = [this] { return world.store.load(); },
             .setScreen = [this](const QString& screen) { screens.append(screen); }},
            stage.window());
        host->setGeometry(QRect(QPoint(), QSize(1440, 1004)));
        host->show();
        stage.show();
        settle();
        return host;
    }

    // Handling an event can ask for a frame, and a frame can post further events, so one pass of
    // each may stop halfway.
    void settle()
    {
        for (int round = 0; round < 3; ++round) {
            runPendingEvents();
            pumpFrames(stage.frames(), 2);
        }
    }

    // A tutor chosen and a dialect that is not ready yet: the wizard configures it.
    void chooseTutorAndDialect(EnglishDialect dialect = EnglishDialect::us)
    {
        world.navigator.beginTutorSelection();
        world.navigator.selectTutor(firstTutor());
        // The choice of a dialect is a coroutine and runs to its end here. Where it leads depends
        // on the ready set: the wizard for a dialect that is missing, otherwise the world's step
        // after the selection.
        runCoroutine(world.navigator.selectDialect(dialect));
        settle();
    }

    QString textOf(const char* id)
    {
        auto* text = qobject_cast<ui::TextView*>(ui::find(host, QString::fromUtf8(id)));
        return text ? text->plainText() : QString();
    }

    // Settles after the click, so the caller can look at the new page at once.
    void pressBack()
    {
        QTest::mouseClick(findElement(host, QStringLiteral("back-button")), Qt::LeftButton);
        settle();
    }

    ComponentStage stage;
    NavigatorWorld world;
    ProductErrorReporter reporter;
    test::FakeSystemVoiceCatalog systemVoices;
    VoiceCatalogService installed{systemVoices};
    // Each service takes references to the ones before it, so the members from here to the
    // recovery controller have to keep this order.
    VoiceSelectionService selection{{installed, world.store, reporter, sharedClock}};
    OnboardingService onboarding{world.store, installed};
    test::RecordingHandoffDiagnostics handoff;
    ScriptedLanguageModel model;
    LanguageModelTranslationService translation{{model, [] { return Locale(QStringLiteral("en")); }}};
    ScriptedProfileExtractionStore extractionFailures;
    ProfileService profiles{{model, world.store, translation, extractionFailures}};
    // Shared between the host and the tests: a test can report an interruption here, and the host
    // shows the view for it.
    PermissionRecoveryController recovery{{.store = world.store, .speechInput = speechInput, .reporter = reporter}};
    ApplicationScreenHost* host = nullptr;
    QStringList screens;
    int recorded = 0;
};

TEST_F(SetupDestinations, ADialectThatIsNotReadyOpensTheWizardAndBackReturnsToTheDialectChoice)
{
    open(ApplicationState::empty().copyWith(
        {.userConfiguration = configuration(EnglishDialect::uk), .uiLanguageScreenPassed = true}));
    chooseTutorAndDialect(EnglishDialect::uk);
    auto* wizard = qobject_cast<OnboardingScreen*>(host->page());
    ASSERT_NE(wizard, nullptr);
    EXPECT_EQ(screens.last(), QStringLiteral("configureDialect"));
    // The key joins the kind of page, the destination and an id for the content. It stays the same
    // when the navigator signals a change without one, which is why the wizard survives that
    // below.
    EXPECT_EQ(host->pageKey(), QStringLiteral("destination:configureDialect:configure-dialect"));
    // The full wizard and the change of one voice use the same screen type, so this flag is what
    // tells them apart.
    EXPECT_FALSE(wizard->controller().voiceChangeOnly());
    EXPECT_NE(ui::find(host, "onboarding-screen"), nullptr);
    EXPECT_TRUE(findElement(host, QStringLiteral("onboarding-stepper"))->isVisibleTo(host));
    EXPECT_EQ(recorded, 0);
    saveScreenshot(stage.window(), QStringLiteral("host-configure-dialect"));

    // A change that keeps the destination keeps the wizard and its sessions.
    Q_EMIT world.navigator.changed();
    settle();
    EXPECT_EQ(host->page(), wizard);

    pressBack();
    EXPECT_NE(qobject_cast<DialectSelectionScreen*>(host->page()), nullptr);
    EXPECT_EQ(screens.last(), QStringLiteral("dialectSelection"));
}

TEST_F(SetupDestinations, AVoiceChangeShowsOnlyTheTutorsVoiceStepAndBackEndsIt)
{
    // Puts the world into a conversation first, because a voice change starts from there and Back
    // has to end there.
    world.inConversation();
    open(world.state);
    world.navigator.requestProfileVoiceChange();
    settle();
    auto* wizard = qobject_cast<OnboardingScreen*>(host->page());
    ASSERT_NE(wizard, nullptr);
    EXPECT_EQ(screens.last(), QStringLiteral("changeVoice"));
    EXPECT_EQ(host->pageKey(), QStringLiteral("destination:changeVoice:profile-voice-change"));
    EXPECT_TRUE(wizard->controller().voiceChangeOnly());
    const OnboardingPresentationState& page = wizard->controller().presentation();
    // The expected stage follows the first tutor's gender, so the test holds whichever tutor leads
    // the catalogue: a female one gives femaleVoice and the row for us-f-ava, a male one maleVoice
    // and the row for us-m-evan.
    EXPECT_EQ(page.stage,
              firstTutor().voiceGender == TutorVoiceGender::female ? OnboardingStage::femaleVoice
                                                                   : OnboardingStage::maleVoice);
    QWidget* stepper = ui::find(host, "onboarding-stepper");
    // A stepper that was not built and one that is hidden are both accepted, so the null check has
    // to come first.
    EXPECT_TRUE(!stepper || !stepper->isVisibleTo(host)) << "no stepper in a voice change";
    const bool female = firstTutor().voiceGender == TutorVoiceGender::female;
    EXPECT_NE(ui::find(host, female ? "voice-row-us-f-ava" : "voice-row-us-m-evan"), nullptr);
    saveScreenshot(stage.window(), QStringLiteral("host-change-voice"));

    pressBack();
    // The navigator marks a voice change by this gender. Back has to clear it, or the change would
    // still count as under way.
    EXPECT_FALSE(world.navigator.fields().voiceChangeGender.has_value());
    EXPECT_EQ(screens.last(), QStringLiteral("conversation"));
}

TEST_F(SetupDestinations, AConfiguredLearnerWithoutAProfileIsAskedForItAndBackLeavesForTheTutors)
{
    // A ready dialect lets the selection pass the wizard, and the next line names the step that
    // follows. Both are set before the tutor and the dialect are chosen, since the choice reads
    // them.
    world.variants.ready.insert(EnglishDialect::us);
    world.stepAfterSelection = ApplicationDestination::collectUserProfile;
    open(ApplicationState::empty().copyWith({.userConfiguration = configuration(), .uiLanguageScreenPassed = true}));
    chooseTutorAndDialect();
    auto* profile = qobject_cast<ProfileSetupScreen*>(host->page());
    ASSERT_NE(profile, nullptr);
    EXPECT_EQ(screens.last(), QStringLiteral("collectUserProfile"));
    EXPECT_EQ(host->pageKey(), QStringLiteral("destination:collectUserProfile:collect-user-profile"));
    // The profile questions are put by the tutor just chosen, so the id has to arrive in the
    // controller.
    EXPECT_EQ(profile->controller().tutor().id, firstTutor().id);
    EXPECT_NE(ui::find(host, "chat-input-field"), nullptr);
    EXPECT_NE(ui::find(host, "composer-idle"), nullptr);
    EXPECT_EQ(recorded, 0);
    saveScreenshot(stage.window(), QStringLiteral("host-collect-user-profile"));

    pressBack();
    EXPECT_NE(qobject_cast<TutorSelectionScreen*>(host->page()), nullptr);
    // Back leaves the whole choice and not just the last step: the tutor is cleared as well,
    // whereas Back in the wizard returns to the dialect choice.
    EXPECT_FALSE(world.navigator.fields().selectedTutor.has_value());
}

TEST_F(SetupDestinations, AMicrophoneDeniedInTheWizardBringsTheRecoveryViewWhoseRecheckSavesTheReturnScreen)
{
    // The learner has a configuration, but the dialect is not in the ready set, so the wizard
    // opens and can run into the denial.
    open(ApplicationState::empty().copyWith({.userConfiguration = configuration(), .uiLanguageScreenPassed = true}));
    chooseTutorAndDialect();
    auto* wizard = qobject_cast<OnboardingScreen*>(host->page());
    ASSERT_NE(wizard, nullptr);

    // Denied after the wizard has opened, so the refusal meets the microphone step and does not
    // show up as an interruption at the start.
    permissions.microphoneGranted = false;
    permissions.microphone = AudioPermissionStatus::denied;
    runCoroutine(wizard->controller().performPrimaryAction(OnboardingPresentationAction::startMicrophone));
    settle();
    // The wizard passes the denial on through the shared speech input and recovery services; the
    // page can change once the interruption is set there.
    ASSERT_EQ(recovery.interruption(), PermissionInterruption::microphone);
    ASSERT_NE(qobject_cast<OnboardingPermissionRecoveryView*>(host->page()), nullptr);
    // The prefix is recovery here, not destination, so this page cannot share a key with a screen
    // of the navigator.
    EXPECT_EQ(host->pageKey(), QStringLiteral("recovery:microphone"));
    // The search covers the whole tree under the host, so a wizard that was merely hidden behind
    // the view would be found too.
    EXPECT_EQ(host->findChild<OnboardingScreen*>(), nullptr) << "the recovery view replaces the wizard";
    saveScreenshot(stage.window(), QStringLiteral("host-permission-recovery"));

    findElement<ActionButton>(host, QStringLiteral("recheck-audio-permission"))->click();
    settle();
    // The recheck restarts the app, so the place to come back to goes into the store: the wizard's
    // microphone step.
    EXPECT_EQ(world.store.data()->returnScreenId(), QStringLiteral("onboarding/microphone"));
    EXPECT_TRUE(permissions.calls.contains(QStringLiteral("restartApplication")));
}

TEST_F(SetupDestinations, APendingInterruptionAtStartShowsTheRecoveryViewBeforeAnyScreen)
{
    world.inConversation();
    // Reported before the host exists, so the interruption is already there when the host picks
    // its first page, and it wins over the conversation the state points to.
    runCoroutine(recovery.report({.interruption = PermissionInterruption::speechRecognition}));
    open(world.state);
    EXPECT_NE(qobject_cast<OnboardingPermissionRecoveryView*>(host->page()), nullptr);
    EXPECT_EQ(host->pageKey(), QStringLiteral("recovery:speechRecognition"));
    EXPECT_TRUE(screens.isEmpty()) << "no destination was built";

    findElement<ActionButton>(host, QStringLiteral("recheck-audio-permission"))->click();
    settle();
    // The return screen depends on where the learner was: here it is the conversation with the
    // tutor's id after the slash, where the wizard gave onboarding/microphone.
    EXPECT_EQ(world.store.data()->returnScreenId(), QStringLiteral("conversation/") + firstTutor().id);
}

} // namespace
} // namespace kelmora::test
