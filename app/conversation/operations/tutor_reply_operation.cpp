/*
 * Asks the model for one tutor reply and gives a rejected answer one chance of repair. Both the
 * first and the repaired answer take the same path: leading JSON object, contract checks, guard,
 * evidence. Rejections travel as LanguageModelException, and the presence of a repair instruction
 * in the first one decides whether a second call is made. A failure of that second call is
 * reported under the repair's own code, together with the answer that made it necessary.
 */
#include "app/conversation/operations/tutor_reply_operation.h"

#include "app/conversation/guards/question_paragraph_guard.h"
#include "app/conversation/operations/leading_json_object.h"
#include "app/conversation/operations/tutor_reply_contract.h"
#include "app/conversation/operations/tutor_reply_correction_instruction.h"
#include "app/conversation/prompts/tutor_reply_messages.h"

#include <array>
#include <string_view>

namespace kelmora {

namespace {

const QString initialOperation = QStringLiteral("tutor_initial");
const QString repairOperation = QStringLiteral("tutor_repair");
const QString repairFailedCode = QStringLiteral("tutor_reply_repair_failed");

// What the repair takes from the rejected answer when the repaired one lacks it.
constexpr std::array<std::string_view, 7> keptPersonaKeys{"learnerGoal", "goalEvidence",  "topicChanged", "mainMatter",
                                                          "explored",    "earlierTopics", "usedStories"};

// The failure enriched with what the call that brought the answer knows.
LanguageModelException rejectionOf(LanguageModelFailure failure, const RawCompletion& answer)
{
    // The code and the repair instruction stay as the check set them; createTutorReplyOutcome
    // needs the instruction to decide on the repair.
    failure.httpStatus = answer.httpStatus;
    failure.candidateContent = answer.text;
    failure.rawProviderResponse = answer.rawBody;
    failure.operation = answer.operation;
    failure.requestId = answer.requestId;
    return LanguageModelException(std::move(failure));
}

// Text without a leading JSON object is rejected with the shape instruction, so it is repaired
// like an object with the wrong keys. Only FormatError is translated; other exceptions pass
// through.
json::Json tutorAnswerObjectOf(const RawCompletion& answer)
{
    try {
        return decodeLeadingJsonObject(answer.text);
    } catch (const FormatError&) {
        throw rejectionOf(LanguageModelFailure{.code = QStringLiteral("invalid_tutor_reply"),
                                               .repairInstruction = TutorReplyRepairInstructions::shape},
                          answer);
    }
}

// The contract checks see only the object, so the status, texts and ids of the call are added
// here, where the answer is still at hand.
TutorReply replyFrom(json::Json object, const TutorReplyReading& reading, const RawCompletion& answer)
{
    try {
        return tutorReplyFromAnswer(std::move(object), reading);
    } catch (const LanguageModelException& rejection) {
        throw rejectionOf(rejection.failure(), answer);
    }
}

// The reply with the question-paragraph guard applied when it is a persona reply, and the
// evidence of the call it came from.
TutorReplyOutcome guardedOutcome(TutorReply reply, const TutorReplyReading& reading, const RawCompletion& answer,
                                 const LlmCallContext& context)
{
    // The model id comes from the context, not from the answer, which is why the context must name
    // its model before the call.
    TutorReplyProviderEvidence evidence{.rawProviderResponse = answer.rawBody,
                                        .httpStatus = answer.httpStatus,
                                        .operation = answer.operation,
                                        .requestId = answer.requestId,
                                        .languageModel = context.activeModelId()};
    if (reading.persona) {
        QString guarded = QuestionParagraphGuard::apply(reply.reply);
        // The old text is kept only when the guard changed something, and it must be copied into
        // the evidence before the move below overwrites it.
        if (guarded != reply.reply) {
            evidence.questionParagraphChanged = true;
            evidence.replyBeforeGuard = reply.reply;
            reply.reply = std::move(guarded);
            // The differences came with the text before the guard, so they are dropped with it; a
            // reply the guard left alone keeps them.
            reply.dialectDifferences.clear();
        }
    }
    return TutorReplyOutcome{std::move(reply), std::move(evidence)};
}

// The rejected answer's leading object, or nothing when it has none.
std::optional<json::Json> rejectedObjectOf(const QString& rejectedText)
{
    // A missing object is an ordinary case here, since it may be the very reason for the repair;
    // there are then no notes to carry over.
    try {
        return decodeLeadingJsonObject(rejectedText);
    } catch (const FormatError&) {
        return std::nullopt;
    }
}

// Fills gaps only: a key the repaired answer has is left alone. If the repair returns topicChanged
// but no mainMatter, its own topicChanged stays and mainMatter comes from the rejected answer. The
// reply and correction fields are not among the kept keys, so rejected text cannot return this
// way.
json::Json withPersonaNotesOf(json::Json repaired, const QString& rejectedText)
{
    const std::optional<json::Json> rejected = rejectedObjectOf(rejectedText);
    if (!rejected || !repaired.is_object())
        return repaired;
    for (const std::string_view key : keptPersonaKeys) {
        const json::Json* value = json::findMember(*rejected, key);
        if (value && !json::findMember(repaired, key))
            repaired[std::string(key)] = *value;
    }
    return repaired;
}

// Owns its texts and is passed by value, so they stay valid in the coroutine while the repair
// request is pending.
struct RepairCall {
    QString rejectedText;
    QString instruction;
    TutorReplyReading reading;
};

// Reports the failed repair as tutor_reply_repair_failed and keeps the inner cause as the reason:
// an inner invalid_tutor_reply without a reason of its own becomes the reason. The candidate is
// the first, rejected answer; what the repair itself returned goes into rawRepairResponse.
LanguageModelException repairFailure(const LanguageModelFailure& inner, const RepairCall& call,
                                     const QString& systemMessage, const std::optional<RawCompletion>& repairAnswer)
{
    LanguageModelFailure failure{.code = repairFailedCode,
                                 .reason = inner.reason.value_or(inner.code),
                                 .candidateContent = call.rejectedText,
                                 .repairInstructionSent = systemMessage,
                                 .operation = repairOperation};
    // The status is taken from the nearest source: the repair answer if one arrived, then the
    // inner failure, then whatever its code yields. An answer that came with 200 and failed the
    // shape check is thus reported with 200.
    if (repairAnswer)
        failure.httpStatus = repairAnswer->httpStatus;
    else if (inner.httpStatus)
        failure.httpStatus = inner.httpStatus;
    else
        failure.httpStatus = LanguageModelException::statusOfHttpCode(inner.code);
    // The inner failure's own raw repair response has precedence over the answer's text. Without
    // either the field stays unset, as when the call failed before any answer.
    failure.rawRepairResponse = inner.rawRepairResponse;
    if (!failure.rawRepairResponse && repairAnswer)
        failure.rawRepairResponse = repairAnswer->text;
    failure.rawProviderResponse
        = repairAnswer ? std::optional<QString>(repairAnswer->rawBody) : inner.rawProviderResponse;
    return LanguageModelException(std::move(failure));
}

// The call and the context are held by value in the coroutine, but services is a reference and
// must outlive the returned task.
QCoro::Task<TutorReplyOutcome> repairedReply(const ModelOperationServices& services, RepairCall call,
                                             LlmCallContext context)
{
    const QString systemMessage = tutorReplyRepairSystemMessage(call.instruction);
    // Declared outside the try so that the failure built after it can tell a call that brought no
    // answer from an answer that was rejected.
    std::optional<RawCompletion> repairAnswer;
    std::optional<LanguageModelFailure> inner;
    try {
        CompletionCall completion{.messages = {LanguageModelMessage{QStringLiteral("system"), systemMessage},
                                               LanguageModelMessage{QStringLiteral("user"), call.rejectedText}},
                                  .operation = repairOperation,
                                  .phaseTimeout = std::nullopt};
        auto calling = services.completions.complete(std::move(completion), context);
        repairAnswer = co_await std::move(calling);
        json::Json object = tutorAnswerObjectOf(*repairAnswer);
        // Must come before replyFrom, because reading the reply also reads the persona notes and
        // removes them from the object.
        if (call.reading.persona)
            object = withPersonaNotesOf(std::move(object), call.rejectedText);
        TutorReply reply = replyFrom(std::move(object), call.reading, *repairAnswer);
        co_return guardedOutcome(std::move(reply), call.reading, *repairAnswer, context);
    } catch (const LanguageModelException& error) {
        inner = error.failure();
    } catch (...) {
        // An exception of another type has no failure record to copy, so the caller gets the code
        // alone, without reason, status or texts.
        throw LanguageModelException(LanguageModelFailure{.code = repairFailedCode});
    }
    throw repairFailure(*inner, call, systemMessage, repairAnswer);
}

} // namespace

QString tutorReplyRepairSystemMessage(const QString& instruction)
{
    return QStringLiteral("Repair the supplied candidate into one valid Tutor reply JSON object. Return JSON only. ")
        + instruction;
}

QCoro::Task<TutorReplyOutcome> createTutorReplyOutcome(const ModelOperationServices& services,
                                                       TutorReplyRequest request, LlmCallContext context)
{
    const Locale learnerLanguage = services.learnerLanguage();
    // Built before the first call, so an error in the request surfaces without anything having
    // been sent.
    const TutorReplyMessages messages = buildTutorReplyMessages(request, learnerLanguage);
    // The closure holds its own copy of the language, so the reading can be copied into the repair
    // call. The text is built only when a check asks for it.
    const TutorReplyReading reading{.persona = messages.personaPromptUsed,
                                    .training = messages.training,
                                    .correctionPairInstruction = [learnerLanguage] {
                                        return tutorReplyCorrectionRepairInstructionFor(learnerLanguage);
                                    }};
    CompletionCall initial{.messages = messages.messages, .operation = initialOperation, .phaseTimeout = std::nullopt};
    // This call stands outside the try below: a failure to get an answer at all goes straight to
    // the caller and does not start a repair.
    auto calling = services.completions.complete(std::move(initial), context);
    const RawCompletion answer = co_await std::move(calling);

    // C++ does not allow co_await inside a catch handler, so the handler only stores the
    // instruction and the repair is awaited after it.
    std::optional<QString> instruction;
    try {
        co_return guardedOutcome(replyFrom(tutorAnswerObjectOf(answer), reading, answer), reading, answer, context);
    } catch (const LanguageModelException& rejection) {
        // Without an instruction there is nothing to tell the model, so the first rejection goes
        // on unchanged.
        if (!rejection.failure().repairInstruction)
            throw;
        instruction = rejection.failure().repairInstruction;
    }
    RepairCall repair{.rejectedText = answer.text, .instruction = *instruction, .reading = reading};
    // The context can be moved now: the first call received a copy, and this is its last use.
    auto repairing = repairedReply(services, std::move(repair), std::move(context));
    co_return co_await std::move(repairing);
}

} // namespace kelmora
