/*
 * Turns rendered chunks into playback and timed notifications. speak() posts a rendering to the
 * engine thread; its chunks come back through postToUi() to accept(), which queues their samples
 * on the output and keeps their words. A poll timer drives advance(), which compares the output's
 * played count with the word offsets and ends the utterance once everything is played.
 * RenderProgress carries the cancel flag and the sample counts between the two threads. Delegate
 * calls may stop or replace the utterance, so the Playback is compared with the current one before
 * work on it goes on.
 */
#include "host/platform/speech_synthesis/linux_speech_synthesizer.h"

#include "base/detached_task.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QMetaObject>
#include <QTimer>

#include <atomic>
#include <deque>
#include <thread>

namespace kelmora::platform {

namespace {

constexpr std::chrono::milliseconds pollInterval{15};
// The device still holds the last moments of a finished utterance when the output counts them as
// played; the output is kept this long so that they are heard.
constexpr std::chrono::milliseconds drainTime{1500};
// How long the output may lag behind the audio's own length before the utterance is ended anyway.
constexpr qint64 outputLagAllowanceMilliseconds = 2000;
// The engine thread rests while this much audio waits unplayed, so a very long text never
// fills the memory; a stop ends the rest at once.
constexpr qint64 renderAheadSeconds = 30;
constexpr std::chrono::milliseconds renderAheadPause{20};

// Runs `action` on the UI thread if `target` still lives then.
template<class Target, class Action>
void postToUi(std::weak_ptr<Target> target, Action action)
{
    // Queued even when called on the UI thread itself, so the action runs on a later turn of the
    // event loop; stopSpeaking() relies on this.
    QMetaObject::invokeMethod(
        QCoreApplication::instance(),
        [target = std::move(target), action = std::move(action)]() mutable {
            // The locked pointer also keeps the target alive until the action returns, even if a
            // delegate call drops the synthesizer meanwhile.
            if (const std::shared_ptr<Target> live = target.lock())
                runGuarded(QStringLiteral("linux_speech_synthesizer"), [&] { action(*live); });
        },
        Qt::QueuedConnection);
}

} // namespace

// What the engine thread and the UI thread share of one rendering.
struct RenderProgress {
    std::atomic<bool> cancelled = false;
    std::atomic<qint64> renderedSamples = 0;
    std::atomic<qint64> playedSamples = 0;

    // Engine thread: waits while the rendering is far ahead of the output.
    void restWhileAhead(int sampleRate) const
    {
        // At 22050 Hz the limit is 30 * 22050 = 661500 samples. The played count moves only when
        // advance() runs on the UI thread, so that thread must keep turning for the rendering to
        // go on. A cancel is noticed after the current pause.
        while (!cancelled.load() && renderedSamples.load() - playedSamples.load() > renderAheadSeconds * sampleRate)
            std::this_thread::sleep_for(renderAheadPause);
    }
};

// One utterance on its way out.
struct Playback {
    SpeechUtterancePointer utterance;
    std::shared_ptr<RenderProgress> progress = std::make_shared<RenderProgress>();
    std::unique_ptr<AudioOutput> output;
    // Zero until the first chunk is accepted, which also means that the output has not been
    // started.
    int sampleRate = 0;
    qint64 leadInSamples = 0; // the pre-utterance delay, played as silence
    // Samples handed to the output, lead-in included; the utterance is over when the played count
    // reaches this.
    qint64 queuedSamples = 0;
    std::deque<RenderedWord> words;
    bool renderDone = false;
    bool started = false;
    // Stays invalid until the first chunk, so the lag check cannot apply before then.
    QElapsedTimer sinceOutputStart;
};

struct LinuxSpeechSynthesizer::State {
    std::shared_ptr<LinuxSpeechEngines> engines;
    AudioOutputFactory makeOutput;
    SpeechSynthesizerDelegate* delegate = nullptr;
    bool speaking = false;
    // Null when idle. Callbacks compare their target with it to recognise an utterance that has
    // already ended.
    std::shared_ptr<Playback> playback;
    QTimer poll;
    // The output of the last finished utterance, held until drainEnd fires or the next finish
    // replaces it.
    std::unique_ptr<AudioOutput> draining;
    QTimer drainEnd;

