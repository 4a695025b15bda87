/*
 * Renders a short text on a fresh renderer for each warm-up and keeps that renderer in a shared,
 * locked map under a numeric key. Two paths remove it: the empty buffer that ends the rendering,
 * which also queues the completion, and a detached delay that acts as an upper limit.
 */
#include "host/speech_synthesis/silent_voice_warmer.h"

#include "base/detached_task.h"

#include <QCoreApplication>
#include <QMetaObject>

#include <atomic>

namespace kelmora::host {

void SilentVoiceWarmer::Renderers::remove(std::uint64_t key)
{
    const std::scoped_lock guard(lock);
    byKey.erase(key);
}

SilentVoiceWarmer::SilentVoiceWarmer(platform::SpeechSynthesizerFactory makeRenderer, std::shared_ptr<Clock> clock)
    : makeRenderer_(std::move(makeRenderer))
    , clock_(std::move(clock))
{
}

void SilentVoiceWarmer::warm(const platform::InstalledVoice& voice, std::function<void()> completion)
{
    const std::shared_ptr<platform::SpeechSynthesizing> renderer = makeRenderer_();
    std::uint64_t identity = 0;
    {
        // Registered before write(), so a callback that comes at once already finds its key to
        // remove.
        const std::scoped_lock guard(renderers_->lock);
        identity = ++renderers_->lastKey;
        renderers_->byKey[identity] = renderer;
    }
    auto utterance = std::make_shared<platform::SpeechUtterance>();
    utterance->text = warmUpText;
    utterance->voice = voice;

    // The callback may run on any thread and after this warmer or its renderer is gone: it
    // holds the warmer weakly and names the renderer only by its key, never by its address.
    std::weak_ptr<Renderers> renderers = renderers_;
    auto finished = std::make_shared<std::atomic<bool>>(false);
    renderer->write(
        std::move(utterance),
        [renderers, identity, finished, completion = std::move(completion)](const platform::SpeechAudioBuffer& buffer) {
            // An empty buffer marks the end. The exchange lets only the first one through, so the
            // completion is queued at most once.
            if (!buffer.samples.empty() || finished->exchange(true))
                return;
            if (const std::shared_ptr<Renderers> live = renderers.lock())
                live->remove(identity);
            // Moves the completion from whichever thread rendered to the application object's
            // thread.
            QMetaObject::invokeMethod(
                QCoreApplication::instance(),
                [completion] { runGuarded(QStringLiteral("silent_voice_warmer.completion"), completion); },
                Qt::QueuedConnection);
        });

    runDetached(
        [clock = clock_, renderers, identity]() -> QCoro::Task<void> {
            co_await clock->delay(rendererLifetime);
            // Does nothing if the rendering has already ended, since erasing an absent key has no
            // effect.
            if (const std::shared_ptr<Renderers> live = renderers.lock())
                live->remove(identity);
        },
        QStringLiteral("silent_voice_warmer.expiry"));
}

int SilentVoiceWarmer::rendererCount() const
{
    const std::scoped_lock guard(renderers_->lock);
    return int(renderers_->byKey.size());
}

} // namespace kelmora::host
