#pragma once

#include "host/platform/speech_synthesis/espeak_renderer.h"
#include "host/platform/speech_synthesis/flite_renderer.h"
#include "host/platform/voice_catalog/linux_voices.h"

#include <condition_variable>
#include <deque>
#include <functional>
#include <future>
#include <mutex>
#include <thread>

namespace kelmora::platform {

// The speech engines of this machine on the one thread they run on: both keep process-wide
// state, so every rendering and every voice look-up goes through this thread, in call order.
class LinuxSpeechEngines {
public:
    LinuxSpeechEngines();
    // Waits for the work under way; work still queued is dropped.
    ~LinuxSpeechEngines();
    LinuxSpeechEngines(const LinuxSpeechEngines&) = delete;
    LinuxSpeechEngines& operator=(const LinuxSpeechEngines&) = delete;

    // Work run on the engine thread, which alone may use the engines it is given.
    using Work = std::function<void(LinuxSpeechEngines& engines)>;
    void post(Work work);

    // Engine thread only.
    bool hasVoice(const LinuxVoice& voice);
    bool render(const LinuxVoice& voice, const QString& text, float volume, const RenderedChunkHandler& onChunk);

    // The curated voices the engines can speak with. Blocks until the engine thread answers.
    std::vector<const LinuxVoice*> availableVoices();

private:
    void run();

    EspeakRenderer espeak_;
    FliteRenderer flite_;
    std::mutex mutex_;
    std::condition_variable wake_;
    std::deque<Work> queue_;
    bool stopping_ = false;
    std::thread thread_;
};

} // namespace kelmora::platform
