/*
 * Checks the page that asks for a missing microphone or speech permission. A test loads an
 * application state, reports an interruption to the recovery controller and then builds the view
 * from properties derived from the controller, the store and the navigator, in that order. The
 * speech input world and the state saver are scripted, so a test can see which system calls were
 * made and hold a save open to check what waits for it.
 */
#include "app/components/actions/action_button.h"
#include "app/components/foundation/design_tokens.h"
#include "app/components/foundation/text_view.h"
#include "app/components/foundation/visual_element.h"
#include "app/components/surfaces/work_surface.h"
#include "app/components/wizard_frame/back_button.h"
#include "app/components/wizard_frame/entry_header_pills.h"
#include "app/components/wizard_frame/onboarding_stepper.h"
#include "app/components/wizard_frame/top_header.h"
#include "app/core/composition/application_screen_host_navigator.h"
#include "app/core/diagnostics/product_error_reporter.h"
#include "app/core/state/application_state_store.h"
#include "app/screens/setup/permission_recovery/onboarding_permission_recovery_view.h"
#include "app/speech/input/permission_recovery_controller.h"
#include "app/speech/input/speech_input_service.h"
#include "app/speech/onboarding/language_variants.h"
#include "app/speech/voices/voice_catalog_service.h"
#include "tests/support/component_stage.h"
#include "tests/support/fake_system_voice_catalog.h"
#include "tests/support/frame_pump.h"
#include "tests/support/pending_events.h"
#include "tests/support/recording_diagnostic_store.h"
#include "tests/support/run_coroutine.h"
#include "tests/support/screenshot.h"
#include "tests/support/scripted_speech_input_world.h"
#include "tests/support/scripted_state_saver.h"
#include "tests/support/speech_input_fakes.h"
#include "tests/support/ui_lookup.h"
#include "tests/support/virtual_clock.h"

#include <QBoxLayout>

#include <gtest/gtest.h>

namespace kelmora::test {
namespace {

// The navigator asks nothing of the dialects on these pages.
class UnusedLanguageVariants final : public LanguageVariants {
public:
    // These answers are fixed and the coroutines finish at once. The object exists because the
    // navigator is given a pointer to a LanguageVariants.
    bool isReady(EnglishDialect) const override { return false; }
    bool hasSavedVoice(EnglishDialect, TutorVoiceGender) const override { return false; }
    QCoro::Task<LanguageVariantSelection> selectDialect(EnglishDialect) override { co_return {}; }
    QCoro::Task<void> commitReadyDialect(EnglishDialect, std::optional<QString>) override { co_return; }
};

// The scripted world is a base class and not a member, so its speech input exists before the
// members below are built and the controller can be given a reference to it.
class PermissionRecoveryViewTest : public ::testing::Test, protected ScriptedSpeechInputWorld {
protected:
    // Sets the state that the store's loader will return and then runs the load, so the dialect
    // has to be chosen before the store reads it. Without a dialect the state stays empty and has
    // no user configuration at all.
    void load(std::optional<EnglishDialect> dialect)
    {
        if (dialect)
            initial = ApplicationState::empty().copyWith(
                {.userConfiguration = UserConfiguration{.currentEnglishDialect = *dialect}});
        runCoroutine(store.load());
    }

    // Reports the interruption and waits for the report to finish. The tests call it before
    // show(), because the properties for the view are worked out when the view is built.
    void interrupt(PermissionInterruption interruption)
    {
        runCoroutine(controller.report({.interruption = interruption}));
    }

    // Replaces the view of an earlier call, along with the window's layout, since a widget holds
    // one layout at a time. The properties are derived anew on each call, which lets a loop go
    // through several interruptions in one window.
    QWidget* show()
    {
        delete view;
        delete stage.window()->layout();
        view = new OnboardingPermissionRecoveryView(
            permissionRecoveryProps({.controller = controller, .store = store, .navigator = navigator}),
            stage.window());
        stage.showFilledWith(view);
        pumpFrames(stage.frames());
        return view;
    }

