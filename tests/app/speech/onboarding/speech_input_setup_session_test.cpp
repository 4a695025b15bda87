/*
 * Takes a speech-input setup session through its microphone check and its speech check against
 * scripted fakes, and checks the states it reports, the setup it saves and the calls it makes. The
 * fixture loads a store, starts a session on it and records the status of each state change. Tests
 * run an operation to its end with runCoroutine, or keep it pending in a TaskProbe to act while it
 * waits. A second load replaces the store and the session and empties the recorded statuses, but
 * the fakes keep what was set on them, so a test resets a fake by hand where that matters.
 */
#include "app/channels/contracts/external_capability_failure.h"
#include "app/core/state/application_state_store.h"
#include "app/speech/input/speech_input_service.h"
#include "app/speech/onboarding/speech_input_setup_session.h"
#include "app/speech/onboarding/speech_recognition_phrase.h"
#include "tests/support/failure_of.h"
#include "tests/support/pending_events.h"
#include "tests/support/qt_printers.h"
#include "tests/support/run_coroutine.h"
#include "tests/support/scripted_speech_input_world.h"
#include "tests/support/scripted_state_saver.h"
#include "tests/support/shared_english_texts_loaded.h"
#include "tests/support/speech_input_fakes.h"
#include "tests/support/task_probe.h"
#include "tests/support/virtual_clock.h"

#include <gtest/gtest.h>

namespace kelmora::test {
namespace {

using Status = SpeechInputSetupStatus;

class SpeechInputSetupSessionTest : public ::testing::Test, protected ScriptedSpeechInputWorld {
protected:
    SpeechInputSetupSessionTest()
    {
        loadAppSharedEnglishTexts();
        load(SpeechInputSetup{});
    }

    // Passing std::nullopt leaves the user configuration out altogether, so no dialect is selected
    // and the dialect argument has no effect.
    void load(std::optional<SpeechInputSetup> setup, EnglishDialect dialect = EnglishDialect::us)
    {
        ApplicationState::Values values;
        if (setup)
            values.userConfiguration = UserConfiguration{.currentEnglishDialect = dialect, .speechInputSetup = *setup};
        const ApplicationState initial(values);
        // The loader is a coroutine lambda: its captured copy lives in the closure and not in the
        // coroutine frame, so the closure has to outlive the load.
        store = std::make_unique<ApplicationStateStore>(
            [initial]() -> QCoro::Task<ApplicationState> { co_return initial; }, saver.saver());
        // The load is finished before the session starts, so both the session and savedSetup find
        // data in the store.
        runCoroutine(store->load());
        startSession(std::nullopt);
    }

    // Without a dialect the session uses the one in the store. A given dialect wins over the
    // stored one, as the speech check for uk on a us store shows.
    void startSession(std::optional<EnglishDialect> dialect)
    {
        session = speechInput.startSetup(*store, dialect);
        // The list starts empty for each session, and the state a session begins in is not in it,
        // since only changes after the connection are recorded.
        statuses.clear();
        QObject::connect(session.get(), &SpeechInputSetupSession::stateChanged,
                         [this](const SpeechInputSetupSessionState& state) { statuses.append(state.status); });
    }

    // Reads the setup back from the store, not from the session, so it shows what was really
    // saved. It dereferences the user configuration and must not be called after
    // load(std::nullopt).
    SpeechInputSetup savedSetup() const { return store->data()->userConfiguration()->speechInputSetup; }

    // Catches a StateError thrown by the call itself. The returned task is never awaited, so an
    // error raised inside a coroutine would stay in that task and be reported here as a missing
    // failure. The operations checked with it must therefore test their preconditions before they
    // enter a coroutine.
    QString stateErrorOf(const std::function<QCoro::Task<void>()>& operation)
    {
        try {
            auto task = operation();
            ADD_FAILURE() << "no precondition failed";
        } catch (const StateError& error) {
            return error.message();
        }
        return {};
    }

