/*
 * Plays utterances one at a time and settles the completion each caller waits on. Requests append
 * commands and call drain(), which makes the first one active and starts it detached;
 * finishIfActive() ends it and drains again. A stop empties the queue, and stopActive() then takes
 * over ending the active command, so nothing new starts while active_ or stopping_ is set. Code
 * that resumes after a wait has to compare active_ or stopGeneration_ again, since a stop may have
 * run in between.
 */
#include "app/speech/output/speech_output_service.h"

#include "app/speech/output/voice_preview_session.h"
#include "base/detached_task.h"
#include "base/text.h"

#include <QSet>

namespace kelmora {

namespace {

// Several paths can end the same command, such as a failed utterance followed by finishIfActive();
// the first outcome stays.
void completeIfOpen(SharedCompletion<void>& completion)
{
    if (!completion.isCompleted())
        completion.complete();
}

// A preview start of a command that will not play on: fails instead of staying pending for ever.
template<class Command>
void supersedePreviewStart(Command& command)
{
    if (command.previewStart && !command.previewStart->isCompleted())
        command.previewStart->fail(std::make_exception_ptr(VoicePreviewSuperseded()));
}

// Once the time-out has settled the stop, a late answer or failure from the host is dropped here.
QCoro::Task<void> settleWhenStopped(QCoro::Task<void> stop, SharedCompletion<void> settled)
{
    try {
        co_await stop;
        completeIfOpen(settled);
    } catch (...) {
        if (!settled.isCompleted())
            settled.fail(std::current_exception());
    }
}

QCoro::Task<void> warmUp(QCoro::Task<void> preparing)
{
    try {
        co_await preparing;
    } catch (...) {
    }
}

} // namespace

VoicePreviewSuperseded::VoicePreviewSuperseded()
    : Error(QStringLiteral("The voice preview was superseded."))
{
}

// The clock is read for planIds_ before stopTimer_ takes it over. That order follows the member
// declarations in the header; swapping them there would dereference a moved-from, null pointer.
SpeechOutputService::SpeechOutputService(SpeechOutputSynthesis synthesis, std::shared_ptr<Clock> clock)
    : synthesis_(synthesis)
    , planIds_(*clock)
    , stopTimer_(std::move(clock))
{
}

SpeechOutputService::~SpeechOutputService() = default;

SpeechOutputService::CommandPointer SpeechOutputService::makeCommand(Utterance utterance)
{
    auto command = std::make_shared<Command>();
    command->utterance = std::move(utterance);
    return command;
}

QCoro::Task<void> SpeechOutputService::enqueue(QString text, QString voiceId,
                                               std::optional<std::chrono::milliseconds> pauseAfter)
{
    Utterance utterance;
    utterance.text = std::move(text);
    utterance.voiceId = std::move(voiceId);
    utterance.postUtteranceDelay = pauseAfter;
    const CommandPointer command = makeCommand(std::move(utterance));
    queue_.append(command);
    drain();
    co_await command->completion;
}

QCoro::Task<void> SpeechOutputService::playPlan(SpeechPlan plan, QString voiceId)
{
    if (!co_await stopAsLatestIntent())
        co_return;
    mark(QStringLiteral("stop_done"));
    const QString planId = QStringLiteral("speech-") + planIds_.next();
    QList<CommandPointer> commands;
    for (Utterance& utterance : plan.commands(voiceId, planId))
        commands.append(makeCommand(std::move(utterance)));
    // Only the first part skips the lead-in; the later parts go through the ordinary speak().
    if (!commands.isEmpty())
        commands.first()->withoutLeadIn = true;
    queue_.append(commands);
    drain();
    std::exception_ptr firstFailure;
    // Every part is awaited even after one failed, because the queue plays on past a failure. With
    // parts 1 to 3 and a failure in part 2, part 3 is still spoken and the error is rethrown
    // afterwards.
    for (const CommandPointer& command : commands) {
        try {
            co_await command->completion;
        } catch (...) {
            if (!firstFailure)
                firstFailure = std::current_exception();
        }
    }
    if (firstFailure)
        std::rethrow_exception(firstFailure);
}

QCoro::Task<void> SpeechOutputService::replace(QString text, QString voiceId)
{
    if (!co_await stopAsLatestIntent())
        co_return;
    mark(QStringLiteral("stop_done"));
    Utterance utterance;
    utterance.text = std::move(text);
    utterance.voiceId = std::move(voiceId);
    const CommandPointer command = makeCommand(std::move(utterance));
    command->withoutLeadIn = true;
    queue_.append(command);
    drain();
    co_await command->completion;
}

QCoro::Task<void> SpeechOutputService::stopAndClear()
{
    const SharedCompletion<void> stop = beginStop();
    co_await stop;
}

// Raises the generation even when nothing is playing, so that an earlier replacement still waiting
// notices it was overtaken. With no active command the host is not asked to stop and the returned
// completion is already done.
SharedCompletion<void> SpeechOutputService::beginStop()
{
    ++stopGeneration_;
    // The queue is emptied before any completion settles, so an utterance appended by a resuming
    // caller is not dropped with the old ones.
    const QList<CommandPointer> dropped = std::exchange(queue_, {});
    for (const CommandPointer& command : dropped) {
        completeIfOpen(command->completion);
        supersedePreviewStart(*command);
    }
    if (!active_) {
        if (stopping_)
            return *stopping_;
        SharedCompletion<void> done;
        done.complete();
        return done;
    }
    if (stopping_)
        return *stopping_;
    // Kept here: a stop that fails at once has ended, and cleared stopping_, before it returns.
    const SharedCompletion<void> stopping;
    // Set before the detached stop starts, because stopActive() clears it. Set afterwards, a stop
    // that ended at once would leave it behind and drain() would start nothing more.
    stopping_ = stopping;
    runDetached(stopActive(stopping), QStringLiteral("speech_output.stop"));
    return stopping;
}

QCoro::Task<void> SpeechOutputService::stopActive(SharedCompletion<void> stopping)
{
    // Settled by the host's answer or by the time-out, whichever comes first; the host goes on
    // stopping by itself after a time-out.
    SharedCompletion<void> settled;
    runDetached(settleWhenStopped(synthesis_.speech.stop(), settled), QStringLiteral("speech_output.stop"));
    stopTimer_.startOnce(stopTimeout, [this, settled]() mutable {
        if (settled.isCompleted())
            return;
        ++stopTimeouts_;
        settled.complete();
    });
    std::exception_ptr failure;
    try {
        co_await settled;
    } catch (...) {
        failure = std::current_exception();
    }
    stopTimer_.stop();
    // Both members are cleared before the completions settle; otherwise the drain() below, or one
    // from a resuming caller, would return without starting anything.
    const CommandPointer stopped = std::exchange(active_, nullptr);
    stopping_.reset();
    if (stopped) {
        completeIfOpen(stopped->completion);
        supersedePreviewStart(*stopped);
    }
    // Speech enqueued during the stop starts here, before the callers waiting for the stop resume,
    // so a waiting replacement is appended behind it.
    drain();
    if (failure)
        stopping.fail(failure);
    else
        stopping.complete();
}

// Two replacements may share one stop: the first notes generation 5, the second raises it to 6.
// When the stop ends, the first sees 5 against 6 and gives up, while the second goes on to speak.
QCoro::Task<bool> SpeechOutputService::stopAsLatestIntent()
{
    const SharedCompletion<void> stop = beginStop();
    const qint64 generation = stopGeneration_;
    co_await stop;
    co_return generation == stopGeneration_;
}

void SpeechOutputService::drain()
{
    if (active_ || stopping_ || queue_.isEmpty())
        return;
    const CommandPointer command = queue_.takeFirst();
    // Made active before the readiness hook runs, so the hook sees a busy service and a nested
    // drain() returns at once.
    active_ = command;
    notifyReadiness();
    if (command->previewStart)
        runDetached(playPreview(command), QStringLiteral("speech_output.preview"));
    else
        runDetached(playUtterance(command), QStringLiteral("speech_output.speak"));
}

QCoro::Task<void> SpeechOutputService::playUtterance(CommandPointer command)
{
    try {
        QCoro::Task<void> speaking = command->withoutLeadIn
            ? synthesis_.lowLatency.speakWithoutLeadIn(command->utterance)
            : synthesis_.speech.speak(command->utterance);
        co_await speaking;
    } catch (...) {
        // During a stop the command is still active, so a failure arriving then is kept as its
        // outcome. After the stop it is no longer active and the error is dropped.
        if (active_ == command && !command->completion.isCompleted())
            command->completion.fail(std::current_exception());
    }
    finishIfActive(command);
}

QCoro::Task<void> SpeechOutputService::playPreview(CommandPointer command)
{
    SharedCompletion<VoicePreviewPlayback> start = *command->previewStart;
    try {
        QCoro::Task<VoicePreviewPlayback> starting
            = synthesis_.preview.startVoicePreview(command->utterance.text, command->utterance.voiceId);
        const VoicePreviewPlayback playback = co_await starting;
        // A stop that timed out has already ended this command, so a late confirmation from the
        // host must not report the preview as started.
        if (active_ != command) {
            supersedePreviewStart(*command);
            co_return;
        }
        command->previewStarted = true;
        // The caller gets the command's own completion rather than the host's, so a stop ends the
        // playback for it even if the host never answers.
        start.complete(VoicePreviewPlayback{command->completion});
        co_await playback.finished;
    } catch (...) {
        if (!start.isCompleted())
            start.fail(std::current_exception());
        // A failure before the start was confirmed is reported through the start alone;
        // finishIfActive() then completes the command normally.
        if (active_ == command && command->previewStarted && !command->completion.isCompleted())
            command->completion.fail(std::current_exception());
    }
    finishIfActive(command);
}

void SpeechOutputService::finishIfActive(const CommandPointer& command)
{
    // A command a stop ended is finished by that stop (the host answers the utterance before
    // the stop), or has been already.
    if (active_ != command || stopping_)
        return;
    active_.reset();
    completeIfOpen(command->completion);
    // The hook runs here and again when drain() starts the next command, so two queued utterances
    // that play through call it four times.
    notifyReadiness();
    drain();
}

QCoro::Task<VoicePreviewPlayback> SpeechOutputService::startPreview(QString text, QString voiceId)
{
    co_await stopAndClear();
    Utterance utterance;
    utterance.text = std::move(text);
    utterance.voiceId = std::move(voiceId);
    const CommandPointer command = makeCommand(std::move(utterance));
    // Setting this is what makes drain() choose playPreview(). Awaiting it instead of the
    // completion lets the caller resume while the preview is still playing.
    command->previewStart = SharedCompletion<VoicePreviewPlayback>();
    const SharedCompletion<VoicePreviewPlayback> start = *command->previewStart;
    queue_.append(command);
    drain();
    co_return co_await start;
}

// Both functions capture this without owning it, so the session must not use them after the
// service is destroyed.
std::shared_ptr<VoicePreviewSession> SpeechOutputService::startVoicePreviewSession()
{
    return std::make_shared<VoicePreviewSession>(
        [this](QString text, QString voiceId) { return startPreview(std::move(text), std::move(voiceId)); },
        [this] { return stopAndClear(); });
}

void SpeechOutputService::prepareVoices(const QList<std::optional<QString>>& voiceIds)
{
    QSet<QString> seen;
    for (const auto& voiceId : voiceIds) {
        if (!voiceId)
            continue;
        // Ids are compared after trimming: "a", " a " and a blank one lead to a single warm-up,
        // for "a".
        const QString trimmed = text::trim(*voiceId);
        if (trimmed.isEmpty() || seen.contains(trimmed))
            continue;
        seen.insert(trimmed);
        runDetached(warmUp(synthesis_.speech.prepareVoice(trimmed)), QStringLiteral("speech_output.prepare_voice"));
    }
}

bool SpeechOutputService::isBusy() const
{
    return active_ || !queue_.isEmpty() || stopping_;
}

void SpeechOutputService::mark(const QString& name)
{
    runGuarded(QStringLiteral("speech_output.mark"), [&] { synthesis_.tracing.mark(name); });
}

void SpeechOutputService::setReadinessHook(std::function<void()> hook)
{
    readinessHook_ = std::move(hook);
}

// Runs in the middle of drain() and finishIfActive(), where an escaping exception would keep the
// next utterance from being played.
void SpeechOutputService::notifyReadiness()
{
    if (readinessHook_)
        runGuarded(QStringLiteral("speech_output.readiness"), readinessHook_);
}

} // namespace kelmora
