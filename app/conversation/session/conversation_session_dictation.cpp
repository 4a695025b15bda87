// Dictation in a conversation: recording, the final transcript repaired and, when long, laid out in
// paragraphs, then handed to the composer. Nothing of it is sent.
#include "app/channels/contracts/external_capability_failure.h"
#include "app/channels/contracts/speech_recognition_failure.h"
#include "app/conversation/diagnostics/transcript_repair_diagnostic_store.h"
#include "app/conversation/guards/learner_message_limit.h"
#include "app/conversation/guards/paragraph_split.h"
#include "app/conversation/operations/transcript_paragraph_splitter.h"
#include "app/conversation/operations/transcript_repair_processor.h"
#include "app/conversation/session/conversation_session.h"
#include "app/conversation/session/conversation_usage_booking.h"
#include "app/core/state/application_state_store.h"
#include "app/speech/input/speech_input_service.h"
#include "app/speech/input/speech_recognition_failure_diagnostic_store.h"
#include "app/speech/output/speech_output_service.h"
#include "base/detached_task.h"
#include "base/text.h"

namespace kelmora {

namespace {

// The stage goes both into the classification of a failure code and into the saved diagnostic.
const QString startStage = QStringLiteral("start");
const QString stopStage = QStringLiteral("stop");

// Rethrows the stored error to learn its type; null means it is no capability failure. The pointer
// refers to the exception object, so the caller must hold `error` while using it.
const ExternalCapabilityFailure* capabilityFailureOf(const std::exception_ptr& error)
{
    try {
        std::rethrow_exception(error);
    } catch (const ExternalCapabilityFailure& failure) {
        return &failure;
    } catch (...) {
        return nullptr;
    }
}

std::optional<SpeechRecognitionFailureKind> failureKindOf(const std::exception_ptr& error, const QString& stage)
{
    const ExternalCapabilityFailure* failure = capabilityFailureOf(error);
    if (!failure)
        return std::nullopt;
    return SpeechRecognitionFailure::fromNativeCode(failure->code(), stage).kind;
}

// A start that heard nothing or failed transiently may simply be tried again.
bool isToleratedStartFailure(const std::exception_ptr& error)
{
    const ExternalCapabilityFailure* failure = capabilityFailureOf(error);
    // A busy audio input is ruled out before the kind is looked at, so it is not tolerated
    // whatever kind its code maps to.
    if (!failure || failure->hasCode(QStringLiteral("audio_input_busy")))
        return false;
    const std::optional<SpeechRecognitionFailureKind> kind = failureKindOf(error, startStage);
    return kind == SpeechRecognitionFailureKind::noSpeech || kind == SpeechRecognitionFailureKind::transient;
}

// Time-outs are recorded by the speech input service itself; other errors are not the host's.
QCoro::Task<void> recordSpeechFailure(SpeechRecognitionFailureDiagnosticStore& store, std::exception_ptr error,
                                      QString stage)
{
    const ExternalCapabilityFailure* failure = capabilityFailureOf(error);
    if (!failure || dynamic_cast<const SpeechRecognitionTimeout*>(failure))
        co_return;
    SpeechRecognitionFailureDiagnostic diagnostic
        = SpeechRecognitionFailureDiagnostic::fromCapabilityFailure(*failure, stage);
    try {
        auto saving = store.save(std::move(diagnostic));
        co_await std::move(saving);
    } catch (...) {
        // The dictation's own failure is what the learner sees; a lost record must not replace it.
    }
}

} // namespace

QCoro::Task<void> ConversationSession::startSpeechInput()
{
    // Lets a spoken reply through but not a turn being sent, awaited or saved, so the takeover
    // below can replace only speech.
    requireReadyForInput();
    const auto self = shared_from_this();
    // Dictating while the last reply is read aloud stops it.
    const bool takeOver = state_.status == ConversationStatus::speaking && slot_.isOccupied();
    auto body = [this] { return runSpeechStart(); };
    auto running = slot_.run(std::move(body), takeOver);
    co_await std::move(running);
}

QCoro::Task<void> ConversationSession::runSpeechStart()
{
    const auto self = shared_from_this();
    // Noted before the first wait; each later step compares against it to see whether a cancel
    // came in between.
    const quint64 generation = counters_->operationGeneration;
    // Set while the state is not yet listening, so that cancelling and disposing know there is a
    // recognition to stop.
    pendingSpeechStart_ = generation;
    const auto endPending = [this, generation] {
        // Ends only its own mark. If a start of generation 4 is cancelled and a new one sets 5,
        // the late end of the first must leave the 5 in place, or a cancel would no longer find
        // the second start.
        if (pendingSpeechStart_ == generation)
            pendingSpeechStart_.reset();
    };
    std::optional<EnglishDialect> dialect;
    try {
        // Missing data or configuration goes to the caller before any state is emitted, and is not
        // recorded as a speech failure. The dialect is copied out because the application data is
        // a temporary of this statement.
        dialect = requireConfiguration(requireData()).currentEnglishDialect;
    } catch (...) {
        endPending();
        throw;
    }

    SpeechInputService& speechInput = services_->speechInput;
    std::exception_ptr failure;
    try {
        // Replaces the state of an earlier attempt, including its feedback, before permissions are
        // asked for.
        emitState(ConversationState::plainIdle());
        auto asking = speechInput.ensureConversationAuthorized();
        if (!co_await std::move(asking)) {
            // A refused permission is no error: it is reported, the start completes normally and
            // the state stays plain idle.
            if (onPermissionInterrupted_) {
                auto reporting = onPermissionInterrupted_();
                co_await std::move(reporting);
            }
            endPending();
            co_return;
        }
        if (!isCurrent(generation)) {
            endPending();
            co_return;
        }
        // Overtakes the send whose reply may still be playing. operationGeneration must stay as it
        // is, or this start would overtake itself.
        ++counters_->sendGeneration;
        auto interrupting = speechInput.interruptTutorSpeech();
        co_await std::move(interrupting);
        if (!isCurrent(generation)) {
            endPending();
            co_return;
        }
        // The old snapshot is dropped and the subscription made before recognition starts. Words
        // that arrive while it is starting are then kept, and become the first text of the
        // listening state.
        latestSnapshot_.reset();
        subscribeToSnapshots(generation);
        auto starting = speechInput.startRecognition(*dialect);
        co_await std::move(starting);
        // The mark ends before listening is emitted, because the snapshot handler updates the
        // state only when no start is pending.
        endPending();
        if (isCurrent(generation))
            emitState({.status = ConversationStatus::listening,
                       .text = latestSnapshot_ ? latestSnapshot_->transcript : QString()});
    } catch (...) {
        // Only noted here, since a coroutine cannot wait inside a catch handler and the recording
        // below has to.
        failure = std::current_exception();
    }
    if (!failure)
        co_return;
    // After a cancel the member may already hold the connection of a newer start, which must not
    // be cut.
    if (isCurrent(generation))
        QObject::disconnect(snapshotSubscription_);
    // Still pending while the failure is recorded, so that a cancel meanwhile takes effect.
    auto recording = recordSpeechFailure(services_->speechRecognitionFailures, failure, startStage);
    co_await std::move(recording);
    if (isCurrent(generation))
        emitState({.status = ConversationStatus::idle,
                   .speechFeedback = SpeechInputFeedback::failed,
                   .speechError = failure});
    endPending();
    // A tolerated failure is shown as feedback only, and the start completes normally. Others also
    // reach the caller, even when the start was overtaken.
    if (!isToleratedStartFailure(failure))
        std::rethrow_exception(failure);
}

void ConversationSession::subscribeToSnapshots(quint64 generation)
{
    // At most one subscription exists, so a snapshot is not handled twice.
    QObject::disconnect(snapshotSubscription_);
    snapshotSubscription_ = connect(
        &services_->speechInput.recognitionSnapshots(), &SpeechRecognition::snapshotChanged, this,
        guardQtCallback(QStringLiteral("conversation_session.speech_snapshot"),
                        [this, generation](const SpeechRecognitionSnapshot& snapshot) {
                            if (!isCurrent(generation))
                                return;
                            latestSnapshot_ = snapshot;
                            Q_EMIT speechSnapshotReceived(snapshot);
                            // During a pending start the snapshot is kept and signalled, but the
                            // state waits for the start to finish. Once the stop has begun, late
                            // snapshots no longer change the text in the state.
                            if (!pendingSpeechStart_ && state_.status == ConversationStatus::listening)
                                emitState({.status = ConversationStatus::listening, .text = snapshot.transcript});
                        }));
}

QCoro::Task<QString> ConversationSession::stopSpeechInput()
{
    requireNotDisposed();
    // The start emits listening before its operation has left the slot, so a stop called directly
    // from that stateChanged is still refused.
    if (state_.status != ConversationStatus::listening || slot_.isOccupied())
        throw StateError(QStringLiteral("Speech input is not ready to stop."));
    const auto self = shared_from_this();
    auto body = [this] { return runSpeechStop(); };
    auto running = slot_.run(std::move(body), false);
    co_return co_await std::move(running);
}

QCoro::Task<QString> ConversationSession::runSpeechStop()
{
    const auto self = shared_from_this();
    const quint64 generation = counters_->operationGeneration;
    // Keeps the words heard so far in the state while the final transcript is worked out.
    emitState({.status = ConversationStatus::recognizing, .text = state_.text});
    std::exception_ptr failure;
    try {
        auto stopping = services_->speechInput.stopRecognition();
        const SpeechRecognitionResult result = co_await std::move(stopping);
        // An overtaken stop leaves the subscription alone, as it may belong to a newer dictation,
        // and returns an empty text below.
        if (isCurrent(generation))
            QObject::disconnect(snapshotSubscription_);
        if (!isCurrent(generation))
            co_return QString();
        const QString raw = truncateLearnerMessage(result.transcript);
        // Hearing nothing is an ordinary result here: the learner gets feedback and the caller an
        // empty text, with no exception and no model call.
        if (raw.isEmpty()) {
            emitState({.status = ConversationStatus::idle, .speechFeedback = SpeechInputFeedback::noSpeech});
            co_return QString();
        }
        auto finishing = finalTranscriptText(raw, generation);
        const QString text = co_await std::move(finishing);
        if (isCurrent(generation))
            emitState({.status = ConversationStatus::idle, .text = text});
        co_return text;
    } catch (...) {
        failure = std::current_exception();
    }
    if (isCurrent(generation))
        QObject::disconnect(snapshotSubscription_);
    auto recording = recordSpeechFailure(services_->speechRecognitionFailures, failure, stopStage);
    co_await std::move(recording);
    if (isCurrent(generation)) {
        // An error that is no capability failure has no kind, so the comparison is false and the
        // feedback is the general failure.
        const bool heardNothing = failureKindOf(failure, stopStage) == SpeechRecognitionFailureKind::noSpeech;
        emitState({.status = ConversationStatus::idle,
                   .speechFeedback = heardNothing ? SpeechInputFeedback::noSpeech : SpeechInputFeedback::failed,
                   .speechError = failure});
    }
    // Unlike the start, the stop tolerates no failure: even one of the noSpeech kind is rethrown
    // after its feedback was shown.
    std::rethrow_exception(failure);
}

// Repairs the raw transcript, lays a long one out in paragraphs and saves a diagnostic of both
// steps. A failed repair throws and so fails the stop, while a failed split or a lost diagnostic
// leaves the text usable. Each model step has its own usage collector, booked to this conversation
// before the next step.
QCoro::Task<QString> ConversationSession::finalTranscriptText(QString raw, quint64 generation)
{
    // Counted up before use, so the first dictation of a session is "stt-1".
    const QString finalizationId = QStringLiteral("stt-") + QString::number(++counters_->transcriptFinalizations);
    const ApplicationState data = requireData();
    // Called for its check only: without a configuration it throws before a model is asked.
    requireConfiguration(data);
    const std::optional<QString> previous = previousTutorContext(data);

    const auto repairUsage = std::make_shared<ModelUsageCollector>();
    TranscriptRepairRequest request{
        .rawTranscript = raw, .finalizationId = finalizationId, .previousTutorContext = previous};
    auto repairing
        = services_->transcriptRepair.repair(std::move(request), LlmCallContext{}.withUsageCollector(repairUsage));
    const TranscriptRepairResult repaired = co_await std::move(repairing);
    ConversationUsage repairBooking{.context = context_, .usage = repairUsage->usage()};
    auto bookingRepair = bookConversationUsage(services_->store, std::move(repairBooking));
    co_await std::move(bookingRepair);
    const QString repairedText = text::trim(repaired.displayTranscript);
    // A repair that leaves nothing after trimming falls back to the raw words. The limit is
    // applied again because the repaired text can be longer than the raw one, which was already
    // cut.
    QString text = truncateLearnerMessage(repairedText.isEmpty() ? raw : repairedText);

    std::optional<ParagraphSplitDiagnostic> split;
    // An overtaken dictation skips this second model call, though its repair is still booked and
    // recorded. A text of exactly the minimum word count is split.
    if (isCurrent(generation) && ParagraphSplit::wordCount(text) >= ParagraphSplit::minimumWordCount) {
        const auto splitUsage = std::make_shared<ModelUsageCollector>();
        std::optional<ParagraphSplitResult> result;
        // Paragraphs are only a convenience: an error leaves `result` empty and the repaired text
        // as it was.
        try {
            auto splitting = services_->paragraphSplitter.split(text, LlmCallContext{}.withUsageCollector(splitUsage));
            result = co_await std::move(splitting);
        } catch (...) {
        }
        // Outside the try, so that usage collected by a failed split is booked too.
        ConversationUsage splitBooking{.context = context_, .usage = splitUsage->usage()};
        auto bookingSplit = bookConversationUsage(services_->store, std::move(splitBooking));
        co_await std::move(bookingSplit);
        if (!result) {
            split = ParagraphSplitDiagnostic{.status = ParagraphSplitStatus::failed,
                                             .errorCode = QStringLiteral("unexpected_paragraph_split_failure")};
        } else if (result->status == ParagraphSplitStatus::applied && learnerMessageTooLong(result->text)) {
            // A layout over the message limit is given up rather than cut, which would lose the
            // learner's last words. The text stays without it, and the diagnostic calls it
            // unchanged and names the reason.
            split = ParagraphSplitDiagnostic{.status = ParagraphSplitStatus::unchanged,
                                             .errorCode = QStringLiteral("paragraphs_over_limit"),
                                             .providerTrace = result->providerTrace};
        } else {
            split = ParagraphSplitDiagnostic{.status = result->status,
                                             .errorCode = result->errorCode,
                                             .providerTrace = result->providerTrace,
                                             .paragraphBreaks = result->paragraphBreaks,
                                             .sentenceEndsInserted = result->sentenceEndsInserted};
            // With any other status the diagnostic alone carries the result.
            if (result->status == ParagraphSplitStatus::applied)
                text = result->text;
        }
    }

    // An empty paragraphSplit means that no split was tried, because the text was short or the
    // dictation overtaken; a failed try has a status of its own.
    TranscriptRepairDiagnostic diagnostic{.finalizationId = finalizationId,
                                          .rawTranscript = raw,
                                          .previousTutorContext = previous,
                                          .result = repaired,
                                          .paragraphSplit = split};
    // A record that cannot be saved must not cost the learner the finished text.
    try {
        auto saving = services_->transcriptRepairs.save(std::move(diagnostic));
        co_await std::move(saving);
    } catch (...) {
    }
    co_return text;
}

std::optional<QString> ConversationSession::previousTutorContext(const ApplicationState& data) const
{
    // The repair gets what the tutor said last as context: the reply of the last turn or, in a
    // main conversation without turns, the greeting. A practice without turns has none.
    const TurnList turns = history();
    if (!turns.isEmpty())
        return turns.last().tutorReply.reply;
    if (std::holds_alternative<MainConversationContext>(context_))
        return tutor_.greetingAt(data.greetingIndexFor(tutor_.id));
    return std::nullopt;
}

QCoro::Task<void> ConversationSession::cancelPendingSpeechInput()
{
    requireNotDisposed();
    if (!isDictating(state_.status) && !pendingSpeechStart_)
        co_return;
    const auto self = shared_from_this();
    // Overtakes the running start or stop before anything else, so that its late results change no
    // state.
    ++counters_->operationGeneration;
    slot_.clear();
    // Both stops are begun and idle is emitted before the first wait, so the screen is free at
    // once. cancel() does it the other way round and emits idle only after the stops have
    // finished.
    const SharedCompletion<void> cancelling = share(services_->speechInput.cancelRecognition());
    QObject::disconnect(snapshotSubscription_);
    const SharedCompletion<void> stopping = share(services_->speechOutput.stopAndClear());
    emitState(ConversationState::plainIdle());
    co_await cancelling;
    co_await stopping;
}

void ConversationSession::clearSpeechInputFeedback()
{
    requireNotDisposed();
    // Limited to an idle state that shows feedback, so the call cannot disturb a running dictation
    // or turn, and emits nothing when there is nothing to clear.
    if (state_.status == ConversationStatus::idle && state_.speechFeedback != SpeechInputFeedback::none)
        emitState(ConversationState::plainIdle());
}

} // namespace kelmora