    // Members are destroyed in reverse order: the session goes before the store it was started on,
    // and the store before the saver it was built with.
    test::ScriptedStateSaver saver;
    std::unique_ptr<ApplicationStateStore> store;
    std::shared_ptr<SpeechInputSetupSession> session;
    QList<Status> statuses;
};

TEST_F(SpeechInputSetupSessionTest, TheMicrophoneCheckIsJudgedByItsPeak)
{
    // The limit for a pass is inclusive: 0.149 is still too quiet and 0.15 is confirmed. A peak of
    // 0.0 counts the same as no reading at all. Only the pass sets the saved flag.
    const std::tuple<std::optional<double>, Status, bool> cases[]{
        {std::nullopt, Status::noMicrophoneInput, false},
        {0.0, Status::noMicrophoneInput, false},
        {0.149, Status::microphoneTooQuiet, false},
        {0.15, Status::microphoneConfirmed, true},
    };
    for (const auto& [peak, result, saved] : cases) {
        load(SpeechInputSetup{});
        runCoroutine(session->startMicrophoneTest());
        if (peak)
            microphone.emitReading(*peak, *peak);
        runCoroutine(session->finishMicrophoneTest());
        EXPECT_EQ(session->state().status, result);
        EXPECT_EQ(savedSetup().microphoneConfirmed, saved);
        EXPECT_FALSE(microphone.active);
        // One microphone fake serves all the cases, so its last reading goes back to silence
        // before the next session starts.
        microphone.latest = MicrophoneReading::silent();
    }
    // Each load cleared the list, so it holds the last case alone. The second microphoneActive
    // comes from the emitted reading, which reports a new state under the same status.
    EXPECT_EQ(statuses,
              (QList<Status>{Status::startingMicrophone, Status::microphoneActive, Status::microphoneActive,
                             Status::stopping, Status::savingMicrophoneConfirmation, Status::microphoneConfirmed}));
}

TEST_F(SpeechInputSetupSessionTest, ThePassedSpeechCheckSavesOnlyItsDialectsFlag)
{
    // The store says us and its us flag is already set. The session for uk must add the uk flag
    // and leave the other two as they were.
    load(SpeechInputSetup{.microphoneConfirmed = true, .usSpeechRecognitionConfirmed = true});
    startSession(EnglishDialect::uk);
    // The greeting in front is ignored when the transcript is compared, so this still matches the
    // phrase.
    recognition.transcript = QStringLiteral("Hello, ") + canonicalSpeechRecognitionPhrase();
    runCoroutine(session->startSpeechRecognitionTest());
    // A partial text only repeats the active status. It would not match the phrase, so the pass
    // has to come from the final transcript.
    recognition.emitSnapshot(QStringLiteral("I enjoy"));
    runCoroutine(session->finishSpeechRecognitionTest());
    EXPECT_EQ(recognition.dialects, QList<EnglishDialect>{EnglishDialect::uk});
    EXPECT_EQ(statuses,
              (QList<Status>{Status::startingSpeechRecognition, Status::speechRecognitionActive,
                             Status::speechRecognitionActive, Status::stopping,
                             Status::savingSpeechRecognitionConfirmation, Status::completed}));
    const SpeechInputSetup setup = savedSetup();
    EXPECT_TRUE(setup.microphoneConfirmed);
    EXPECT_TRUE(setup.usSpeechRecognitionConfirmed);
    EXPECT_TRUE(setup.ukSpeechRecognitionConfirmed);

    // No dialect is given this time, so the stored uk decides which flag is set. The fake still
    // holds the matching transcript from above.
    load(SpeechInputSetup{.microphoneConfirmed = true}, EnglishDialect::uk);
    runCoroutine(session->startSpeechRecognitionTest());
    runCoroutine(session->finishSpeechRecognitionTest());
    EXPECT_FALSE(savedSetup().usSpeechRecognitionConfirmed);
    EXPECT_TRUE(savedSetup().ukSpeechRecognitionConfirmed);
}

TEST_F(SpeechInputSetupSessionTest, AnEmptyOrDifferentTranscriptFailsTheSpeechCheck)
{
    load(SpeechInputSetup{.microphoneConfirmed = true});
    // Normalising drops the greeting and the punctuation and leaves nothing, so this ends as an
    // empty result, not as a mismatch. It is also recorded as a noSpeech failure of the stop
    // stage.
    recognition.transcript = QStringLiteral("Hello!");
    runCoroutine(session->startSpeechRecognitionTest());
    runCoroutine(session->finishSpeechRecognitionTest());
    EXPECT_EQ(session->state().status, Status::speechRecognitionEmpty);
    ASSERT_EQ(speechDiagnostics.saved.size(), 1);
    EXPECT_EQ(speechDiagnostics.saved[0].failure,
              (SpeechRecognitionFailure{.stage = QStringLiteral("stop"),
                                        .kind = SpeechRecognitionFailureKind::noSpeech,
                                        .reason = QStringLiteral("empty-result")}));

    // A failed check does not block the session: the next one starts from the failed state. Text
    // that remains but differs from the phrase is a mismatch, and no flag is saved.
    recognition.transcript = QStringLiteral("something else");
    runCoroutine(session->startSpeechRecognitionTest());
    runCoroutine(session->finishSpeechRecognitionTest());
    EXPECT_EQ(session->state().status, Status::speechRecognitionMismatch);
    EXPECT_FALSE(savedSetup().usSpeechRecognitionConfirmed);
}

TEST_F(SpeechInputSetupSessionTest, RefusedPermissionsAreStatesAndOpenTheirPane)
{
    permissions.microphoneGranted = false;
    runCoroutine(session->startMicrophoneTest());
    EXPECT_EQ(session->state().status, Status::microphonePermissionDenied);
    // The refusal comes before the microphone is touched, and it is a state of the session, not an
    // error for the caller.
    EXPECT_EQ(microphone.starts, 0);
    runCoroutine(session->openDeniedPermissionSettings());
    EXPECT_EQ(permissions.calls.last(), QStringLiteral("openMicrophoneSettings"));

    load(SpeechInputSetup{.microphoneConfirmed = true});
    // The permission fake keeps the earlier refusal across load, so it is lifted here to leave
    // speech recognition as the only refused permission.
    permissions.microphoneGranted = true;
    permissions.speechRecognitionGranted = false;
    runCoroutine(session->startSpeechRecognitionTest());
    EXPECT_EQ(session->state().status, Status::speechRecognitionPermissionDenied);
    runCoroutine(session->openDeniedPermissionSettings());
    EXPECT_EQ(permissions.calls.last(), QStringLiteral("openSpeechRecognitionSettings"));
}

TEST_F(SpeechInputSetupSessionTest, HostRefusalsAreRecordedAndEndInFailed)
{
    microphone.startFailure = QStringLiteral("audio_input_busy");
    // The error reaches the caller, and the session also keeps it: the state names the failed
    // operation, and one diagnostic is saved for the same stage.
    EXPECT_TRUE(failureOf<ExternalCapabilityFailure>(session->startMicrophoneTest()));
    EXPECT_EQ(session->state().status, Status::failed);
    EXPECT_EQ(session->state().failedOperation, QStringLiteral("start"));
    ASSERT_EQ(speechDiagnostics.saved.size(), 1);
    EXPECT_EQ(speechDiagnostics.saved[0].failure.stage, QStringLiteral("start"));
    // A failed start is no denied permission, so there is no settings pane to open.
    EXPECT_EQ(stateErrorOf([this] { return session->openDeniedPermissionSettings(); }),
              QStringLiteral("There is no denied audio permission to resolve."));

    microphone.startFailure.reset();
    runCoroutine(session->startMicrophoneTest());
    EXPECT_EQ(session->state().status, Status::microphoneActive);
}

TEST_F(SpeechInputSetupSessionTest, PreconditionsThrowBeforeAnythingStarts)
{
    // The fixture's setup has no confirmed microphone, which the speech check requires.
    EXPECT_EQ(stateErrorOf([this] { return session->startSpeechRecognitionTest(); }),
              QStringLiteral("The microphone test must succeed before speech recognition starts."));
    EXPECT_EQ(stateErrorOf([this] { return session->finishMicrophoneTest(); }),
              QStringLiteral("The requested speech-input session is not active."));
    // The finished start leaves the microphone check active. That blocks another start, and the
    // finish call of the other check does not apply to it.
    runCoroutine(session->startMicrophoneTest());
    EXPECT_EQ(stateErrorOf([this] { return session->startMicrophoneTest(); }),
              QStringLiteral("Another speech-input operation is already active."));
    EXPECT_EQ(stateErrorOf([this] { return session->finishSpeechRecognitionTest(); }),
              QStringLiteral("The requested speech-input session is not active."));

    load(std::nullopt);
    EXPECT_EQ(stateErrorOf([this] { return session->startMicrophoneTest(); }),
              QStringLiteral("An English dialect must be selected before audio setup."));
    // The refused start reported no state change: load had emptied the list, and nothing was
    // added.
    EXPECT_TRUE(statuses.isEmpty());
}

TEST_F(SpeechInputSetupSessionTest, CancelDuringThePromptWaitsForItAndStartsNothing)
{
    // With this completion set, the permission request stays open until the test answers it.
    permissions.microphonePrompt = SharedCompletion<bool>();
    TaskProbe<void> starting(session->startMicrophoneTest());
    TaskProbe<void> cancelling(session->cancel());
    // The status changes as soon as cancel is called, but cancel itself waits until the open
    // prompt has been answered.
    EXPECT_EQ(session->state().status, Status::stopping);
    EXPECT_FALSE(cancelling.isDone());
    permissions.microphonePrompt->complete(true);
    runPendingEvents();
    EXPECT_TRUE(cancelling.succeeded());
    EXPECT_EQ(session->state().status, Status::idle);
    // The prompt was answered with a grant, and still the cancelled start does not go on to the
    // microphone.
    EXPECT_EQ(microphone.starts, 0);
    EXPECT_EQ(statuses, (QList<Status>{Status::startingMicrophone, Status::stopping, Status::idle}));
}

TEST_F(SpeechInputSetupSessionTest, ALateMicrophoneStartAfterCancelStopsTheMicrophoneAgain)
{
    microphone.heldStart = SharedCompletion<void>();
    TaskProbe<void> starting(session->startMicrophoneTest());
    runPendingEvents();
    // The start has already reached the microphone, so it can no longer be held back. Cancel has
    // to wait for it to complete and then stop the microphone once.
    ASSERT_EQ(microphone.starts, 1);
    TaskProbe<void> cancelling(session->cancel());
    microphone.heldStart->complete();
    runPendingEvents();
    EXPECT_TRUE(cancelling.succeeded());
    EXPECT_FALSE(microphone.active);
    EXPECT_EQ(microphone.stops, 1);
    // A reading that arrives after the cancel must not make the session active again.
    microphone.emitReading(0.5, 0.5);
    EXPECT_EQ(session->state().status, Status::idle);
}

TEST_F(SpeechInputSetupSessionTest, DisposeCancelsTheActiveAudioAndEveryLaterOperationFails)
{
    load(SpeechInputSetup{.microphoneConfirmed = true});
    runCoroutine(session->startSpeechRecognitionTest());
    runCoroutine(session->dispose());
    // The second dispose repeats nothing: the counts below, one cancel and one disposed status,
    // cover both calls.
    runCoroutine(session->dispose());
    EXPECT_EQ(recognition.cancels, 1);
    EXPECT_EQ(statuses.last(), Status::disposed);
    EXPECT_EQ(statuses.count(Status::disposed), 1);
    EXPECT_EQ(stateErrorOf([this] { return session->startMicrophoneTest(); }),
              QStringLiteral("Speech-input setup is disposed."));
}

} // namespace
} // namespace kelmora::test