    void accept(const std::shared_ptr<Playback>& target, RenderedChunk&& chunk);
    void renderEnded(const std::shared_ptr<Playback>& target);
    void advance();
    void end(bool finished);
};

void LinuxSpeechSynthesizer::State::accept(const std::shared_ptr<Playback>& target, RenderedChunk&& chunk)
{
    // Chunks posted before a cancel can still arrive after it; they must not reach the output of a
    // newer utterance.
    if (playback != target)
        return;
    if (playback->sampleRate == 0) {
        playback->sampleRate = chunk.sampleRate;
        // A delay of 500 ms at 22050 Hz gives 500 * 22050 / 1000 = 11025 samples of silence.
        playback->leadInSamples = playback->utterance->preUtteranceDelay.count() * chunk.sampleRate / 1000;
        playback->output->start(chunk.sampleRate);
        playback->sinceOutputStart.start();
        // Playing the delay as silence puts it on the same sample count as the speech, so no
        // separate timer is needed to time didStart.
        playback->output->write(std::vector<std::int16_t>(std::size_t(playback->leadInSamples), 0));
        playback->queuedSamples = playback->leadInSamples;
    }
    for (const RenderedWord& word : chunk.words)
        playback->words.push_back(word);
    playback->output->write(chunk.samples);
    playback->queuedSamples += qint64(chunk.samples.size());
    advance();
}

void LinuxSpeechSynthesizer::State::renderEnded(const std::shared_ptr<Playback>& target)
{
    if (playback != target)
        return;
    playback->renderDone = true;
    advance();
}

void LinuxSpeechSynthesizer::State::advance()
{
    if (!playback)
        return;
    // A strong copy, because end() clears the member and a delegate call below may lead there.
    const std::shared_ptr<Playback> current = playback;
    current->output->pump();
    // The output is not started before the first chunk, so it is not asked for a position until
    // then.
    const qint64 played = current->sampleRate > 0 ? current->output->playedSamples() : 0;
    current->progress->playedSamples.store(played);
    if (!current->started && current->sampleRate > 0 && played >= current->leadInSamples) {
        current->started = true;
        if (delegate)
            delegate->didStart(current->utterance);
        // The delegate may have stopped this utterance or begun another; going on would report on
        // one that has already ended.
        if (playback != current)
            return;
    }
    // Word offsets count from the start of the rendering, without the lead-in: a word at 4000
    // after a lead-in of 11025 is due once 15025 samples are played. Several words can fall due
    // within one poll, and they are reported in order.
    while (current->started && !current->words.empty()
           && current->words.front().sampleOffset + current->leadInSamples <= played) {
        const SpeechTextRange range = current->words.front().range;
        // Removed before the delegate hears of it, so an advance() run from within the callback
        // cannot report the word again.
        current->words.pop_front();
        if (delegate)
            delegate->willSpeakRange(current->utterance, range);
        if (playback != current)
            return;
    }
    // Until the rendering has ended, having played all queued samples only means that the next
    // chunk is not here yet.
    if (!current->renderDone)
        return;
    // With 44100 samples queued at 22050 Hz the length is 2000 ms, so the output counts as lagging
    // once more than 4000 ms have passed since it started.
    const qint64 lengthMilliseconds = current->sampleRate > 0 ? current->queuedSamples * 1000 / current->sampleRate : 0;
    const bool outputLagging = current->sinceOutputStart.isValid()
        && current->sinceOutputStart.elapsed() > lengthMilliseconds + outputLagAllowanceMilliseconds;
    if (played >= current->queuedSamples || outputLagging) {
        // Reached unstarted when no chunk came, or when the output lags within the lead-in.
        // didStart is sent first, so didFinish does not come without it.
        if (!current->started) {
            current->started = true;
            if (delegate)
                delegate->didStart(current->utterance);
            if (playback != current)
                return;
        }
        end(true);
    }
}

void LinuxSpeechSynthesizer::State::end(bool finished)
{
    // Playback and the speaking flag are cleared before the delegate is called, so it sees an idle
    // synthesizer and can call speak() from the callback without this method undoing it.
    const std::shared_ptr<Playback> ended = std::exchange(playback, nullptr);
    poll.stop();
    speaking = false;
    if (!ended)
        return;
    // Set after a finish as well as a cancel; it frees an engine thread that is resting ahead of
    // the output.
    ended->progress->cancelled.store(true);
    if (finished) {
        draining = std::move(ended->output);
        // Starting a running timer restarts it, so an output that replaces an earlier one gets its
        // full drain time.
        drainEnd.start(drainTime);
    } else {
        ended->output->stop();
    }
    if (!delegate)
        return;
    if (finished)
        delegate->didFinish(ended->utterance);
    else
        delegate->didCancel(ended->utterance);
}

LinuxSpeechSynthesizer::LinuxSpeechSynthesizer(std::shared_ptr<LinuxSpeechEngines> engines,
                                               AudioOutputFactory makeOutput)
    : state_(std::make_shared<State>())
{
    state_->engines = std::move(engines);
    state_->makeOutput = std::move(makeOutput);
    state_->drainEnd.setSingleShot(true);
    // The timer is a member of State, so capturing a shared pointer here would make State keep
    // itself alive.
    QObject::connect(&state_->drainEnd, &QTimer::timeout, [state = state_.get()] { state->draining.reset(); });
    state_->poll.setInterval(pollInterval);
    state_->poll.setTimerType(Qt::PreciseTimer);
    QObject::connect(&state_->poll, &QTimer::timeout, [state = state_.get()] {
        runGuarded(QStringLiteral("linux_speech_synthesizer.poll"), [state] { state->advance(); });
    });
}

LinuxSpeechSynthesizer::~LinuxSpeechSynthesizer()
{
    // Cleared first, so that ending the playback during destruction notifies nobody.
    state_->delegate = nullptr;
    state_->end(false);
}

SpeechSynthesizerDelegate* LinuxSpeechSynthesizer::delegate() const
{
    return state_->delegate;
}

void LinuxSpeechSynthesizer::setDelegate(SpeechSynthesizerDelegate* delegate)
{
    state_->delegate = delegate;
}

bool LinuxSpeechSynthesizer::isSpeaking() const
{
    return state_->speaking;
}

void LinuxSpeechSynthesizer::speak(SpeechUtterancePointer utterance)
{
    // One utterance at a time: a new one cancels the one before.
    if (state_->playback)
        state_->end(false);
    auto playback = std::make_shared<Playback>();
    playback->utterance = utterance;
    playback->output = state_->makeOutput();
    state_->playback = playback;
    state_->speaking = true;
    state_->poll.start();

    const LinuxVoice* voice = linuxVoiceWithIdentifier(utterance->voice.identifier);
    std::weak_ptr<State> state = state_;
    // Held weakly, so chunks still waiting in the event queue do not keep an ended playback and
    // its output alive.
    std::weak_ptr<Playback> target = playback;
    state_->engines->post(
        [state, target, voice, utterance, progress = playback->progress](LinuxSpeechEngines& engines) {
            // With no voice found, or a cancel before its turn came, nothing is rendered, but the
            // end is still posted. For a missing voice that is what makes the utterance finish.
            if (voice && !progress->cancelled.load()) {
                engines.render(*voice, utterance->text, utterance->volume, [&](RenderedChunk&& chunk) {
                    if (progress->cancelled.load())
                        return false;
                    // Read before the chunk is moved into the posted closure.
                    const int sampleRate = chunk.sampleRate;
                    progress->renderedSamples += qint64(chunk.samples.size());
                    postToUi(state, [target, chunk = std::move(chunk)](State& live) mutable {
                        if (const std::shared_ptr<Playback> playing = target.lock())
                            live.accept(playing, std::move(chunk));
                    });
                    progress->restWhileAhead(sampleRate);
                    return !progress->cancelled.load();
                });
            }
            // Queued after the chunks for the same receiver, so renderEnded() runs once they have
            // been accepted.
            postToUi(state, [target](State& live) {
                if (const std::shared_ptr<Playback> playing = target.lock())
                    live.renderEnded(playing);
            });
        });
}

// The boundary is not used: either value cuts the output at once. With nothing playing, the answer
// is still true.
bool LinuxSpeechSynthesizer::stopSpeaking(SpeechBoundary)
{
    if (!state_->playback)
        return true;
    // The cancel notification comes on a later turn, as the engines' own would.
    const SpeechUtterancePointer utterance = state_->playback->utterance;
    // Taken out so that end() stays silent, then put back. The posted call looks the delegate up
    // again, so one set in the meantime receives the cancel.
    SpeechSynthesizerDelegate* const delegate = std::exchange(state_->delegate, nullptr);
    state_->end(false);
    state_->delegate = delegate;
    postToUi(std::weak_ptr<State>(state_), [utterance](State& live) {
        if (live.delegate)
            live.delegate->didCancel(utterance);
    });
    return true;
}

void LinuxSpeechSynthesizer::write(SpeechUtterancePointer utterance,
                                   std::function<void(const SpeechAudioBuffer&)> onBuffer)
{
    // The rendering holds only what it uses, never this synthesizer: it may outlive it.
    const LinuxVoice* voice = linuxVoiceWithIdentifier(utterance->voice.identifier);
    // Leaves the playback state alone: isSpeaking() does not change, stopSpeaking() does not reach
    // this rendering, and onBuffer runs on the engine thread.
    state_->engines->post([voice, utterance, onBuffer = std::move(onBuffer)](LinuxSpeechEngines& engines) {
        int sampleRate = 0;
        if (voice) {
            engines.render(*voice, utterance->text, utterance->volume, [&](RenderedChunk&& chunk) {
                sampleRate = chunk.sampleRate;
                // A chunk may carry only words; passing it on would look like the empty buffer
                // that marks the end.
                if (!chunk.samples.empty())
                    onBuffer(SpeechAudioBuffer{.sampleRate = chunk.sampleRate, .samples = std::move(chunk.samples)});
                return true;
            });
        }
        // Sent even when no voice was found, then with a sample rate of 0.
        onBuffer(SpeechAudioBuffer{.sampleRate = sampleRate, .samples = {}});
    });
}

SpeechSynthesizerFactory linuxSpeechSynthesizerFactory(std::shared_ptr<LinuxSpeechEngines> engines)
{
    return [engines = std::move(engines)] {
        return std::make_shared<LinuxSpeechSynthesizer>(engines, defaultAudioOutputFactory());
    };
}

} // namespace kelmora::platform