    ComponentStage stage;
    ApplicationState initial = ApplicationState::empty();
    test::ScriptedStateSaver saver;
    // The loader reads the initial state when the load runs, not when the store is constructed, so
    // load() can still change it. Members are built in the order of their declaration: the saver
    // has to stand above the store, and the store above the controller and the navigator that
    // refer to it.
    ApplicationStateStore store{[this]() -> QCoro::Task<ApplicationState> { co_return initial; }, saver.saver()};
    ProductErrorReporter reporter;
    PermissionRecoveryController controller{{.store = store, .speechInput = speechInput, .reporter = reporter}};
    test::FakeSystemVoiceCatalog installed;
    VoiceCatalogService voices{installed};
    UnusedLanguageVariants variants;
    ApplicationScreenHostNavigator navigator{
        {.store = &store,
         .voices = &voices,
         .languageVariants = &variants,
         .stepAfterTutorAndDialect
         = [](const ApplicationState&, EnglishDialect) { return ApplicationDestination::conversation; },
         .recordPublicAction = [](const QString&) {}}};
    QWidget* view = nullptr;
};

TEST_F(PermissionRecoveryViewTest, EachInterruptionShowsItsFormAndStep)
{
    load(EnglishDialect::uk);
    // The last number is the step counted from one. An interrupted conversation shares the
    // microphone's form and step; speech recognition has its own heading, its own settings button
    // and step 3.
    const std::tuple<PermissionInterruption, const char*, const char*, int> cases[]{
        {PermissionInterruption::microphone, "mic-error-permission-heading", "open-microphone-settings", 2},
        {PermissionInterruption::conversation, "mic-error-permission-heading", "open-microphone-settings", 2},
        {PermissionInterruption::speechRecognition, "stt-error-permission-heading", "open-speech-settings", 3},
    };
    for (const auto& [interruption, heading, primary, step] : cases) {
        interrupt(interruption);
        QWidget* page = show();
        EXPECT_NE(ui::find(page, QString::fromUtf8(heading)), nullptr) << memberName(interruption).toStdString();
        EXPECT_NE(ui::find(page, QString::fromUtf8(primary)), nullptr);
        EXPECT_NE(ui::find(page, "recheck-audio-permission"), nullptr);
        EXPECT_NE(ui::find(page, "onboarding-screen"), nullptr);
        auto* stepper = page->findChild<OnboardingStepper*>();
        ASSERT_NE(stepper, nullptr);
        // steps() counts from zero, so step 2 is current at index 1 with index 0 done, and step 3
        // is current at index 2 with index 1 done.
        EXPECT_TRUE(stepper->steps()[step - 1]->props().current);
        EXPECT_TRUE(stepper->steps()[step - 2]->props().done);
        auto* header = page->findChild<TopHeader*>();
        ASSERT_NE(header, nullptr);
        EXPECT_EQ(header->backButton(), nullptr) << "no way back from a missing permission";
        // The dialect comes from the loaded configuration. The pills are shown with it, but it is
        // not marked as selected.
        EXPECT_EQ(header->props().dialect, EnglishDialect::uk);
        EXPECT_TRUE(header->props().showHeaderPills);
        EXPECT_FALSE(header->props().dialectSelected);
        saveScreenshot(stage.window(), QStringLiteral("permission-recovery-") + memberName(interruption));
    }
}

TEST_F(PermissionRecoveryViewTest, TheFrameStandsTwentyBelowTheTopOfAPaperPage)
{
    load(EnglishDialect::us);
    interrupt(PermissionInterruption::microphone);
    QWidget* page = show();
    auto* surface = page->findChild<WorkSurface*>();
    ASSERT_NE(surface, nullptr);
    EXPECT_EQ(surface->mapTo(page, QPoint(0, 0)), QPoint(0, 20));
    // The stepper right under the header, as on the wizard's pages.
    auto* header = page->findChild<TopHeader*>();
    EXPECT_EQ(header->mapTo(page, QPoint(0, 0)).y(), 20);
    // Mapping the point at the header's full height gives the first row below the header, which
    // must be the stepper's top row. With the header at 20 and a height of h, both are 20 + h, so
    // no gap or overlap is allowed.
    EXPECT_EQ(page->findChild<OnboardingStepper*>()->mapTo(page, QPoint(0, 0)).y(),
              header->mapTo(page, QPoint(0, header->height())).y());
    const QImage picture = page->grab().toImage();
    // Row 10 lies in the strip of 20 above the surface and row 30 lies ten rows inside it. The
    // picture counts device pixels, so these match the widget's rows at a pixel ratio of 1.
    EXPECT_EQ(picture.pixelColor(720, 10), DesignTokens::color(Palette::paper));
    EXPECT_NE(picture.pixelColor(720, 30), DesignTokens::color(Palette::paper)) << "the surface is porcelain";
}

TEST_F(PermissionRecoveryViewTest, WithoutAConfigurationThePillShowsAmerican)
{
    load(std::nullopt);
    interrupt(PermissionInterruption::microphone);
    // The properties are built directly, without a view, because the fallback to the American
    // dialect is decided there.
    EXPECT_EQ(permissionRecoveryProps({.controller = controller, .store = store, .navigator = navigator}).dialect,
              EnglishDialect::us);
}

TEST_F(PermissionRecoveryViewTest, CheckAgainSavesTheReturnScreenBeforeItRestarts)
{
    load(EnglishDialect::us);
    interrupt(PermissionInterruption::microphone);
    QWidget* page = show();
    findElement<ActionButton>(page, "open-microphone-settings")->click();
    runPendingEvents();
    EXPECT_TRUE(permissions.calls.contains(QStringLiteral("openMicrophoneSettings")));

    // The hold is set just before the click, so the save started by the recheck stays open while
    // the load and the report before it finished normally.
    saver.hold();
    findElement<ActionButton>(page, "recheck-audio-permission")->click();
    runPendingEvents();
    EXPECT_FALSE(permissions.calls.contains(QStringLiteral("restartApplication"))) << "not before the save";
    // Finishing the held save lets the waiting work continue: the store now has the return screen
    // and the restart has been requested. Restarting earlier could lose the saved place, and the
    // application would not come back to the microphone step.
    saver.succeedOldest();
    EXPECT_EQ(store.data()->returnScreenId(), QStringLiteral("onboarding/microphone"));
    EXPECT_TRUE(permissions.calls.contains(QStringLiteral("restartApplication")));
}

} // namespace
} // namespace kelmora::test
