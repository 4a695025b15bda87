#pragma once

#include "base/clock.h"
#include "base/clock_timer.h"
#include "base/enum_names.h"
#include "engine/channel_names.h"
#include "engine/host_method_channel.h"
#include "host/platform/speech_synthesis/speech_synthesizing.h"
#include "host/platform/voice_catalog/voice_catalog.h"
#include "host/speech_synthesis/speech_synthesis_trace.h"
#include "host/speech_synthesis/speech_voice_warming.h"

#include <QObject>
#include <QStringList>

#include <chrono>
#include <memory>
#include <optional>
#include <vector>

namespace kelmora::host {

// What the speech synthesis bridge is built from.
struct SpeechSynthesisBridgeParts {
    // Makes the synthesizer at the start and each replacement of one that stopped answering.
    platform::SpeechSynthesizerFactory makeSynthesizer;
    std::shared_ptr<platform::VoiceCatalog> voices;
    std::shared_ptr<SpeechSynthesisTrace> trace;
    std::shared_ptr<SpeechVoiceWarming> voiceWarmer;
    std::shared_ptr<Clock> clock;
    std::chrono::milliseconds stopCompletionTimeout{600};
    float utteranceVolume = 1.0F;
};

// Serves kelmora/speech_synthesis: speaks one utterance at a time with an installed voice. A
// new speak or preview replaces the utterance in progress (which is cancelled and answered
// first); a stop cancels it; after a natural end the next utterance waits for the pause its
// predecessor asked for. Watchdogs end an utterance whose synthesizer stops reporting, so every
// call is answered.
class SpeechSynthesisBridge final : private platform::SpeechSynthesizerDelegate {
public:
    static constexpr channels::Name channelName = channels::speech_synthesis::channel;
    static inline const QString invalidRequestCode = QStringLiteral("invalid_speech_synthesis_request");
    static inline const QString invalidPreviewCode = QStringLiteral("invalid_speech_preview_request");
    static inline const QString voiceUnavailableCode = QStringLiteral("speech_synthesis_voice_unavailable");
    static inline const QString didNotStartCode = QStringLiteral("speech_synthesis_did_not_start");
    static inline const QStringList allowedMarks{QStringLiteral("screen_init"), QStringLiteral("greeting_frame"),
                                                 QStringLiteral("greeting_play_begin"), QStringLiteral("stop_done"),
                                                 QStringLiteral("replay_pressed")};
    static constexpr std::chrono::milliseconds previewStartTimeout{5000};
    static constexpr std::chrono::milliseconds idleCheckDelay{100};
    // Added to an utterance's own pause after a natural end.
    static constexpr std::chrono::milliseconds holdMargin{280};

    // Why the active utterance ended.
    enum class TerminalReason { didFinish, didCancel, idleRecovered, stopUnconfirmed, stopRejected };

    SpeechSynthesisBridge(engine::Messenger& messenger, SpeechSynthesisBridgeParts parts);
    ~SpeechSynthesisBridge();
    SpeechSynthesisBridge(const SpeechSynthesisBridge&) = delete;
    SpeechSynthesisBridge& operator=(const SpeechSynthesisBridge&) = delete;

private:
    // A speak or preview ready to start.
    struct PendingReplacement {
        platform::SpeechUtterancePointer utterance;
        // Called when the utterance ends or is dropped: the speak's answer, or for a preview the
        // notice that it finished.
        std::function<void()> result;
        // Previews only: the call's answer, given once speech has started.
        std::optional<engine::MethodReply> startResult;
        SpeechOperationTag tag;
        std::chrono::milliseconds postDelay{0};
    };

    void handle(const engine::MethodCall& call, engine::MethodReply reply);
    void begin(const engine::ChannelValue& arguments, engine::MethodReply reply, std::optional<QString> previewId);
    void start(PendingReplacement request);
    void submit();
    void schedulePreviewStartConfirmation();
    void requestCancellation();
    void replaceSynthesizer();
    void finishActiveUtterance(TerminalReason reason);
    void stop(engine::MethodReply reply);
    void prepareVoice(const engine::ChannelValue& arguments);
    void mark(const engine::ChannelValue& arguments);
    static void drop(PendingReplacement& request);
    bool isActive(const platform::SpeechUtterancePointer& utterance) const;

    void didStart(const platform::SpeechUtterancePointer& utterance) override;
    void willSpeakRange(const platform::SpeechUtterancePointer& utterance, platform::SpeechTextRange range) override;
    void didFinish(const platform::SpeechUtterancePointer& utterance) override;
    void didCancel(const platform::SpeechUtterancePointer& utterance) override;
    void completeIfActive(const platform::SpeechUtterancePointer& utterance, TerminalReason reason);

    SpeechSynthesisBridgeParts parts_;
    std::shared_ptr<platform::SpeechSynthesizing> synthesizer_;
    engine::HostMethodChannel channel_;

    platform::SpeechUtterancePointer activeUtterance_;
    std::function<void()> activeResult_;
    std::optional<engine::MethodReply> activeStartResult_;
    SpeechOperationTag activeTag_;
    std::chrono::milliseconds activePostDelay_{0};
    // Monotonic time before which no utterance is handed to the synthesizer.
    std::chrono::milliseconds holdUntil_ = std::chrono::milliseconds::min();
    bool submitted_ = false;
    bool firstWordRecorded_ = false;
    bool cancelling_ = false;
    std::optional<PendingReplacement> pendingReplacement_;
    std::vector<engine::MethodReply> pendingStopResults_;

    ClockTimer previewStartTimeout_;
    ClockTimer idleWatchdog_;
    ClockTimer delayedStart_;
    ClockTimer stopWatchdog_;
    // Deferred notifications are queued to this object, so none outlives the bridge.
    QObject hopContext_;
};

} // namespace kelmora::host

template<>
struct kelmora::EnumNames<kelmora::host::SpeechSynthesisBridge::TerminalReason> {
    static constexpr std::string_view type = "TerminalReason";
    static constexpr std::array<std::string_view, 5> members{"didFinish", "didCancel", "idleRecovered",
                                                             "stopUnconfirmed", "stopRejected"};
};
