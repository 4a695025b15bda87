/*
 * Runs the bridge against real parts: first a synthesised sentence is played, recognised and
 * answered from end to end, then a real capture backend is asked to start without a device. Each
 * test builds its own bridge and passes the services in by hand, with scripted permissions in
 * both. A test skips itself when the model, the synthesiser or the lack of an input that it
 * depends on is not given, so a skipped run says nothing about the bridge.
 */
#include "host/microphone/audio_input_lease.h"
#include "host/platform/audio_capture/linux_audio_capture.h"
#include "host/platform/audio_capture/wav_file_audio_capture.h"
#include "host/platform/speech_recognizer/pocketsphinx_speech_recognizer.h"
#include "host/speech_recognition/speech_recognition_bridge.h"
#include "tests/support/flite_speech.h"
#include "tests/support/host_channels_fixture.h"
#include "tests/support/wait_until.h"

#include <QTemporaryDir>

namespace kelmora::host {
namespace {

using namespace kelmora::test;
using namespace std::chrono_literals;

// The whole dictation path without sound hardware: a WAV file played at real-time pace in place
// of the microphone, recognised by pocketsphinx, on the system clock.
TEST(SpeechRecognitionOnRealEngines, ADictationOfASpokenSentenceAnswersItsWords)
{
    const QString model = platform::PocketsphinxSpeechRecognizer::debianEnglishModelFolder();
    if (!platform::PocketsphinxSpeechRecognizer::hasModel(model))
        GTEST_SKIP() << "the pocketsphinx English model is not installed";
    // The folder deletes itself and the WAV file when it goes out of scope. It is declared before
    // the bridge, so it is destroyed after it and the file outlasts the playback.
    const QTemporaryDir folder;
    const QString speech = folder.filePath(QStringLiteral("speech.wav"));
    if (!writeSpokenByFlite(QStringLiteral("could you help me order a coffee please"), speech))
        GTEST_SKIP() << "flite is not installed";

    ScriptedPlatform platform;
    platform.permissions->setStatus(platform::AudioPermission::microphone, platform::PermissionStatus::authorized);
    platform.permissions->setStatus(platform::AudioPermission::speechRecognition,
                                    platform::PermissionStatus::authorized);
    engine::Messenger messenger;
    // The permissions are the one scripted service here. The clock is the system's, so the waits
    // below take real time.
    const auto bridge = SpeechRecognitionBridge::create(
        messenger,
        SpeechRecognitionBridge::Services{
            .capture = std::make_shared<platform::WavFileAudioCapture>(QStringList{speech}),
            .recognizer = std::make_shared<platform::PocketsphinxSpeechRecognizer>(model),
            .permissions = platform.permissions,
            .lease = std::make_shared<AudioInputLease>(),
            .clock = std::make_shared<SystemClock>(),
        },
        SpeechRecognitionHooks{});
    const engine::MethodChannel library(messenger, SpeechRecognitionBridge::channelName);
    // The listener writes into this vector by reference, so the vector is declared before the
    // subscription and outlives it. Listening begins before the dictation because updates are not
    // kept for a late listener.
    std::vector<engine::ChannelValue> updates;
    const auto subscription = engine::EventChannel(messenger, SpeechRecognitionBridge::updatesChannelName)
                                  .listen([&](const engine::ChannelValue& update) { updates.push_back(update); });

    runCoroutine(library.invoke(QStringLiteral("start"), engine::ChannelValue{{"dialect", "us"}}));
    // The empty check comes first because back() on an empty vector is undefined. "coffee" is the
    // last word but one of the sentence, so by then most of the speech has gone through the
    // recogniser and the stop has a nearly complete text to answer with.
    ASSERT_TRUE(waitUntil(
        [&] { return !updates.empty() && updates.back().value("transcript").toString().contains(u"coffee"); }, 30s))
        << "partial transcripts arrive while the file plays";
    EXPECT_GT(updates.back().value("peak").toDouble(), 0.0);
    const engine::ChannelValue answer = runCoroutine(library.invoke(QStringLiteral("stop")));
    const QString transcript = answer.value("transcript").toString();
    // Two words are compared and not the whole sentence, so a word misheard elsewhere does not
    // fail the test.
    EXPECT_TRUE(transcript.contains(u"help") && transcript.contains(u"coffee")) << transcript.toStdString();
    EXPECT_GT(answer.value("elapsedMilliseconds").toInt(), 1000);
}

// This machine has no sound input: the real capture backend reports no usable format.
TEST(SpeechRecognitionOnRealEngines, WithoutAnInputDeviceStartFailsCleanly)
{
    const auto capture = std::make_shared<platform::LinuxAudioCapture>();
    if (capture->hasInputDevice())
        GTEST_SKIP() << "this machine has an audio input";
    ScriptedPlatform platform;
    platform.permissions->setStatus(platform::AudioPermission::microphone, platform::PermissionStatus::authorized);
    platform.permissions->setStatus(platform::AudioPermission::speechRecognition,
                                    platform::PermissionStatus::authorized);
    engine::Messenger messenger;
    // The test keeps its own pointer to the lease so that it can read the owner after the failed
    // start.
    const auto lease = std::make_shared<AudioInputLease>();
    const auto bridge = SpeechRecognitionBridge::create(messenger,
                                                        SpeechRecognitionBridge::Services{
                                                            .capture = capture,
                                                            .recognizer = platform.speechRecognizer,
                                                            .permissions = platform.permissions,
                                                            .lease = lease,
                                                            .clock = platform.clock,
                                                        },
                                                        SpeechRecognitionHooks{});
    try {
        runCoroutine(engine::MethodChannel(messenger, SpeechRecognitionBridge::channelName)
                         .invoke(QStringLiteral("start"), engine::ChannelValue{{"dialect", "us"}}));
        // This records the failure without leaving the test, so the lease is still checked below.
        ADD_FAILURE() << "start succeeded without a device";
    } catch (const engine::ChannelError& error) {
        EXPECT_EQ(error.code(), "microphone_device_unavailable") << "the cause the pages can name";
    }
    // If a failed start still owned the lease, the next user of the input would be refused as busy
    // although nothing records.
    EXPECT_EQ(lease->owner(), std::nullopt);
}

} // namespace
} // namespace kelmora::host
