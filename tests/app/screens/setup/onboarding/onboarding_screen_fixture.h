/*
 * Builds an onboarding controller over fake audio and voices and records what leaves it: hand-off
 * events, journalled errors, exits and permission interruptions. load() puts a configuration into
 * the store and voices into the catalogue, open() then creates the controller on top of them, and
 * act() and back() run its coroutines to the end before the page is read. The controller's
 * callbacks write into the fixture's own lists, so it must be gone before the fixture's members
 * are.
 */
#pragma once

#include "app/channels/contracts/voice_catalog_handoff_diagnostics.h"
#include "app/core/diagnostics/product_error_reporter.h"
#include "app/core/state/application_state_store.h"
#include "app/screens/setup/onboarding/onboarding_screen_controller.h"
#include "app/speech/input/speech_input_service.h"
#include "app/speech/onboarding/onboarding_service.h"
#include "app/speech/onboarding/speech_recognition_phrase.h"
#include "app/speech/voices/voice_catalog_service.h"
#include "app/speech/voices/voice_selection_service.h"
#include "base/detached_task.h"
#include "base/error_description.h"
#include "tests/support/fake_system_voice_catalog.h"
#include "tests/support/pending_events.h"
#include "tests/support/recording_diagnostic_store.h"
#include "tests/support/run_coroutine.h"
#include "tests/support/scripted_speech_input_world.h"
#include "tests/support/scripted_state_saver.h"
#include "tests/support/shared_english_texts_loaded.h"
#include "tests/support/speech_input_fakes.h"
#include "tests/support/virtual_clock.h"

#include <gtest/gtest.h>

namespace kelmora::test {

// Every hand-off event and voice-selection record, in order.
class RecordingHandoffDiagnostics final : public VoiceCatalogHandoffDiagnostics {
public:
    void initialize() override { events.append(QStringLiteral("initialize")); }
    void begin() override { events.append(QStringLiteral("begin")); }
    void record(const QString& event) override { events.append(event); }
    void complete() override { events.append(QStringLiteral("complete")); }
    void recordVoiceSelection(const VoiceSelectionRecord& record) override { selections.append(record); }

    QStringList selectionEvents() const
    {
        QStringList names;
        for (const VoiceSelectionRecord& record : selections)
            names.append(record.event);
        return names;
    }

    QStringList events;
    QList<VoiceSelectionRecord> selections;
};

// Errors that reached the process-wide sink: "context: ErrorType".
class JournalledErrors {
public:
    // The sink captures this object, so it must stay at one address while installed. There is one
    // sink per process: a second live instance would take over the first one's errors.
    JournalledErrors()
    {
        setDetachedErrorSink([this](std::exception_ptr error, const QString& context) {
            lines.append(context + QStringLiteral(": ") + ErrorDescription::of(error).errorType);
        });
    }
    // Leaves an empty sink, not the one set before, so that nothing calls into the destroyed
    // object.
    ~JournalledErrors() { setDetachedErrorSink({}); }

    QStringList lines;
};

inline SystemVoice usVoice(const char* id, const char* name, TutorVoiceGender gender, VoiceQuality quality)
{
    return {.id = id, .name = name, .locale = "en-US", .gender = gender, .quality = quality};
}

// The wizard's real sessions over scripted audio, a fake voice list and a real store.
class OnboardingScreenFixture : public ::testing::Test, protected ScriptedSpeechInputWorld {
protected:
    OnboardingScreenFixture() { loadAppSharedEnglishTexts(); }

    ~OnboardingScreenFixture() override
    {
        // Pending events run while the services, lists and journal still exist. Left to member
        // destruction, work queued by the controller could run after they are gone.
        controller.reset();
        runPendingEvents();
    }

    void load(SpeechInputSetup setup, UserConfiguration::Changes voices = {})
    {
        // Set before store.load(), whose loader returns whatever initial holds at that moment. The
        // voice changes are applied on top of the US configuration, so a test names just the ids
        // it needs.
        initial = ApplicationState::empty().copyWith(
            {.userConfiguration
             = UserConfiguration{.currentEnglishDialect = EnglishDialect::us, .speechInputSetup = setup}.copyWith(
                 voices)});
        runCoroutine(store.load());
        catalogVoices.deliver(installed);
        runCoroutine(catalog.refresh());
    }

