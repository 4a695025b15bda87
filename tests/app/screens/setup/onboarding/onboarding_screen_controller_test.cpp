/*
 * Drives the onboarding wizard's controller through the fixture's load, open, act and back helpers
 * and checks what it shows, saves, reports and journals. A wizard test first loads a stored
 * configuration, because that decides the stage the controller opens on, then presses buttons and
 * reads kind() and stage() back. An unhandled failure under act or back is thrown into the test,
 * whereas startPrimaryAction and startBack send it to the journal. The last test runs
 * VoiceSyncQueue on its own, without the fixture.
 */
#include "app/speech/output/voice_preview_session.h"
#include "tests/app/screens/setup/onboarding/onboarding_screen_fixture.h"
#include "tests/support/qt_printers.h"

namespace kelmora::test {
namespace {

using Action = OnboardingPresentationAction;
using Kind = OnboardingPresentationKind;
using Stage = OnboardingStage;
using test::usVoice;

// Opens the wizard on the microphone step.
constexpr SpeechInputSetup nothingConfirmed{};
// Both checks count as passed for the US dialect that load() stores, so with no voice saved the
// wizard opens on the female voice step.
constexpr SpeechInputSetup americanChecked{.microphoneConfirmed = true, .usSpeechRecognitionConfirmed = true};

class OnboardingScreenControllerTest : public test::OnboardingScreenFixture {
protected:
    // ADD_FAILURE is used because gtest's fatal assertions need a void function; after a wrong id
    // the test is marked failed but goes on with an empty voice.
    SystemVoice installedVoice(const QString& id) const
    {
        for (const SystemVoice& voice : installed)
            if (voice.id == id)
                return voice;
        ADD_FAILURE() << "no installed voice " << id.toStdString();
        return {};
    }

