/*
 * Takes calls from the channel and drives one synthesizer through a small state machine around the
 * active utterance. A request is validated, then started, or parked as the single pending
 * replacement while the active utterance is cancelled. Delegate reports, refused stops and
 * watchdogs all lead to finishActiveUtterance, which clears the state, sends the answers owed and
 * starts the replacement. Each delayed step captures its utterance and checks that it is still the
 * active one, so late reports and timers cannot touch a successor.
 */
#include "host/speech_synthesis/speech_synthesis_bridge.h"

#include "base/detached_task.h"
#include "engine/channel_text.h"
#include "host/speech_synthesis/speech_synthesis_request.h"

#include <QLoggingCategory>
#include <QMetaObject>

namespace kelmora::host {

namespace {

Q_LOGGING_CATEGORY(speechLog, "kelmora.host.speech_synthesis")

namespace names = channels::speech_synthesis;

} // namespace

// The parameter is moved into parts_, which is declared first and so initialised first; the other
// initialisers must read parts_, not the parameter.
SpeechSynthesisBridge::SpeechSynthesisBridge(engine::Messenger& messenger, SpeechSynthesisBridgeParts parts)
    : parts_(std::move(parts))
    , synthesizer_(parts_.makeSynthesizer())
    , channel_(messenger, channelName)
    , previewStartTimeout_(parts_.clock)
    , idleWatchdog_(parts_.clock)
    , delayedStart_(parts_.clock)
    , stopWatchdog_(parts_.clock)
{
    synthesizer_->setDelegate(this);
    channel_.setHandler(
        [this](const engine::MethodCall& call, engine::MethodReply reply) { handle(call, std::move(reply)); });
}

SpeechSynthesisBridge::~SpeechSynthesisBridge()
{
    // The delegate is this bridge, so it is detached before the members go and a late report
    // cannot reach a destroyed object.
    synthesizer_->setDelegate(nullptr);
}

void SpeechSynthesisBridge::handle(const engine::MethodCall& call, engine::MethodReply reply)
{
    if (call.method == names::speak) {
        begin(call.arguments, std::move(reply), std::nullopt);
    } else if (call.method == names::preview) {
        std::optional<QString> previewId = engine::nonBlankText(call.arguments, QStringLiteral("previewId"));
        if (previewId)
            begin(call.arguments, std::move(reply), std::move(previewId));
        else
            reply.error(invalidPreviewCode);
    } else if (call.method == names::stop) {
        stop(std::move(reply));
    } else if (call.method == names::prepareVoice) {
        prepareVoice(call.arguments);
        // Answered without waiting for the warm-up, and also when the voice id is missing or
        // unknown.
        reply.success();
    } else if (call.method == names::mark) {
        mark(call.arguments);
        reply.success();
    } else {
        reply.notImplemented();
    }
}

void SpeechSynthesisBridge::begin(const engine::ChannelValue& arguments, engine::MethodReply reply,
                                  std::optional<QString> previewId)
{
    // Read before validation so that rejected requests are traced with their tag too.
    const SpeechOperationTag tag = operationTagOf(arguments);
    parts_.trace->record(QStringLiteral("speak_received"), tag);
    if (!arguments.isMap()) {
        reply.error(previewId ? invalidPreviewCode : invalidRequestCode);
        return;
    }
    const std::optional<QString> text = engine::nonBlankText(arguments, QStringLiteral("text"));
    const std::optional<QString> voiceId = engine::nonBlankText(arguments, QStringLiteral("voiceId"));
    if (!text || !voiceId) {
        reply.error(invalidRequestCode);
        return;
    }
    const std::optional<platform::InstalledVoice> voice = parts_.voices->voiceWithIdentifier(*voiceId);
    if (!voice) {
        reply.error(voiceUnavailableCode, std::nullopt, engine::ChannelMap{{QStringLiteral("voiceId"), *voiceId}});
        return;
    }

    const SpeechDelays delays = SpeechDelays::of(arguments);
    auto utterance = std::make_shared<platform::SpeechUtterance>();
    utterance->text = *text;
    utterance->voice = *voice;
    utterance->volume = parts_.utteranceVolume;
    utterance->preUtteranceDelay = delays.preUtterance;

    PendingReplacement request{.utterance = std::move(utterance),
                               .result = {},
                               .startResult = std::nullopt,
                               .tag = tag,
                               .postDelay = delays.postUtterance};
    // A preview owes two messages: the call's reply tells whether speech started, and a separate
    // channel call tells that it ended. A speak has only its reply, sent at the end.
    if (previewId) {
        request.result = [this, id = *previewId] {
            channel_.invoke(names::voicePreviewFinished, engine::ChannelMap{{QStringLiteral("previewId"), id}});
        };
        request.startResult = std::move(reply);
    } else {
        request.result = [reply = std::move(reply)] { reply.success(); };
    }
    parts_.trace->record(QStringLiteral("speak_requested"), tag);

    if (!activeUtterance_) {
        start(std::move(request));
        return;
    }
    // Only the newest request waits. With A speaking and B parked, a new C drops B, and C starts
    // once A has ended.
    if (pendingReplacement_)
        drop(*pendingReplacement_);
    pendingReplacement_ = std::move(request);
    // When a cancellation is already under way, its end picks up whichever replacement is parked
    // by then.
    if (!cancelling_)
        requestCancellation();
}

// Settles a request that never became active: a preview gets the error and then its finished
// notice, a speak gets a plain success.
void SpeechSynthesisBridge::drop(PendingReplacement& request)
{
    if (request.startResult)
        request.startResult->error(didNotStartCode);
    request.result();
}

bool SpeechSynthesisBridge::isActive(const platform::SpeechUtterancePointer& utterance) const
{
    // Compares identity, not content. The first test keeps a null utterance from matching while
    // the bridge is idle.
    return activeUtterance_ && activeUtterance_ == utterance;
}

void SpeechSynthesisBridge::start(PendingReplacement request)
{
    activeUtterance_ = std::move(request.utterance);
    activeResult_ = std::move(request.result);
    activeStartResult_ = std::move(request.startResult);
    activeTag_ = std::move(request.tag);
    activePostDelay_ = request.postDelay;
    // These flags describe one utterance, so they are reset before anything can submit or cancel
    // the new one.
    submitted_ = false;
    firstWordRecorded_ = false;
    cancelling_ = false;

    const std::chrono::milliseconds now = parts_.clock->monotonicNow();
    // After an interrupted utterance the hold is the minimum value, so this branch submits at once
    // and the subtraction below never sees that value.
    if (holdUntil_ <= now) {
        submit();
        return;
    }
    parts_.trace->record(QStringLiteral("delayed_start_scheduled"), activeTag_);
    delayedStart_.startOnce(holdUntil_ - now, [this, utterance = activeUtterance_] {
        // The utterance may have been cancelled or replaced during the wait.
        if (isActive(utterance) && !submitted_)
            submit();
    });
}

void SpeechSynthesisBridge::submit()
{
    submitted_ = true;
    parts_.trace->record(QStringLiteral("submitted"), activeTag_);
    synthesizer_->speak(activeUtterance_);
    // Comes after speak(): if didStart was reported during that call, the start result is already
    // gone and no timeout is armed.
    schedulePreviewStartConfirmation();
}

void SpeechSynthesisBridge::schedulePreviewStartConfirmation()
{
    if (!activeStartResult_)
        return;
    previewStartTimeout_.startOnce(previewStartTimeout, [this, utterance = activeUtterance_] {
        if (!isActive(utterance) || !activeStartResult_)
            return;
        // Taken out before replying, so that the later finish does not answer the same call again.
        std::optional<engine::MethodReply> startResult = std::exchange(activeStartResult_, std::nullopt);
        startResult->error(didNotStartCode);
        if (!cancelling_)
            requestCancellation();
    });
}

void SpeechSynthesisBridge::requestCancellation()
{
    if (!activeUtterance_)
        return;
    cancelling_ = true;
    parts_.trace->record(QStringLiteral("stop_requested"), activeTag_);
    // The synthesizer has never seen this utterance and will not report its cancellation, so it is
    // ended here.
    if (!submitted_) {
        finishActiveUtterance(TerminalReason::didCancel);
        return;
    }
    // A refused stop promises no didCancel, so the synthesizer is given up and the utterance ended
    // directly.
    if (!synthesizer_->stopSpeaking(platform::SpeechBoundary::immediate)) {
        replaceSynthesizer();
        finishActiveUtterance(TerminalReason::stopRejected);
        return;
    }
    // An accepted stop is normally confirmed by didCancel. Without a report within the timeout,
    // 600 ms by default, the synthesizer is replaced so that the waiting calls still get their
    // answers.
    stopWatchdog_.startOnce(parts_.stopCompletionTimeout, [this, utterance = activeUtterance_] {
        if (!isActive(utterance))
            return;
        replaceSynthesizer();
        finishActiveUtterance(TerminalReason::stopUnconfirmed);
    });
}

void SpeechSynthesisBridge::replaceSynthesizer()
{
    // Detached before the last stop, so reports which that stop causes do not come back into the
    // bridge.
    synthesizer_->setDelegate(nullptr);
    synthesizer_->stopSpeaking(platform::SpeechBoundary::immediate);
    synthesizer_ = parts_.makeSynthesizer();
    synthesizer_->setDelegate(this);
    parts_.trace->record(QStringLiteral("synthesizer_replaced"), activeTag_);
}

// The single exit of an active utterance. Everything owed moves into locals and the members are
// cleared before any answer goes out, so code run by an answer sees an idle bridge.
void SpeechSynthesisBridge::finishActiveUtterance(TerminalReason reason)
{
    idleWatchdog_.stop();
    previewStartTimeout_.stop();
    stopWatchdog_.stop();
    delayedStart_.stop();

    std::function<void()> result = std::move(activeResult_);
    std::optional<engine::MethodReply> startResult = std::exchange(activeStartResult_, std::nullopt);
    std::vector<engine::MethodReply> stopResults = std::exchange(pendingStopResults_, {});
    std::optional<PendingReplacement> replacement = std::exchange(pendingReplacement_, std::nullopt);
    const SpeechOperationTag tag = std::exchange(activeTag_, {});

    if (tag.operationId && tag.partIndex)
        qCInfo(speechLog, "speech operation=%s index=%lld event=%s", qUtf8Printable(*tag.operationId), *tag.partIndex,
               qUtf8Printable(memberName(reason)));
    parts_.trace->record(QStringLiteral("terminal_") + memberName(reason), tag);

    // Only an undisturbed natural end earns a pause. Ending at 10000 ms with a 450 ms delay holds
    // until 10000 + 450 + 280 = 10730; with a delay of 0 the margin is left out and the next
    // utterance may start at once.
    const bool natural = reason == TerminalReason::didFinish || reason == TerminalReason::idleRecovered;
    if (!stopResults.empty() || replacement || cancelling_ || !natural)
        holdUntil_ = std::chrono::milliseconds::min();
    else
        holdUntil_ = parts_.clock->monotonicNow()
            + (activePostDelay_ > std::chrono::milliseconds(0) ? activePostDelay_ + holdMargin
                                                               : std::chrono::milliseconds(0));

    cancelling_ = false;
    submitted_ = false;
    activeResult_ = nullptr;
    activeUtterance_.reset();
    activePostDelay_ = std::chrono::milliseconds(0);

    // Still set only if the preview ended before its start was confirmed; the error goes out ahead
    // of the finished notice.
    if (startResult)
        startResult->error(didNotStartCode);
    result();
    for (const engine::MethodReply& stopResult : stopResults)
        stopResult.success();
    if (!stopResults.empty())
        parts_.trace->record(QStringLiteral("stop_completed"));

    // Comes last, because start() fills the members cleared above and may submit immediately.
    if (replacement)
        start(std::move(*replacement));
}

void SpeechSynthesisBridge::stop(engine::MethodReply reply)
{
    // Dropped first; otherwise the parked request would start as soon as the stop had ended the
    // active utterance.
    if (pendingReplacement_) {
        drop(*pendingReplacement_);
        pendingReplacement_.reset();
    }
    if (!activeUtterance_) {
        reply.success();
        return;
    }
    // Stored before cancelling, since requestCancellation may finish the utterance synchronously.
    // Further stops join the list and are all answered together.
    pendingStopResults_.push_back(std::move(reply));
    if (!cancelling_)
        requestCancellation();
}

void SpeechSynthesisBridge::prepareVoice(const engine::ChannelValue& arguments)
{
    const std::optional<QString> voiceId = engine::nonBlankText(arguments, QStringLiteral("voiceId"));
    if (!voiceId)
        return;
    const std::optional<platform::InstalledVoice> voice = parts_.voices->voiceWithIdentifier(*voiceId);
    if (!voice)
        return;
    parts_.trace->record(QStringLiteral("warmup_started"));
    // Captures the trace by shared pointer instead of the bridge, so the completion may run after
    // the bridge is gone.
    parts_.voiceWarmer->warm(*voice, [trace = parts_.trace] { trace->record(QStringLiteral("warmup_finished")); });
}

void SpeechSynthesisBridge::mark(const engine::ChannelValue& arguments)
{
    if (!arguments.isMap())
        return;
    const engine::ChannelValue name = arguments.value(QStringLiteral("name"));
    // Names outside the fixed list are ignored, though the caller still gets a success.
    if (name.isString() && allowedMarks.contains(name.toString()))
        parts_.trace->record(QStringLiteral("app_") + name.toString());
}

void SpeechSynthesisBridge::didStart(const platform::SpeechUtterancePointer& utterance)
{
    if (!isActive(utterance))
        return;
    parts_.trace->record(QStringLiteral("didStart"), activeTag_);
    previewStartTimeout_.stop();
    if (std::optional<engine::MethodReply> startResult = std::exchange(activeStartResult_, std::nullopt))
        startResult->success();
    // Covers an utterance that falls silent without a didFinish. It then ends as idleRecovered,
    // which counts as a natural end and keeps the pause.
    idleWatchdog_.startOnce(idleCheckDelay, [this, utterance] {
        if (isActive(utterance) && !synthesizer_->isSpeaking())
            finishActiveUtterance(TerminalReason::idleRecovered);
    });
}

void SpeechSynthesisBridge::willSpeakRange(const platform::SpeechUtterancePointer& utterance, platform::SpeechTextRange)
{
    // Reported for range after range; only the first of each utterance is traced.
    if (!isActive(utterance) || firstWordRecorded_)
        return;
    firstWordRecorded_ = true;
    parts_.trace->record(QStringLiteral("first_word"), activeTag_);
}

void SpeechSynthesisBridge::didFinish(const platform::SpeechUtterancePointer& utterance)
{
    completeIfActive(utterance, TerminalReason::didFinish);
}

void SpeechSynthesisBridge::didCancel(const platform::SpeechUtterancePointer& utterance)
{
    completeIfActive(utterance, TerminalReason::didCancel);
}

void SpeechSynthesisBridge::completeIfActive(const platform::SpeechUtterancePointer& utterance, TerminalReason reason)
{
    if (!isActive(utterance))
        return;
    // Finishing may start the next utterance or send replies, so it is queued to run after the
    // synthesizer's callback has returned.
    QMetaObject::invokeMethod(
        &hopContext_,
        [this, utterance, reason] {
            runGuarded(QStringLiteral("speech_synthesis_bridge.complete"), [&] {
                // Checked again because a watchdog may have ended the utterance while this call
                // was queued.
                if (isActive(utterance))
                    finishActiveUtterance(reason);
            });
        },
        Qt::QueuedConnection);
}

} // namespace kelmora::host
