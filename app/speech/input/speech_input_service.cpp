#include "app/speech/input/speech_input_service.h"

#include "app/channels/contracts/external_capability_failure.h"
#include "app/speech/input/profile_speech_input_session.h"
#include "app/speech/onboarding/speech_input_setup_session.h"
#include "app/speech/output/speech_output_service.h"

namespace kelmora {

SpeechInputService::SpeechInputService(Dependencies dependencies)
    : permissions_(&dependencies.permissions)
    , microphone_(&dependencies.microphone)
    , speechOutput_(&dependencies.speechOutput)
    , diagnostics_(&dependencies.diagnostics)
    , recognition_({
          .recognition = dependencies.recognition,
          .diagnostics = dependencies.diagnostics,
          .clock = dependencies.clock,
          .limits = dependencies.limits,
      })
{
}

SpeechInputService::~SpeechInputService() = default;

QCoro::Task<void> SpeechInputService::startRecognition(EnglishDialect dialect)
{
    return recognition_.start(dialect);
}

QCoro::Task<SpeechRecognitionResult> SpeechInputService::stopRecognition()
{
    return recognition_.stop();
}

QCoro::Task<void> SpeechInputService::cancelRecognition()
{
    return recognition_.cancel();
}

SpeechRecognition& SpeechInputService::recognitionSnapshots() const
{
    return recognition_.snapshots();
}

QCoro::Task<void> SpeechInputService::interruptTutorSpeech()
{
    const qint64 timeoutsBefore = speechOutput_->stopTimeouts();
    auto stopping = speechOutput_->stopAndClear();
    co_await std::move(stopping);
    if (speechOutput_->stopTimeouts() == timeoutsBefore)
        co_return;
    const SpeechRecognitionTimeout timeout(QStringLiteral("tts_handoff"), recognition_.limits().speechHandoff);
    auto recording = recognition_.recordTimeout(timeout);
    co_await std::move(recording);
    throw timeout;
}

QCoro::Task<bool> SpeechInputService::ensureConversationAuthorized()
{
    const bool microphone = co_await permissions_->ensureMicrophoneAuthorized();
    const bool speechRecognition = co_await permissions_->ensureSpeechRecognitionAuthorized();
    co_return microphone&& speechRecognition;
}

QCoro::Task<AudioPermissionStatus> SpeechInputService::microphonePermissionStatus()
{
    return permissions_->microphoneStatus();
}

QCoro::Task<AudioPermissionStatus> SpeechInputService::speechRecognitionPermissionStatus()
{
    return permissions_->speechRecognitionStatus();
}

QCoro::Task<void> SpeechInputService::openMicrophoneSettings()
{
    return permissions_->openMicrophoneSettings();
}

QCoro::Task<void> SpeechInputService::openSpeechRecognitionSettings()
{
    return permissions_->openSpeechRecognitionSettings();
}

QCoro::Task<void> SpeechInputService::openDictationSettings()
{
    return permissions_->openDictationSettings();
}

QCoro::Task<void> SpeechInputService::restartApplication()
{
    return permissions_->restartApplication();
}

std::shared_ptr<SpeechInputSetupSession> SpeechInputService::startSetup(ApplicationStateStore& store,
                                                                        std::optional<EnglishDialect> dialect)
{
    return SpeechInputSetupSession::create({
        .permissions = *permissions_,
        .microphone = *microphone_,
        .recognition = recognition_,
        .store = store,
        .dialect = dialect,
        .diagnostics = *diagnostics_,
    });
}

std::shared_ptr<ProfileSpeechInputSession> SpeechInputService::startProfileInput()
{
    return std::make_shared<ProfileSpeechInputSession>(ProfileSpeechInputDependencies{
        .permissions = *permissions_,
        .recognition = recognition_,
        .speechOutput = *speechOutput_,
        .interruptTutorSpeech = [this] { return interruptTutorSpeech(); },
    });
}

} // namespace kelmora