    // The store's launch-debug map becomes the given one.
    void useLaunchDebug(json::Json map)
    {
        // An equal map is not set again, which spares the store a needless change. open() without
        // a map passes an empty object and so removes an earlier one.
        if (launchDebugOf(store.data()) != map)
            store.setLaunchDebug(std::move(map));
    }

    OnboardingScreenRequest request(std::optional<TutorVoiceGender> gender = std::nullopt)
    {
        // The exits record and return without closing anything, so a controller stays usable after
        // it has left.
        return OnboardingScreenRequest{
            .services = {.store = store,
                         .speechInput = speechInput,
                         .speechOutput = hostedOutput.speechOutput,
                         .onboarding = onboarding,
                         .voiceSelection = selection,
                         .voiceCatalog = catalog,
                         .handoffDiagnostics = diagnostics},
            .exits = {.onBack = [this] { exits.append(QStringLiteral("back")); },
                      .onFinished = [this]() -> QCoro::Task<void> {
                          exits.append(QStringLiteral("finished"));
                          co_return;
                      },
                      .onPermissionInterrupted = [this](PermissionInterruption interruption) -> QCoro::Task<void> {
                          interruptions.append(interruption);
                          co_return;
                      }},
            .gender = gender};
    }

    OnboardingScreenController& open(std::optional<TutorVoiceGender> gender = std::nullopt,
                                     json::Json launchDebug = json::Json::object())
    {
        useLaunchDebug(std::move(launchDebug));
        // The new controller is built before the assignment destroys the old one, so both exist
        // for a moment. A test that can't allow this resets the pointer first.
        controller = std::make_unique<OnboardingScreenController>(request(gender));
        controller->firstFrameShown();
        runPendingEvents();
        return *controller;
    }

    void act(OnboardingPresentationAction action)
    {
        // Rethrows a failure of the action. The events run afterwards let work that the action
        // left queued settle before the page is read.
        runCoroutine(controller->performPrimaryAction(action));
        runPendingEvents();
    }

    void back()
    {
        runCoroutine(controller->back());
        runPendingEvents();
    }

    OnboardingPresentationKind kind() const { return controller->presentation().kind; }
    OnboardingStage stage() const { return controller->presentation().stage; }

    void passMicrophoneCheck()
    {
        act(OnboardingPresentationAction::startMicrophone);
        // One reading between start and stop is enough to pass; without it the check ends on the
        // no-signal page.
        microphone.emitReading(0.4, 0.4);
        act(OnboardingPresentationAction::stopMicrophone);
    }

    void passSpeechCheck()
    {
        // Set before the start, so the recognition hears the expected phrase.
        recognition.transcript = canonicalSpeechRecognitionPhrase();
        act(OnboardingPresentationAction::startSpeech);
        act(OnboardingPresentationAction::stopSpeech);
    }

    // Needs load() first, as it dereferences the stored configuration. The result is a copy and
    // does not follow later saves.
    const UserConfiguration saved() const { return *store.data()->userConfiguration(); }

    // Two female voices of different quality and one male. Order matters to tests that take
    // first() as Ava.
    QList<SystemVoice> installed{usVoice("us-f-ava", "Ava", TutorVoiceGender::female, VoiceQuality::enhanced),
                                 usVoice("us-f-sam", "Samantha", TutorVoiceGender::female, VoiceQuality::basic),
                                 usVoice("us-m-evan", "Evan", TutorVoiceGender::male, VoiceQuality::enhanced)};

    ApplicationState initial = ApplicationState::empty();
    ScriptedStateSaver saver;
    ApplicationStateStore store{[this]() -> QCoro::Task<ApplicationState> { co_return initial; }, saver.saver()};
    FakeSystemVoiceCatalog catalogVoices;
    VoiceCatalogService catalog{catalogVoices};
    ProductErrorReporter errorReporter;
    VoiceSelectionService selection{{catalog, store, errorReporter, sharedClock}};
    OnboardingService onboarding{store, catalog};
    RecordingHandoffDiagnostics diagnostics;
    JournalledErrors journal;
    QStringList exits;
    QList<PermissionInterruption> interruptions;
    std::unique_ptr<OnboardingScreenController> controller;
};

} // namespace kelmora::test
