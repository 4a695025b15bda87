// A learner message's turn: the guards, the reply run through the retry boundary, the commit, and
// what follows it (advertisement hold, reading aloud, dialect detection).
#include "app/conversation/client/daily_limit_blocked_exception.h"
#include "app/conversation/client/daily_usage_limit.h"
#include "app/conversation/client/epoch_microsecond_ids.h"
#include "app/conversation/diagnostics/question_paragraph_guard_diagnostic_store.h"
#include "app/conversation/diagnostics/tutor_correction_guard_diagnostic_store.h"
#include "app/conversation/guards/learner_message_limit.h"
#include "app/conversation/operations/bounded_correction_guard.h"
#include "app/conversation/operations/language_model_api.h"
#include "app/conversation/prompts/history_window.h"
#include "app/conversation/prompts/tutor_free_prompt.h"
#include "app/conversation/prompts/tutor_reply_messages.h"
#include "app/conversation/session/conversation_session.h"
#include "app/conversation/session/conversation_usage_booking.h"
#include "app/conversation/session/dialect_detection_run.h"
#include "app/conversation/session/reply_reading.h"
#include "app/core/state/application_state_store.h"
#include "app/speech/output/speech_output_service.h"
#include "base/detached_task.h"
#include "base/text.h"

namespace kelmora {

namespace {

// Exchange turns only: the list itself when it has no dialect-change marker.
TurnList exchangeTurnsOf(const TurnList& turns)
{
    // Order is kept in both paths, so a position in the result is an exchange number. The history
    // windows and the dialect detection slice count on that: 12 turns with 2 markers give
    // positions 0 to 9.
    if (exchangeTurnCount(turns) == turns.size())
        return turns;
    TurnList exchanges;
    for (const ConversationTurn& turn : turns) {
        if (!turn.isDialectChangeMarker())
            exchanges.append(turn);
    }
    return exchanges;
}

// The distinct repair instructions of the earlier attempts' failures, first seen first.
QStringList repairInstructionsOf(const QList<std::exception_ptr>& errors)
{
    // An exception_ptr can be inspected only by rethrowing it. Errors of other types, and model
    // failures without an instruction, add nothing; failures asking for A, B and A again give A,
    // B.
    QStringList instructions;
    for (const std::exception_ptr& error : errors) {
        try {
            std::rethrow_exception(error);
        } catch (const LanguageModelException& exception) {
            const std::optional<QString>& instruction = exception.failure().repairInstruction;
            if (instruction && !instructions.contains(*instruction))
                instructions.append(*instruction);
        } catch (...) {
        }
    }
    return instructions;
}

// Lets sendWithUsage tell a failed repair from other failures that are not retryable. The pointer
// must hold an exception, because rethrowing a null one is undefined; an exception of another type
// counts as false.
bool isRepairFailure(std::exception_ptr error)
{
    try {
        std::rethrow_exception(error);
    } catch (const LanguageModelException& exception) {
        return exception.code() == QLatin1String("tutor_reply_repair_failed");
    } catch (...) {
        return false;
    }
}

// Compared with completedTurnCount in afterCommit, so turns 10, 20 and 30 hold their speech back
// for an advertisement.
constexpr int advertisementEvery = 10;
// Serves as both the interval and the sample size: detection starts at 5, 10, 15 exchanges with
// this tutor and looks at the latest five each time, so no exchange is sampled twice as the count
// grows.
constexpr int dialectDetectionEvery = 5;

} // namespace

// What one turn is built from, read once from the state at its start.
struct ConversationSession::TurnPlan {
    QString learnerText{};
    EnglishDialect dialect = EnglishDialect::us;
    UserProfile profile{};
    // Fixed at the start of the turn, so a voice changed while the model is answering does not
    // affect the reading of this reply.
    QString voiceId{};
    TutorConversationPromptContext promptContext{};
    // Index of the first exchange sent as history. A main turn with 30 exchanges and a start of 12
    // commits 18 sent history turns; a training turn leaves it at 0.
    qint64 windowStart = 0;
    qint64 exchangeCount = 0;
    // Shared by every attempt of the turn, and by its failure records and guard diagnostics, so
    // they can be matched up later.
    QString replyRequestId{};
    std::chrono::milliseconds started{0};
    // Where the latest accepted reply came from.
    std::optional<TutorReplyProviderEvidence> evidence{};

