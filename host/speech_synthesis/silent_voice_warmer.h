#pragma once

#include "base/clock.h"
#include "host/platform/speech_synthesis/speech_synthesizing.h"
#include "host/speech_synthesis/speech_voice_warming.h"

#include <chrono>
#include <map>
#include <memory>
#include <mutex>

namespace kelmora::host {

// Warms a voice by rendering "Hello." with it into buffers that are thrown away, on a renderer
// of its own: nothing is heard and the utterance being spoken is not touched. A renderer is
// kept until its rendering ends or for 20 s, whichever comes first; the completion runs only
// when the rendering ended.
class SilentVoiceWarmer final : public SpeechVoiceWarming {
public:
    static inline const QString warmUpText = QStringLiteral("Hello.");
    static constexpr std::chrono::milliseconds rendererLifetime{20'000};

    SilentVoiceWarmer(platform::SpeechSynthesizerFactory makeRenderer, std::shared_ptr<Clock> clock);

    void warm(const platform::InstalledVoice& voice, std::function<void()> completion) override;

    // Renderers of the warm-ups in progress.
    int rendererCount() const;

private:
    struct Renderers {
        mutable std::mutex lock;
        std::uint64_t lastKey = 0;
        std::map<std::uint64_t, std::shared_ptr<platform::SpeechSynthesizing>> byKey;

        void remove(std::uint64_t key);
    };

    platform::SpeechSynthesizerFactory makeRenderer_;
    std::shared_ptr<Clock> clock_;
    std::shared_ptr<Renderers> renderers_ = std::make_shared<Renderers>();
};

} // namespace kelmora::host
