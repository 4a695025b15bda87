#pragma once

#include "app/channels/contracts/speech_synthesis_contracts.h"
#include "app/speech/output/speech_plan.h"
#include "base/clock_timer.h"
#include "base/errors.h"
#include "base/increasing_time_ids.h"
#include "base/shared_completion.h"

#include <QList>

#include <chrono>
#include <functional>
#include <memory>
#include <optional>

namespace kelmora {

class VoicePreviewSession;

// The synthesis capabilities the speech output speaks through; one adapter implements them all.
struct SpeechOutputSynthesis {
    SpeechSynthesis& speech;
    LowLatencySpeechSynthesis& lowLatency;
    VoicePreviewSynthesis& preview;
    SpeechLatencyTracing& tracing;

    template<class Adapter>
    static SpeechOutputSynthesis of(Adapter& adapter)
    {
        return {adapter, adapter, adapter, adapter};
    }
};

// A preview start that will never be confirmed: a stop or a newer request came first.
class VoicePreviewSuperseded : public Error {
public:
    VoicePreviewSuperseded();
};

// The one way the library speaks: a first-in-first-out queue of utterances played one at a
// time. Callers append (enqueue), replace everything with new speech (playPlan, replace) or
// silence everything (stopAndClear). A replacement is carried out only if no later stop or
// replacement was asked for while the earlier speech was being stopped. Every stop raises
// stopGeneration, which callers read to notice that they were interrupted. UI thread only;
// one instance lives for the process.
class SpeechOutputService {
public:
    // A host stop not confirmed by then is taken as done (and counted in stopTimeouts).
    static constexpr std::chrono::milliseconds stopTimeout{1000};

    SpeechOutputService(SpeechOutputSynthesis synthesis, std::shared_ptr<Clock> clock);
    ~SpeechOutputService();
    SpeechOutputService(const SpeechOutputService&) = delete;
    SpeechOutputService& operator=(const SpeechOutputService&) = delete;

    // Appends one utterance; completes when it was spoken, stopped or dropped, fails when
    // speaking it failed. Stops nothing.
    QCoro::Task<void> enqueue(QString text, QString voiceId, std::optional<std::chrono::milliseconds> pauseAfter);
    // Stops everything, then speaks the plan; completes when every part has, failing with the
    // first part's failure, or at once without speaking when a later stop superseded it.
    QCoro::Task<void> playPlan(SpeechPlan plan, QString voiceId);
    // Stops everything, then speaks the text without lead-in; as playPlan for one utterance.
    QCoro::Task<void> replace(QString text, QString voiceId);
    // Drops the queue (its callers resume as if spoken) and stops the active utterance;
    // completes when the stop has finished. Callers during one stop share its outcome.
    QCoro::Task<void> stopAndClear();
    // Warms each distinct non-blank voice id up, without waiting and ignoring failures.
    void prepareVoices(const QList<std::optional<QString>>& voiceIds);
    // An utterance active, one queued or a stop in progress.
    bool isBusy() const;
    // A latency trace mark; never fails.
    void mark(const QString& name);

    // A preview session playing through this queue.
    std::shared_ptr<VoicePreviewSession> startVoicePreviewSession();
    // For preview sessions: stops everything, then previews the voice; completes once the host
    // says the preview speaks. Fails with VoicePreviewSuperseded when a stop came first.
    QCoro::Task<VoicePreviewPlayback> startPreview(QString text, QString voiceId);

    qint64 stopGeneration() const noexcept { return stopGeneration_; }
    qint64 stopTimeouts() const noexcept { return stopTimeouts_; }

    // Called whenever an utterance starts and whenever one ends by itself; empty removes it.
    void setReadinessHook(std::function<void()> hook);

private:
    struct Command {
        Utterance utterance;
        bool withoutLeadIn = false;
        SharedCompletion<void> completion;
        // Previews only.
        std::optional<SharedCompletion<VoicePreviewPlayback>> previewStart;
        bool previewStarted = false;
    };
    using CommandPointer = std::shared_ptr<Command>;

    static CommandPointer makeCommand(Utterance utterance);
    SharedCompletion<void> beginStop();
    QCoro::Task<void> stopActive(SharedCompletion<void> stopping);
    // False when a later stop came while this one ran.
    QCoro::Task<bool> stopAsLatestIntent();
    void drain();
    QCoro::Task<void> playUtterance(CommandPointer command);
    QCoro::Task<void> playPreview(CommandPointer command);
    void finishIfActive(const CommandPointer& command);
    void notifyReadiness();

    SpeechOutputSynthesis synthesis_;
    IncreasingTimeIds planIds_;
    ClockTimer stopTimer_;
    QList<CommandPointer> queue_;
    CommandPointer active_;
    std::optional<SharedCompletion<void>> stopping_;
    qint64 stopGeneration_ = 0;
    qint64 stopTimeouts_ = 0;
    std::function<void()> readinessHook_;
};

} // namespace kelmora