    // Builds the request for real attempts and for measuring the history window alike. Measuring
    // passes no extra text, so the window is chosen without counting repair instructions that a
    // later attempt may add.
    TutorReplyRequest request(const Tutor& tutor, std::optional<QString> extraSystemText) const
    {
        return {.tutor = tutor,
                .currentEnglishDialect = dialect,
                .userProfile = profile,
                .learnerText = learnerText,
                .promptContext = promptContext,
                .extraSystemText = std::move(extraSystemText)};
    }
};

QCoro::Task<void> ConversationSession::sendText(QString text, LearnerInputChannel channel)
{
    // The guards run before the slot is touched, so a rejected message neither takes over a
    // running operation nor stops its speech. A length exactly at the limit passes.
    const qsizetype length = learnerMessageLength(text);
    if (length > learnerMessageLimit)
        throw LearnerMessageTooLongException(length);
    requireReadyForInput();
    if (services_->dailyLimit.view().blocks())
        throw DailyLimitBlockedException();
    const auto self = shared_from_this();
    // A message sent while the last reply is read aloud takes the slot over.
    const bool takeOver = state_.status == ConversationStatus::speaking && slot_.isOccupied();
    // The lambda is no coroutine itself; runSend takes the text by value into its own frame and so
    // does not depend on the captures living on. It is not mutable, hence the copy rather than a
    // move.
    auto body = [this, text = std::move(text), channel] { return runSend(text, channel); };
    auto running = slot_.run(std::move(body), takeOver);
    co_await std::move(running);
}

// Wraps sendWithUsage with the accounting of model usage. The turn reports back through the
// committed flag, and any exception waits until the booking is done.
QCoro::Task<void> ConversationSession::runSend(QString text, LearnerInputChannel channel)
{
    const auto self = shared_from_this();
    // Raising sendGeneration outdates the tickets of earlier sends. Further on, the operation
    // generation alone decides whether the turn continues, while the whole ticket is checked
    // before a failure or the outcome of reading aloud is emitted.
    const SendTicket ticket{counters_->operationGeneration, ++counters_->sendGeneration};
    // The hook is a side effect of the first words after a greeting; if it throws, the learner's
    // message must still go out.
    if (freshGreetingEndHook_) {
        try {
            freshGreetingEndHook_();
        } catch (...) {
        }
    }
    // Requested now but awaited in sendWithUsage just before the model is asked, so the old speech
    // can fall silent while the message is checked and shown as sending.
    const SharedCompletion<void> speechStopped = share(services_->speechOutput.stopAndClear());

    // Usage of a turn that did not commit is the open exchange's, unless the conversation was
    // cleared meanwhile; a commit carries its own.
    const auto collector = std::make_shared<ModelUsageCollector>();
    // Passed by reference into another coroutine. That holds because this frame awaits
    // sendWithUsage to its end before going on.
    bool committed = false;
    const quint64 usageEpoch = counters_->usageEpoch;
    std::exception_ptr failure;
    try {
        auto sending = sendWithUsage(std::move(text), channel, ticket, speechStopped, collector, committed);
        co_await std::move(sending);
    } catch (...) {
        // A catch block cannot contain co_await, so the exception is parked here, the usage is
        // booked, and the exception is rethrown last.
        failure = std::current_exception();
    }
    // If reading aloud fails after a commit, committed is already true and the usage is not booked
    // a second time. If the model answered but the commit failed, the tokens were still spent and
    // are booked here.
    if (!committed && counters_->usageEpoch == usageEpoch) {
        ConversationUsage usage{.context = context_, .usage = collector->usage()};
        auto booking = bookConversationUsage(services_->store, std::move(usage));
        co_await std::move(booking);
    }
    if (failure)
        std::rethrow_exception(failure);
}

// Model failures end this coroutine normally with a failed state. Empty input, planning errors, a
// failed wait before the request, a failed commit and failed playback are thrown on to the caller
// instead, after a state was emitted where one applies.
QCoro::Task<void> ConversationSession::sendWithUsage(QString text, LearnerInputChannel channel, SendTicket ticket,
                                                     SharedCompletion<void> speechStopped,
                                                     std::shared_ptr<ModelUsageCollector> collector, bool& committed)
{
    const QString trimmed = text::trim(text);
    if (trimmed.isEmpty())
        throw ArgumentError(QStringLiteral("text"), QStringLiteral("must not be empty"));
    // With no activity and no exchange yet, the entry is tried before planTurn reads the state, so
    // that the plan sees whatever it stored. A failure here is ignored and the message goes out
    // without it.
    if (std::holds_alternative<MainConversationContext>(context_)) {
        const std::optional<ApplicationState> data = services_->store.data();
        if (data && !data->preConversationActivityFor(tutor_.id)
            && exchangeTurnCount(data->conversationFor(tutor_.id)) == 0) {
            try {
                auto entering = startNewConversationEntry();
                co_await std::move(entering);
            } catch (...) {
            }
        }
    }
    // Planning comes before the first emitState, so a missing profile or source turn throws
    // without leaving the message shown as sending. The plan is shared because attemptReply writes
    // its evidence there and the commit failure record reads it afterwards.
    auto plan = std::make_shared<TurnPlan>(planTurn(trimmed));

    emitState({.status = ConversationStatus::sending, .text = trimmed});
    try {
        if (beforeWaiting_) {
            auto waiting = beforeWaiting_();
            co_await std::move(waiting);
        }
        co_await speechStopped;
    } catch (...) {
        // Nothing was asked yet; without this the message would hang in "sending".
        if (isCurrent(ticket))
            emitState({.status = ConversationStatus::failed, .text = trimmed, .failure = std::current_exception()});
        throw;
    }
    // Leaving here is not an error: the operation was replaced while waiting, and no state is
    // emitted because the newer operation now owns the display.
    if (!isCurrent(ticket.operationGeneration))
        co_return;
    emitState({.status = ConversationStatus::waiting, .text = trimmed});

    FunctionAttemptRecorder recorder([records = records_, requestId = plan->replyRequestId](LlmAttemptRecord attempt) {
        return records.attemptFailed(std::move(attempt), requestId);
    });
    // The callbacks read live values while the run goes on, so a limit reached or an operation
    // replaced between attempts is noticed. All attempts add to the same collector, so a reply
    // accepted on the second attempt also carries the first one's usage.
    LlmRun<TutorReply> run{
        .attempt = [this, plan,
                    collector](LlmAttemptContext attempt) { return attemptReply(plan, std::move(attempt), collector); },
        .operation = QStringLiteral("tutor_reply"),
        .recorder = recorder,
        .context = LlmCallContext{}.withUsageCollector(collector),
        .operationId = plan->replyRequestId,
        .policy = LlmRetryPolicy::standard(),
        .policyBlocked = [this] { return services_->dailyLimit.view().blocks(); },
        .shouldContinue = [this, ticket] { return isCurrent(ticket.operationGeneration); }};
    auto running = boundary_.run(std::move(run));
    LlmOperationState<TutorReply> outcome = co_await std::move(running);

    if (const auto* failed = std::get_if<LlmFailed>(&outcome)) {
        if (failed->reason == LlmFailureReason::cancelled)
            co_return;
        // The daily limit stopped the run. This is no failure for the learner: the session goes
        // back to idle and the text returns to the draft.
        if (failed->reason == LlmFailureReason::policyAnswer) {
            if (isCurrent(ticket))
                emitState({.status = ConversationStatus::idle, .text = trimmed, .restoreDraft = true});
            co_return;
        }
        TurnFailure failure{.error = failed->error,
                            .attempts = failed->reference.attempts,
                            .duration = elapsedSince(plan->started),
                            .replyRequestId = plan->replyRequestId};
        bool canRetry = true;
        // When the failed attempt could not be recorded, the original error is replaced by a
        // persistence error and no retry is offered.
        if (failed->reason == LlmFailureReason::recorderFailed) {
            failure.error
                = std::make_exception_ptr(StateError(QStringLiteral("Tutor reply diagnostic persistence failed.")));
            failure.failureClass = TutorReplyFailureClass::dataPersistence;
            canRetry = false;
        } else {
            // An error without a class of its own counts as transport. Retry is withheld only if
            // the run was not retryable and the code is the repair failure; a failure that is not
            // retryable for another reason still offers it.
            failure.failureClass = tutorReplyFailureClassFor(failed->error).value_or(TutorReplyFailureClass::transport);
            canRetry = !(failed->reason == LlmFailureReason::notRetryable && isRepairFailure(failed->error));
        }
        // Copied out first, because failure is moved into the record and the state below still
        // needs its class.
        const TutorReplyFailureClass failureClass = failure.failureClass;
        auto recording = records_.turnFailed(std::move(failure));
        co_await std::move(recording);
        if (isCurrent(ticket))
            emitState({.status = ConversationStatus::failed,
                       .text = trimmed,
                       .failure = std::make_exception_ptr(TutorReplyFailure(failureClass)),
                       .canRetry = canRetry});
        co_return;
    }

    // A reference into outcome, which lives in this coroutine's frame, so it stays valid across
    // the commit and the awaits after it.
    const auto& success = std::get<LlmSuccess<TutorReply>>(outcome);
    if (!isCurrent(ticket.operationGeneration))
        co_return;
    emitState({.status = ConversationStatus::saving, .text = trimmed});
    std::optional<ConversationTurn> turn;
    std::exception_ptr commitFailure;
    try {
        if (const auto* training = std::get_if<TrainingConversationContext>(&context_)) {
            TrainingReplyCommit exchange{.tutorId = tutor_.id,
                                         .sourceTurnId = training->trainingSourceTurnId,
                                         .learnerMessage = trimmed,
                                         .reply = success.value};
            auto committing = services_->store.commitTrainingTutorReply(std::move(exchange));
            turn = co_await std::move(committing);
        } else {
            // The usage covers all attempts of the turn, whereas the last-request figures are the
            // collector's separate input counts. The window start goes along with them; planTurn
            // reads a start from the ledger when it plans the next turn.
            TutorReplyCommit exchange{.tutorId = tutor_.id,
                                      .learnerMessage = trimmed,
                                      .inputChannel = channel,
                                      .reply = success.value,
                                      .usage = collector->usage(),
                                      .historyWindowStart = plan->windowStart,
                                      .sentHistoryTurns = plan->exchangeCount - plan->windowStart,
                                      .lastRequestInputTokens = collector->inputTokens(),
                                      .lastRequestInputChars = collector->inputCharacters()};
            auto committing = services_->store.commitTutorReply(std::move(exchange));
            turn = co_await std::move(committing);
        }
    } catch (...) {
        commitFailure = std::current_exception();
    }
    // Recorded outside the catch block because that needs co_await. The learner may retry, and the
    // rethrow takes the original exception to runSend with committed still false.
    if (commitFailure) {
        CommitFailure failure{.evidence = plan->evidence,
                              .attempts = int(success.attempts.size()),
                              .duration = elapsedSince(plan->started),
                              .replyRequestId = plan->replyRequestId};
        auto recording = records_.commitFailed(std::move(failure));
        co_await std::move(recording);
        if (isCurrent(ticket))
            emitState({.status = ConversationStatus::failed,
                       .text = trimmed,
                       .failure = std::make_exception_ptr(TutorReplyFailure(TutorReplyFailureClass::dataPersistence)),
                       .canRetry = true});
        std::rethrow_exception(commitFailure);
    }
    // Must be set before afterCommit: from here on the exchange is stored, and a playback error
    // must not make it look uncommitted.
    committed = true;
    auto continuing = afterCommit(std::move(*turn), success.value, plan->voiceId, ticket);
    co_await std::move(continuing);
}

// Reads the state once and picks the history that fits the request budget. There is no suspension
// inside, so all parts of the plan come from the same snapshot.
ConversationSession::TurnPlan ConversationSession::planTurn(const QString& trimmed)
{
    const ApplicationState data = requireData();
    const std::optional<QString> activity = data.preConversationActivityFor(tutor_.id);
    const UserConfiguration& configuration = requireConfiguration(data);
    if (!configuration.userProfile)
        throw StateError(QStringLiteral("A complete user profile is required for conversation."));
    TurnPlan plan{.learnerText = trimmed,
                  .dialect = configuration.currentEnglishDialect,
                  .profile = *configuration.userProfile,
                  .voiceId = tutorVoiceId(configuration)};
    const std::optional<Locale> language = services_->learnerLanguage();
    // Measures the complete request rather than the history alone, so the profile, the learner's
    // text and the rest of the prompt count against the budget too.
    const auto fits = [&](const TurnPlan& candidate) {
        return HistoryWindow::fitsBudget(measureTutorReplyRequest(candidate.request(tutor_, std::nullopt), language));
    };

    const TurnList mainTurns = data.conversationFor(tutor_.id);
    if (const auto* training = std::get_if<TrainingConversationContext>(&context_)) {
        const auto source = std::find_if(mainTurns.begin(), mainTurns.end(), [&](const ConversationTurn& turn) {
            return turn.id == training->trainingSourceTurnId;
        });
        if (source == mainTurns.end())
            throw StateError(QStringLiteral("Training source turn does not exist."));
        const std::optional<TrainingConversation> practice
            = data.trainingForSource(tutor_.id, training->trainingSourceTurnId);
        const TurnList background = exchangeTurnsOf(mainTurns);
        const TurnList practiceTurns = practice ? practice->turns : TurnList();
        // Each start cuts turns off the front: 8 background turns from start 3 leave the latest 5,
        // and a start equal to the size leaves none. Starts must stay between 0 and the size.
        const auto contextFor = [&](qint64 backgroundStart, qint64 trainingStart) {
            return TrainingConversationPromptContext{.preConversationActivity = activity,
                                                     .backgroundTurns = background.sliced(backgroundStart),
                                                     .trainingTurns = practiceTurns.sliced(trainingStart),
                                                     .sourceTurn = *source,
                                                     .openingUserMessage
                                                     = practice ? practice->openingUserMessage : std::nullopt};
        };
        // The window search tries pairs of starts through the callback. Each trial works on a
        // copy, so the plan is filled only with the pair finally chosen.
        const HistoryWindow::TrainingWindow window = HistoryWindow::trainingConversationWindow(
            background.size(), practiceTurns.size(), [&](qint64 backgroundStart, qint64 trainingStart) {
                TurnPlan candidate = plan;
                candidate.promptContext = contextFor(backgroundStart, trainingStart);
                return fits(candidate);
            });
        plan.promptContext = contextFor(window.backgroundStart, window.trainingStart);
        plan.exchangeCount = practiceTurns.size();
    } else {
        const TurnList exchanges = exchangeTurnsOf(mainTurns);
        const std::optional<ConversationLedger> ledger = data.conversationLedgerFor(tutor_.id);
        MainConversationPromptContext prompt{.preConversationActivity = activity,
                                             .historyTurns = exchanges,
                                             .greeting = tutor_.greetingAt(data.greetingIndexFor(tutor_.id))};
        // Unlike training, the main prompt keeps the whole exchange list and moves
        // historyWindowStart alone, so the list's indices stay the same for every candidate.
        const auto fitsFrom = [&](qint64 start) {
            TurnPlan candidate = plan;
            MainConversationPromptContext withStart = prompt;
            withStart.historyWindowStart = start;
            candidate.promptContext = std::move(withStart);
            return fits(candidate);
        };
        // The search sets out from the ledger's start, or from 0 when the tutor has no ledger. The
        // ledger also feeds the characters-per-token estimate, which accepts a null pointer for
        // that case.
        prompt.historyWindowStart = HistoryWindow::mainConversationStart(
            exchanges, ledger ? ledger->historyWindowStart() : 0, TutorFreePrompt::appliesTo(tutor_.id),
            HistoryWindow::charactersPerToken(ledger ? &*ledger : nullptr), fitsFrom);
        plan.windowStart = prompt.historyWindowStart;
        plan.exchangeCount = exchanges.size();
        plan.promptContext = std::move(prompt);
    }
    // Taken last, so a plan that throws uses up no request number and the measured duration leaves
    // out the window search.
    plan.replyRequestId = nextReplyRequestId();
    plan.started = services_->clock.monotonicNow();
    return plan;
}

// The counter keeps ids apart even if the clock gives the same time twice: with the counter at 2,
// the next id ends in -3. Dialect detection draws from the same counter.
QString ConversationSession::nextReplyRequestId()
{
    return epochMicrosecondId(tutor_.id + u'-', services_->clock) + u'-' + QString::number(++counters_->replyRequests);
}

// The start must come from the same monotonic clock, not from wall time. A difference of 1500 ms
// is returned as 1500000 microseconds.
std::chrono::microseconds ConversationSession::elapsedSince(std::chrono::milliseconds start) const
{
    return std::chrono::duration_cast<std::chrono::microseconds>(services_->clock.monotonicNow() - start);
}

QCoro::Task<TutorReply> ConversationSession::attemptReply(std::shared_ptr<TurnPlan> plan, LlmAttemptContext attempt,
                                                          std::shared_ptr<ModelUsageCollector> collector)
{
    // The first attempt has no previous errors and so sends no extra system text. Later ones list
    // every distinct instruction so far, so that mending one fault does not bring back an earlier
    // one.
    const QStringList instructions = repairInstructionsOf(attempt.previousErrors);
    std::optional<QString> repair
        = instructions.isEmpty() ? std::nullopt : std::optional(repairInstructionsSystemText(instructions));
    LanguageModelApi& replies = services_->tutorReplies;
    auto requesting = replies.createTutorReplyRequest(plan->request(tutor_, std::move(repair)),
                                                      LlmCallContext{}.withUsageCollector(collector));
    const TutorReply reply = co_await std::move(requesting);
    // Read straight after the reply, before the next suspension, because the service reports
    // evidence for its latest reply and another request could replace it.
    plan->evidence = replies.lastTutorReplyEvidence();

    const TutorCorrectionGuardResult guarded = tutorReplyWithBoundedCorrectionGuard(reply, plan->learnerText);
    const std::optional<QString> reason = correctionGuardReason(guarded.verdict);
    // Diagnostics keep the correction as the model gave it, taken from reply and not from guarded.
    // A failed save is swallowed, since losing a diagnostic must not cost the learner the answer.
    if (reason && reply.correctionEnglishForm) {
        TutorCorrectionGuardDiagnostic diagnostic{.conversationId = conversationId_,
                                                  .requestId = plan->replyRequestId,
                                                  .reason = *reason,
                                                  .userMessage = plan->learnerText,
                                                  .correctionEnglishForm = *reply.correctionEnglishForm,
                                                  .correctionExplanation = reply.correctionExplanation};
        try {
            auto saving = services_->correctionGuard.save(std::move(diagnostic));
            co_await std::move(saving);
        } catch (...) {
        }
    }
    if (plan->evidence && plan->evidence->questionParagraphChanged) {
        QuestionParagraphGuardDiagnostic diagnostic{.conversationId = conversationId_,
                                                    .requestId = plan->replyRequestId,
                                                    .tutorId = tutor_.id,
                                                    .replyBefore = plan->evidence->replyBeforeGuard.value_or(QString()),
                                                    .replyAfter = reply.reply};
        try {
            auto saving = services_->questionParagraphGuard.save(std::move(diagnostic));
            co_await std::move(saving);
        } catch (...) {
        }
    }
    // The guarded reply is the one that gets committed and read aloud; the unguarded one ends
    // here.
    co_return guarded.reply;
}

QCoro::Task<void> ConversationSession::afterCommit(ConversationTurn turn, TutorReply reply, QString voiceId,
                                                   SendTicket ticket)
{
    // Comes before the currency check: the exchange is stored and counts towards detection even if
    // the operation has since been replaced.
    startDialectDetectionAfter(turn);
    if (!isCurrent(ticket.operationGeneration))
        co_return;
    const std::optional<ApplicationState> data = services_->store.data();
    const qint64 completedTurns = data ? data->completedTurnCount() : 0;
    // Zero needs its own test because 0 % 10 is 0. At 20 completed turns the state carries
    // advertisementDue and nothing is read here, leaving the speech to
    // speakTurnAfterAdvertisement; at 21 the reply is read at once.
    if (completedTurns > 0 && completedTurns % advertisementEvery == 0) {
        emitState({.status = ConversationStatus::completed, .turn = turn, .advertisementDue = true});
        co_return;
    }
    emitState({.status = ConversationStatus::speaking, .turn = turn});
    ReplyReading reading{.speechOutput = services_->speechOutput,
                         .clock = services_->clock,
                         .reply = std::move(reply),
                         .voiceId = std::move(voiceId),
                         .stillCurrent = [this, ticket] { return isCurrent(ticket); }};
    bool finished = false;
    std::exception_ptr failure;
    try {
        auto speaking = readReplyAloud(std::move(reading));
        finished = co_await std::move(speaking);
    } catch (...) {
        failure = std::current_exception();
    }
    // The failed state is shown only while the ticket is current, but the exception travels on
    // either way. The turn itself stays committed.
    if (failure) {
        if (isCurrent(ticket))
            emitState({.status = ConversationStatus::playbackFailed, .turn = turn, .failure = failure});
        std::rethrow_exception(failure);
    }
    // A reading that returns false, or one overtaken by a newer send, emits no completed state, so
    // it cannot overwrite the state of the send that replaced it.
    if (finished && isCurrent(ticket))
        emitState({.status = ConversationStatus::completed, .turn = turn});
}

void ConversationSession::startDialectDetectionAfter(const ConversationTurn& turn)
{
    if (!std::holds_alternative<MainConversationContext>(context_))
        return;
    const std::optional<ApplicationState> data = services_->store.data();
    if (!data || !data->userConfiguration())
        return;
    const TurnList exchanges = exchangeTurnsOf(data->conversationFor(tutor_.id));
    const qsizetype count = exchanges.size();
    // The zero test matters because 0 % 5 is 0 and the loop below would start at index -5. Past
    // this check count is at least 5; with 15 exchanges the loop reads indices 10 to 14.
    if (count == 0 || count % dialectDetectionEvery != 0 || services_->dailyLimit.view().blocks())
        return;
    DialectDetectionRequest request{.appVariety = data->userConfiguration()->currentEnglishDialect};
    for (qsizetype index = count - dialectDetectionEvery; index < count; ++index)
        request.messages.append({exchanges.at(index).inputChannel, exchanges.at(index).userMessage});
    // The run works on its own copy of the turn and request. Its booking check captures the
    // counters and the present epoch instead of this, so it does not go through the session, and
    // usage is dropped once the epoch has moved on.
    DialectDetectionRun run{.store = services_->store,
                            .detector = services_->dialectDetector,
                            .clock = services_->clock,
                            .records = records_,
                            .tutorId = tutor_.id,
                            .request = std::move(request),
                            .turn = turn,
                            .requestId = nextReplyRequestId(),
                            .usageStillBookable = [counters = counters_, epoch = counters_->usageEpoch] {
                                return counters->usageEpoch == epoch;
                            }};
    // Detached so that reading the reply aloud does not wait for detection. The lambda is mutable
    // because it moves the run out, which means it can be called just once.
    runDetached([run = std::move(run)]() mutable { return runDialectDetection(std::move(run)); },
                QStringLiteral("conversation_session.dialect_detection"));
}

} // namespace kelmora