    // Selecting marks the voice and the press saves it. The stage moves on only if the save is
    // accepted. Needs a voice step on screen, since selecting without a voice session is a
    // StateError.
    void confirm(const QString& voiceId)
    {
        controller->selectVoice(installedVoice(voiceId));
        runPendingEvents();
        act(Action::selectVoice);
    }
};

TEST_F(OnboardingScreenControllerTest, AFirstRunWalksEveryStepInOrderAndFinishesThroughItsExit)
{
    load(nothingConfirmed);
    open();
    EXPECT_EQ(kind(), Kind::microphoneIntro);

    passMicrophoneCheck();
    EXPECT_EQ(kind(), Kind::microphoneSuccess) << "the result stays until Continue";
    act(Action::continueToSpeech);
    EXPECT_EQ(kind(), Kind::speechIntro);

    passSpeechCheck();
    EXPECT_EQ(kind(), Kind::speechSuccess);
    act(Action::continueToVoices);
    EXPECT_EQ(stage(), Stage::femaleVoice);
    EXPECT_EQ(kind(), Kind::voiceSelection);
    EXPECT_FALSE(controller->presentation().busy);

    confirm(QStringLiteral("us-f-ava"));
    EXPECT_EQ(stage(), Stage::maleVoice);
    confirm(QStringLiteral("us-m-evan"));
    EXPECT_EQ(kind(), Kind::summary);
    ASSERT_TRUE(controller->presentation().femaleVoice);
    EXPECT_EQ(controller->presentation().femaleVoice->id, QStringLiteral("us-f-ava"));
    EXPECT_EQ(controller->presentation().maleVoice->id, QStringLiteral("us-m-evan"));
    EXPECT_EQ(saved().usFemaleVoiceId, QStringLiteral("us-f-ava"));

    act(Action::finish);
    EXPECT_EQ(exits, QStringList{"finished"});
    EXPECT_TRUE(journal.lines.isEmpty()) << journal.lines.join(u'\n').toStdString();
}

TEST_F(OnboardingScreenControllerTest, BackWalksTheVoiceStepsBackAndLeavesFromTheOthers)
{
    load(nothingConfirmed);
    open();
    passMicrophoneCheck();
    act(Action::continueToSpeech);
    passSpeechCheck();
    act(Action::continueToVoices);
    confirm(QStringLiteral("us-f-sam"));
    EXPECT_EQ(stage(), Stage::femaleVoice) << "a Basic voice without consent is not confirmed";
    controller->setBasicConsent(true);
    // The selection outlives the refused press, so giving consent is enough and the voice is not
    // selected again.
    act(Action::selectVoice);
    ASSERT_EQ(stage(), Stage::maleVoice);

    // Connected after the forward walk, so the lists cover the step back alone.
    QStringList resets;
    QObject::connect(controller.get(), &OnboardingScreenController::voiceListReset, [&] { resets.append("reset"); });
    QStringList scrolled;
    QObject::connect(controller.get(), &OnboardingScreenController::voiceRowScrollRequested,
                     [&](const QString& id) { scrolled.append(id); });
    back();
    EXPECT_EQ(stage(), Stage::femaleVoice);
    EXPECT_EQ(controller->presentation().selectedVoiceId, QStringLiteral("us-f-sam"))
        << "the saved voice comes preselected";
    EXPECT_EQ(resets.size(), 1) << "a new session starts at the top";
    EXPECT_EQ(scrolled, QStringList{"us-f-sam"});

    // The speech check passed in this controller, so there is a result page to return to. A wizard
    // that opened on the voice step has none and leaves instead.
    back();
    EXPECT_EQ(kind(), Kind::speechSuccess) << "the speech result of this screen is shown again";
    EXPECT_TRUE(exits.isEmpty());

    act(Action::continueToVoices);
    // The saved voice is preselected, so one press confirms it again with no new selection or
    // consent call.
    act(Action::selectVoice);
    confirm(QStringLiteral("us-m-evan"));
    ASSERT_EQ(kind(), Kind::summary);
    back();
    EXPECT_EQ(exits, QStringList{"back"});
}

TEST_F(OnboardingScreenControllerTest, BackFromAVoiceStepTheWizardOpenedOnLeavesTheWizard)
{
    load(americanChecked);
    open();
    ASSERT_EQ(stage(), Stage::femaleVoice);
    back();
    EXPECT_EQ(exits, QStringList{"back"});

    exits.clear();
    // A saved female voice moves the opening stage to the male step. Back must then show the
    // female step although its voice is saved, and the next back leaves.
    load(americanChecked, {.usFemaleVoiceId = QStringLiteral("us-f-ava")});
    open();
    ASSERT_EQ(stage(), Stage::maleVoice);
    back();
    ASSERT_EQ(stage(), Stage::femaleVoice);
    back();
    EXPECT_EQ(exits, QStringList{"back"}) << "never forwards to the male step again";
}

TEST_F(OnboardingScreenControllerTest, AVoiceChangeShowsOnlyItsVoiceStepAndLeavesThroughItsExits)
{
    load(nothingConfirmed);
    // Asking for one gender skips the checks: the setup has none confirmed, yet the male voice
    // step opens.
    open(TutorVoiceGender::male);
    EXPECT_EQ(stage(), Stage::maleVoice);
    EXPECT_TRUE(controller->presentation().voiceChangeOnly);
    back();
    EXPECT_EQ(exits, QStringList{"back"});
    EXPECT_EQ(recognition.cancelCalls, 0);

    // The onBack exit just records its name, so the same controller is still open and can confirm
    // a voice.
    confirm(QStringLiteral("us-m-evan"));
    EXPECT_EQ(exits, (QStringList{"back", "finished"}));
    EXPECT_EQ(saved().usMaleVoiceId, QStringLiteral("us-m-evan"));
}

TEST_F(OnboardingScreenControllerTest, RecheckRunsTheCheckOfTheStageShown)
{
    // Pairs a stored setup with the page its recheck must lead to: nothing confirmed gives the
    // microphone recording, a confirmed microphone gives the speech recording.
    const std::pair<SpeechInputSetup, Kind> cases[]{
        {nothingConfirmed, Kind::microphoneActive},
        {SpeechInputSetup{.microphoneConfirmed = true}, Kind::speechActive}};
    for (const auto& [setup, recording] : cases) {
        load(setup);
        open();
        act(Action::recheckSettings);
        EXPECT_EQ(kind(), recording);
        // The check is still recording. Its teardown has to run before the next round loads the
        // shared store and uses the same audio fakes.
        controller.reset();
        runPendingEvents();
    }
}

TEST_F(OnboardingScreenControllerTest, EachNewKindOfPermissionDenialIsReportedOnce)
{
    load(nothingConfirmed);
    open();
    permissions.microphoneGranted = false;
    permissions.microphone = AudioPermissionStatus::denied;
    act(Action::startMicrophone);
    EXPECT_EQ(kind(), Kind::microphonePermissionDenied);
    // The microphone is still denied, so this meets the same denial again and must add no second
    // report.
    act(Action::recheckSettings);
    EXPECT_EQ(interruptions, QList<PermissionInterruption>{PermissionInterruption::microphone});

    permissions.microphoneGranted = true;
    permissions.microphone = AudioPermissionStatus::authorized;
    passMicrophoneCheck();
    act(Action::continueToSpeech);
    permissions.speechRecognitionGranted = false;
    permissions.speechRecognition = AudioPermissionStatus::denied;
    act(Action::startSpeech);
    EXPECT_EQ(kind(), Kind::speechPermissionDenied);
    EXPECT_EQ(controller->presentation().primaryAction, Action::openSpeechSettings);
    act(Action::openSpeechSettings);
    EXPECT_TRUE(permissions.calls.contains(QStringLiteral("openSpeechRecognitionSettings")));
    EXPECT_EQ(
        interruptions,
        (QList<PermissionInterruption>{PermissionInterruption::microphone, PermissionInterruption::speechRecognition}));
}

TEST_F(OnboardingScreenControllerTest, UnhandledFailuresAreJournalledOnceAndThePageStays)
{
    load(nothingConfirmed);
    open();
    // Does not wait for the action, so its StateError goes to the error sink; act() would throw it
    // into the test.
    controller->startPrimaryAction(Action::openMicrophoneSettings);
    runPendingEvents();
    EXPECT_EQ(journal.lines, QStringList{"onboarding_screen.openMicrophoneSettings: StateError"})
        << "no permission is denied";
    EXPECT_EQ(kind(), Kind::microphoneIntro);

    controller->selectVoice(installed.first());
    EXPECT_EQ(journal.lines.last(), QStringLiteral("onboarding_screen.select_voice: StateError"))
        << "no voice session on this step";

    microphone.startFailure = QStringLiteral("audio_input_busy");
    act(Action::startMicrophone);
    EXPECT_EQ(kind(), Kind::microphoneInputBusy) << "a check's failure is its page, not an error";
    EXPECT_EQ(journal.lines.size(), 2);
}

TEST_F(OnboardingScreenControllerTest, AButtonThatFindsNothingToOpenSaysSoOnItsPage)
{
    load(nothingConfirmed);
    open();
    // No reading arrives between start and stop, which is what makes the check end without a
    // signal.
    act(Action::startMicrophone);
    act(Action::stopMicrophone);
    ASSERT_EQ(kind(), Kind::microphoneNoSignal);
    permissions.openFailure = QStringLiteral("audio_permission_settings_unavailable");
    controller->startPrimaryAction(Action::openSoundInputSettings);
    runPendingEvents();
    EXPECT_TRUE(controller->presentation().settingsUnavailable);
    EXPECT_EQ(journal.lines, QStringList{"onboarding_screen.openSoundInputSettings: ExternalCapabilityFailure"})
        << "still journalled";
    permissions.openFailure.reset();
    act(Action::openSoundInputSettings);
    EXPECT_FALSE(controller->presentation().settingsUnavailable) << "opened at the next press";

    passMicrophoneCheck();
    act(Action::continueToSpeech);
    passSpeechCheck();
    act(Action::continueToVoices);
    ASSERT_EQ(kind(), Kind::voiceSelection);
    catalogVoices.openFailure = QStringLiteral("voice_settings_open_failed");
    // act() can be used even for the failing press: the voice session handles its own failure and
    // nothing is thrown.
    act(Action::openVoiceSettings);
    EXPECT_TRUE(controller->presentation().settingsUnavailable);
    catalogVoices.openFailure.reset();
    act(Action::openVoiceSettings);
    EXPECT_FALSE(controller->presentation().settingsUnavailable);
    EXPECT_EQ(journal.lines.size(), 1) << "the voice session journals its own failure as handled";
}

TEST_F(OnboardingScreenControllerTest, AFailingCancelLeavesBackWithoutLeaving)
{
    load(SpeechInputSetup{.microphoneConfirmed = true});
    open();
    act(Action::startSpeech);
    ASSERT_EQ(kind(), Kind::speechActive);
    recognition.cancelFailure = QStringLiteral("speech_recognition_busy");
    // The exit comes after the cancel of the running recognition, so a failed cancel must keep it
    // from being called.
    controller->startBack();
    runPendingEvents();
    EXPECT_TRUE(exits.isEmpty());
    EXPECT_EQ(journal.lines, QStringList{"onboarding_screen.back: ExternalCapabilityFailure"});
}

TEST_F(OnboardingScreenControllerTest, VoiceConfirmationsAreRecordedAsSavedOrFailedWithTheErrorType)
{
    load(americanChecked);
    open();
    saver.failEverySave();
    // Selected and pressed separately instead of through confirm(), which would let the FileError
    // out of the test.
    controller->selectVoice(installedVoice(QStringLiteral("us-f-ava")));
    EXPECT_THROW(runCoroutine(controller->performPrimaryAction(Action::selectVoice)), FileError);
    EXPECT_EQ(stage(), Stage::femaleVoice);
    saver.failEverySave(false);
    confirm(QStringLiteral("us-f-ava"));

    QList<std::pair<QString, QString>> confirmations;
    for (const VoiceSelectionRecord& record : diagnostics.selections)
        if (record.event == u"voice_confirmation")
            confirmations.append({*record.outcome, record.errorCode.value_or(QString())});
    ASSERT_EQ(confirmations.size(), 2);
    EXPECT_EQ(confirmations[0].first, QStringLiteral("failed"));
    EXPECT_EQ(confirmations[0].second, QStringLiteral("FileError"));
    EXPECT_EQ(confirmations[1], (std::pair<QString, QString>{"saved", ""}));
}

TEST_F(OnboardingScreenControllerTest, TheHandOffRecordsOneTerminalEventUntilTheNextContinue)
{
    load(SpeechInputSetup{.microphoneConfirmed = true});
    open();
    passSpeechCheck();
    ASSERT_EQ(kind(), Kind::speechSuccess);
    // With the pass saved, both checks are confirmed, and that setup alone would open a voice
    // step, as americanChecked does. The voice flow must still wait for Continue.
    EXPECT_FALSE(diagnostics.events.contains(QStringLiteral("flow_created")))
        << "saving the pass never shows the voice step early";
    diagnostics.events.clear();
    act(Action::continueToVoices);
    EXPECT_EQ(diagnostics.events.first(), QStringLiteral("begin")) << diagnostics.events.join(u',').toStdString();
    EXPECT_EQ(diagnostics.events.count(QStringLiteral("complete")), 1) << diagnostics.events.join(u',').toStdString();
    EXPECT_TRUE(diagnostics.events.contains(QStringLiteral("flow_created")));
    EXPECT_TRUE(diagnostics.events.contains(QStringLiteral("start_called")));
    EXPECT_EQ(diagnostics.events.filter(QStringLiteral("terminal_")), QStringList{"terminal_list"});

    // The emptied list changes the page after the hand-off has ended, so voiceMissing adds no
    // terminal event of its own.
    catalogVoices.deliver({});
    runPendingEvents();
    EXPECT_EQ(kind(), Kind::voiceMissing);
    EXPECT_EQ(diagnostics.events.filter(QStringLiteral("terminal_")).size(), 1) << "one terminal event per hand-off";
}

TEST_F(OnboardingScreenControllerTest, ACatalogueChangeOnAVoiceStepKeepsItsSession)
{
    load(americanChecked);
    open();
    ASSERT_EQ(kind(), Kind::voiceSelection);
    const qsizetype created = diagnostics.events.count(QStringLiteral("flow_created"));
    installed.append(usVoice("us-f-zoe", "Zoe", TutorVoiceGender::female, VoiceQuality::premium));
    catalogVoices.deliver(installed);
    runPendingEvents();
    EXPECT_EQ(diagnostics.events.count(QStringLiteral("flow_created")), created);
    // Ava, Samantha and Zoe; Evan is left out of the female step. Premium Zoe comes ahead of
    // enhanced Ava although she was appended last.
    EXPECT_EQ(controller->presentation().voices.size(), 3);
    EXPECT_EQ(controller->presentation().voices.first().id, QStringLiteral("us-f-zoe"));
}

TEST_F(OnboardingScreenControllerTest, AStoreChangeThatMovesTheStageIgnoresTheOldSession)
{
    load(americanChecked);
    open();
    ASSERT_EQ(stage(), Stage::femaleVoice);
    // Another screen saves the female voice: the wizard moves to the male step.
    runCoroutine(store.saveVoice(EnglishDialect::us, TutorVoiceGender::female, QStringLiteral("us-f-ava")));
    // No button is pressed: the controller follows the store, and the events run here let it
    // finish the switch to the male voices.
    runPendingEvents();
    EXPECT_EQ(stage(), Stage::maleVoice);
    ASSERT_EQ(controller->presentation().voices.size(), 1);
    EXPECT_EQ(controller->presentation().voices.first().id, QStringLiteral("us-m-evan"));
}

TEST_F(OnboardingScreenControllerTest, APreviewAttemptIsRecordedOncePerAttemptEvenWithEqualValues)
{
    load(americanChecked);
    open();
    const SystemVoice ava = installed.first();
    // The same voice twice gives two attempts with equal records; dropping repeats by value would
    // lose the second.
    runCoroutine(controller->voicePreview()->preview(ava));
    runCoroutine(controller->voicePreview()->preview(ava));
    runPendingEvents();
    QStringList previews;
    for (const VoiceSelectionRecord& record : diagnostics.selections)
        if (record.event == u"voice_preview")
            previews.append(*record.outcome);
    // Two outcomes per attempt, 2 x 2 = 4: entries 0 and 1 come from the first, 2 and 3 from the
    // second.
    ASSERT_EQ(previews.size(), 4) << previews.join(u',').toStdString();
    EXPECT_EQ(previews.mid(0, 2), previews.mid(2, 2));
}

TEST_F(OnboardingScreenControllerTest, LaunchDebugFreezesAPageAndABadKindIsJournalledWithTheLivePage)
{
    load(nothingConfirmed);
    open(std::nullopt, json::Json{{"OnboardingScreen.presentation", "speechMismatch"}});
    EXPECT_TRUE(controller->controlled());
    EXPECT_EQ(kind(), Kind::speechMismatch);
    act(Action::startMicrophone);
    EXPECT_EQ(kind(), Kind::speechMismatch) << "a frozen page never moves";

    // The old controller goes first. open() sets the map before it builds the new one, so a living
    // controller would read the bad name too and could journal it a second time.
    controller.reset();
    open(std::nullopt, json::Json{{"OnboardingScreen.presentation", "noSuchPage"}});
    EXPECT_FALSE(controller->controlled());
    EXPECT_EQ(kind(), Kind::microphoneIntro);
    EXPECT_EQ(journal.lines, QStringList{"onboarding_screen.launch_debug: ArgumentError"});
}

TEST_F(OnboardingScreenControllerTest, TheLaunchDebugMapIsReadAtEveryRebuildAndABadOneJournalledOnce)
{
    load(nothingConfirmed);
    open();
    EXPECT_FALSE(controller->controlled());
    EXPECT_EQ(kind(), Kind::microphoneIntro);

    // Set on the store while the controller is open, with no events run: the page must follow
    // within the call.
    store.setLaunchDebug(json::Json{{"OnboardingScreen.presentation", "summary"}});
    EXPECT_TRUE(controller->controlled());
    EXPECT_EQ(kind(), Kind::summary);

    store.setLaunchDebug(json::Json{{"OnboardingScreen.presentation", "noSuchPage"}});
    EXPECT_FALSE(controller->controlled());
    EXPECT_EQ(kind(), Kind::microphoneIntro);
    // Moves the page while the bad map is still set: it is live again, and the journal still ends
    // with one line.
    act(Action::startMicrophone);
    EXPECT_EQ(kind(), Kind::microphoneActive);
    EXPECT_EQ(journal.lines, QStringList{"onboarding_screen.launch_debug: ArgumentError"});
}

TEST(VoiceSyncQueue, RunsInOrderAndHandsAFailureToTheNextRunsErrorHandler)
{
    VoiceSyncQueue queue;
    QStringList log;
    SharedCompletion<void> gate;
    queue.enqueue(
        [&]() -> QCoro::Task<void> {
            co_await gate;
            log.append("first");
            // Goes to the handler of the next job, not to the one queued with this job, whose
            // "unexpected" must not appear.
            throw StateError(QStringLiteral("broken"));
        },
        [&](std::exception_ptr) { log.append("unexpected"); });
    const SharedCompletion<void> second = queue.enqueue(
        [&]() -> QCoro::Task<void> {
            log.append("second");
            co_return;
        },
        [&](std::exception_ptr failure) { log.append("rejected " + ErrorDescription::of(failure).errorType); });
    // The first job waits at the gate and the second waits behind it, so neither has logged.
    EXPECT_TRUE(log.isEmpty());
    gate.complete();
    runPendingEvents();
    // The handler runs before the job it was queued with, and the earlier failure does not stop
    // that job.
    EXPECT_EQ(log, (QStringList{"first", "rejected StateError", "second"}));
    EXPECT_TRUE(second.isCompleted());
}

} // namespace
} // namespace kelmora::test
