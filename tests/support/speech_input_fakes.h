#pragma once

#include "app/channels/contracts/audio_permission_contracts.h"
#include "app/channels/contracts/external_capability_failure.h"
#include "app/channels/contracts/microphone.h"
#include "app/channels/contracts/speech_recognition.h"
#include "app/channels/host_speech_synthesis_adapter.h"
#include "app/speech/output/speech_output_service.h"
#include "base/clock.h"
#include "base/shared_completion.h"
#include "engine/channel_names.h"
#include "engine/messenger.h"
#include "tests/support/fake_host.h"
#include "tests/support/pending_events.h"
#include "tests/support/speech_output_over_fake_host.h"
#include "tests/support/task_probe.h"

#include <QStringList>

#include <chrono>
#include <memory>
#include <optional>

namespace kelmora::test {

// Audio permissions as a test sets them: each answer is fixed or, while held, waits for the
// test; every call is logged by its host method name.
class ScriptedAudioPermissions final : public AudioPermissions {
public:
    QCoro::Task<AudioPermissionStatus> microphoneStatus() override
    {
        calls.append(QStringLiteral("microphonePermissionStatus"));
        co_return microphone;
    }
    QCoro::Task<AudioPermissionStatus> speechRecognitionStatus() override
    {
        calls.append(QStringLiteral("speechRecognitionPermissionStatus"));
        co_return speechRecognition;
    }
    QCoro::Task<bool> ensureMicrophoneAuthorized() override
    {
        calls.append(QStringLiteral("ensureMicrophoneAuthorized"));
        if (microphonePrompt)
            co_return co_await *microphonePrompt;
        co_return microphoneGranted;
    }
    QCoro::Task<bool> ensureSpeechRecognitionAuthorized() override
    {
        calls.append(QStringLiteral("ensureSpeechRecognitionAuthorized"));
        co_return speechRecognitionGranted;
    }
    QCoro::Task<void> openMicrophoneSettings() override { return record(QStringLiteral("openMicrophoneSettings")); }
    QCoro::Task<void> openSpeechRecognitionSettings() override
    {
        return record(QStringLiteral("openSpeechRecognitionSettings"));
    }
    QCoro::Task<void> openDictationSettings() override { return record(QStringLiteral("openDictationSettings")); }
    QCoro::Task<void> openSoundInputSettings() override { return record(QStringLiteral("openSoundInputSettings")); }
    QCoro::Task<void> restartApplication() override { return record(QStringLiteral("restartApplication")); }

    AudioPermissionStatus microphone = AudioPermissionStatus::authorized;
    AudioPermissionStatus speechRecognition = AudioPermissionStatus::authorized;
    bool microphoneGranted = true;
    bool speechRecognitionGranted = true;
    // Set: the microphone prompt waits until the test answers it.
    std::optional<SharedCompletion<bool>> microphonePrompt;
    // Set: the settings and restart calls fail with this code.
    std::optional<QString> openFailure;
    QStringList calls;

private:
    QCoro::Task<void> record(QString method)
    {
        calls.append(method);
        if (openFailure)
            throw ExternalCapabilityFailure(*openFailure);
        co_return;
    }
};

// A microphone whose start may be held by the test; readings are pushed with emitReading.
class ScriptedMicrophone final : public Microphone {
public:
    QCoro::Task<void> start() override
    {
        ++starts;
        if (heldStart)
            co_await *heldStart;
        if (startFailure)
            throw ExternalCapabilityFailure(*startFailure);
        active = true;
    }
    QCoro::Task<void> stop() override
    {
        if (active)
            ++stops;
        active = false;
        co_return;
    }
    void emitReading(double level, double peak)
    {
        latest = latest.withSample(level, peak);
        Q_EMIT readingChanged(latest);
    }

    MicrophoneReading latest = MicrophoneReading::silent();
    std::optional<SharedCompletion<void>> heldStart;
    std::optional<QString> startFailure;
    bool active = false;
    int starts = 0;
    int stops = 0;
};

// Recognition that answers with the result the test sets, at once or, for held starts, when
// the test confirms them.
class ScriptedSpeechRecognition final : public SpeechRecognition {
public:
    QCoro::Task<void> start(EnglishDialect dialect) override
    {
        dialects.append(dialect);
        if (holdStarts) {
            const SharedCompletion<void> confirmation;
            heldStarts.append(confirmation);
            co_await confirmation;
        }
        if (startFailure)
            throw ExternalCapabilityFailure(*startFailure);
        active = true;
        co_return;
    }
    QCoro::Task<SpeechRecognitionResult> stop() override
    {
        if (holdStops) {
            const SharedCompletion<void> answer;
            heldStops.append(answer);
            co_await answer;
        }
        active = false;
        if (stopFailure)
            throw ExternalCapabilityFailure(*stopFailure);
        co_return SpeechRecognitionResult{.transcript = transcript};
    }
    QCoro::Task<void> cancel() override
    {
        ++cancelCalls;
        if (active)
            ++cancels;
        active = false;
        if (holdCancels) {
            const SharedCompletion<void> done;
            heldCancels.append(done);
            co_await done;
        }
        if (cancelFailure)
            throw ExternalCapabilityFailure(*cancelFailure);
        co_return;
    }
    void emitSnapshot(const QString& text) { Q_EMIT snapshotChanged(SpeechRecognitionSnapshot{.transcript = text}); }

    QString transcript;
    std::optional<QString> startFailure;
    std::optional<QString> stopFailure;
    std::optional<QString> cancelFailure;
    // While set, every start waits until the test completes its confirmation.
    bool holdStarts = false;
    QList<SharedCompletion<void>> heldStarts;
    // While set, every stop waits until the test completes its answer.
    bool holdStops = false;
    QList<SharedCompletion<void>> heldStops;
    // While set, every cancel waits until the test completes it.
    bool holdCancels = false;
    QList<SharedCompletion<void>> heldCancels;
    QList<EnglishDialect> dialects;
    bool active = false;
    // Cancels that ended an active recognition, and every cancel asked for.
    int cancels = 0;
    int cancelCalls = 0;
};

// The speech output on the real synthesis adapter, against a fake host whose stop and speak
// answer at once unless the test holds them.
class HostedSpeechOutput : public SpeechOutputOverFakeHost {
public:
    explicit HostedSpeechOutput(std::shared_ptr<VirtualClock> clock)
        : SpeechOutputOverFakeHost(std::move(clock))
    {
        host.answer(channel, QStringLiteral("stop"));
        host.answer(channel, QStringLiteral("speak"));
    }

    // An utterance that speaks until a stop ends it.
    TaskProbe<void> speakUntilStopped()
    {
        host.hold(channel, QStringLiteral("speak"));
        TaskProbe<void> speaking(
            speechOutput.enqueue(QStringLiteral("Hello."), QStringLiteral("voice.ava"), std::nullopt));
        runPendingEvents();
        return speaking;
    }

    const QString channel = QString(channels::speech_synthesis::channel);
};

} // namespace kelmora::test
