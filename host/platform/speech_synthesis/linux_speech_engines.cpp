/*
 * Runs posted work one piece at a time on a thread of its own, and passes each voice question or
 * rendering to one of two renderers, chosen by the voice's engine. post() appends to the queue
 * under the mutex and wakes run(), which takes the front entry and runs it with the lock released.
 * availableVoices() uses the same queue and gets its answer back through a promise.
 */
#include "host/platform/speech_synthesis/linux_speech_engines.h"

#include <QDebug>

namespace kelmora::platform {

// thread_ is declared last, so the mutex, the queue and both renderers exist before run() can
// touch them.
LinuxSpeechEngines::LinuxSpeechEngines()
    : thread_([this] { run(); })
{
}

LinuxSpeechEngines::~LinuxSpeechEngines()
{
    {
        const std::scoped_lock lock(mutex_);
        stopping_ = true;
        queue_.clear();
    }
    wake_.notify_all();
    thread_.join();
}

void LinuxSpeechEngines::post(Work work)
{
    {
        const std::scoped_lock lock(mutex_);
        queue_.push_back(std::move(work));
    }
    wake_.notify_one();
}

void LinuxSpeechEngines::run()
{
    for (;;) {
        Work work;
        {
            std::unique_lock lock(mutex_);
            wake_.wait(lock, [this] { return stopping_ || !queue_.empty(); });
            if (stopping_)
                return;
            work = std::move(queue_.front());
            queue_.pop_front();
        }
        try {
            // Runs unlocked, so work may itself call post().
            work(*this);
        } catch (const std::exception& error) {
            qWarning("Speech engine work failed: %s", error.what());
        }
    }
}

bool LinuxSpeechEngines::hasVoice(const LinuxVoice& voice)
{
    return voice.engine == SpeechEngine::flite ? flite_.hasVoice(voice.engineVoice)
                                               : espeak_.hasVoice(voice.engineVoice);
}

bool LinuxSpeechEngines::render(const LinuxVoice& voice, const QString& text, float volume,
                                const RenderedChunkHandler& onChunk)
{
    if (voice.engine == SpeechEngine::flite)
        return flite_.render(voice.engineVoice, text, volume, onChunk);
    return espeak_.render(voice.engineVoice, text, volume, onChunk);
}

// Must not be called from posted work: the engine thread would wait for an entry that only it can
// run.
std::vector<const LinuxVoice*> LinuxSpeechEngines::availableVoices()
{
    // std::function needs a copyable callable and a promise is move-only, hence the shared
    // pointer.
    auto answer = std::make_shared<std::promise<std::vector<const LinuxVoice*>>>();
    std::future<std::vector<const LinuxVoice*>> available = answer->get_future();
    post([answer](LinuxSpeechEngines& engines) {
        std::vector<const LinuxVoice*> voices;
        for (const LinuxVoice& voice : curatedLinuxVoices()) {
            if (engines.hasVoice(voice))
                voices.push_back(&voice);
        }
        answer->set_value(std::move(voices));
    });
    return available.get();
}

} // namespace kelmora::platform
