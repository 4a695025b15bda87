#pragma once

#include "app/core/model/user_configuration.h"
#include "base/clock_timer.h"

#include <chrono>
#include <functional>
#include <optional>

namespace kelmora {

class SpeechOutputService;

// The application's life-cycle states as the window reports them.
enum class ApplicationLifecycleState { inactive, hidden, paused, resumed, detached };

// Keeps the two voices of the current dialect warm in the host's synthesizer, so that a reply
// starts speaking without a cold voice's delay: when the voices are first known or change,
// when the application comes back from the background, and after every warm-up interval
// without speech. No warm-ups while the application is in the background.
class VoiceReadiness {
public:
    // The configuration of the loaded state, or none before there is one.
    using ConfigurationProvider = std::function<std::optional<UserConfiguration>()>;

    VoiceReadiness(SpeechOutputService& speechOutput, ConfigurationProvider configuration, std::shared_ptr<Clock> clock,
                   std::chrono::milliseconds warmUpInterval);
    ~VoiceReadiness();
    VoiceReadiness(const VoiceReadiness&) = delete;
    VoiceReadiness& operator=(const VoiceReadiness&) = delete;

    // Watches the speech output's activity and starts counting the interval.
    void start();
    // Listener of the state store: warms up when the dialect or one of its voices changed.
    void configurationChanged();
    void didChangeLifecycle(ApplicationLifecycleState state);
    // Stops watching the activity and counting.
    void dispose();

private:
    // The voice ids last prepared; an absent id differs from every real one.
    struct VoicePair {
        std::optional<QString> female;
        std::optional<QString> male;
        friend bool operator==(const VoicePair&, const VoicePair&) = default;
    };

    std::optional<VoicePair> currentVoices() const;
    void schedule();
    void restartCount();
    void dropTimer();
    void prepare();

    SpeechOutputService* speechOutput_;
    ConfigurationProvider configuration_;
    std::chrono::milliseconds warmUpInterval_;
    ClockTimer timer_;
    // In the foreground the count runs for ever; it is dropped in the background.
    bool counting_ = false;
    std::optional<VoicePair> lastVoices_;
    bool lifecycleSeen_ = false;
};

} // namespace kelmora
