#pragma once

#include "host/speech_recognition/speech_recognition_bridge.h"
#include "tests/support/host_channels_fixture.h"
#include "tests/support/task_probe.h"
#include "tests/support/temporary_app_support.h"

#include <vector>

namespace kelmora::host {

// A dictation driven from the library's side against the scripted input and recogniser, on a
// virtual clock, with the support folder in a temporary place.
class SpeechRecognitionTest : public HostChannelsTest {
protected:
    static inline const QString channel = SpeechRecognitionBridge::channelName;

    void SetUp() override
    {
        platform.permissions->setStatus(platform::AudioPermission::microphone, platform::PermissionStatus::authorized);
        platform.permissions->setStatus(platform::AudioPermission::speechRecognition,
                                        platform::PermissionStatus::authorized);
    }

    // A bridge of its own, with hooks, in place of the installed host.
    void createBridge(SpeechRecognitionHooks hooks)
    {
        bridge = SpeechRecognitionBridge::create(messenger,
                                                 SpeechRecognitionBridge::Services{
                                                     .capture = platform.audioCapture,
                                                     .recognizer = platform.speechRecognizer,
                                                     .permissions = platform.permissions,
                                                     .lease = std::make_shared<AudioInputLease>(),
                                                     .clock = platform.clock,
                                                 },
                                                 std::move(hooks));
    }

    static engine::ChannelValue dialect(const char* value) { return engine::ChannelValue{{"dialect", value}}; }

    void startDictation(const char* dialectName = "us")
    {
        const engine::ChannelValue answer = call(channel, "start", dialect(dialectName));
        ASSERT_EQ(answer, engine::ChannelValue());
    }

    platform::ScriptedSpeechRecognitionTask& task() const { return platform.speechRecognizer->lastTask(); }

    // One captured buffer of `frames` frames at a steady level.
    void speak(float amplitude = 0.0085f, int frames = 1024) const
    {
        const std::vector<float> samples(size_t(frames), amplitude);
        platform.audioCapture->deliver(samples);
    }

    // A call that is left waiting for its answer.
    test::TaskProbe<engine::ChannelValue> begin(const char* method, engine::ChannelValue arguments = {})
    {
        return HostChannelsTest::begin(channel, QString::fromLatin1(method), std::move(arguments));
    }

    test::TemporaryAppSupport appSupport;
    std::shared_ptr<SpeechRecognitionBridge> bridge;
};

} // namespace kelmora::host
