/*
 * Translates a tutor text through the shared operation run. The text and the messages are prepared
 * once; each attempt then sends the same messages and reads the translation from the answer
 * object. The run's final state becomes either the translated text or its stored exception.
 */
#include "app/conversation/operations/tutor_text_translation.h"

#include "app/conversation/operations/model_answer.h"
#include "app/conversation/operations/operation_run.h"
#include "app/conversation/prompts/prompt_message.h"
#include "app/conversation/prompts/translation_instruction.h"

namespace kelmora {

namespace {

const QString operationName = QStringLiteral("tutor_translation");

// Takes the messages and the context by value, so each attempt owns what it needs while it waits.
QCoro::Task<QString> translationAttempt(const ModelOperationServices& services, PromptMessages messages,
                                        LlmCallContext context)
{
    CompletionCall call{.messages = std::move(messages), .operation = operationName, .phaseTimeout = std::nullopt};
    auto calling = services.completions.complete(std::move(call), std::move(context));
    const RawCompletion answer = co_await std::move(calling);
    const json::Json object = answerObjectOf(answer, QStringLiteral("invalid_tutor_translation"));
    const json::Json* translation = json::findMember(object, "translation");
    // Only a missing or non-text member is rejected; an empty string passes as a translation.
    if (!translation || !translation->is_string())
        throw unreadableAnswer(QStringLiteral("invalid_tutor_translation"), answer);
    co_return json::toQString(translation->get_ref<const std::string&>());
}

} // namespace

QCoro::Task<QString> translateTutorTextWith(const ModelOperationServices& services, QString text,
                                            LlmCallContext context)
{
    const QString trimmed = requiredTrimmedText(text);
    const PromptMessages messages{asSystem(tutorTranslationInstruction(services.learnerLanguage())), asUser(trimmed)};
    // Messages and context are captured by value and copied for each attempt, so one attempt
    // cannot use them up for the next. services is held by reference and must outlive the run.
    auto attempt
        = [&services, messages, context](LlmAttemptContext) { return translationAttempt(services, messages, context); };
    LlmRun<QString> run{.attempt = std::move(attempt),
                        .operation = operationName,
                        .recorder = services.attemptRecorder,
                        .context = context};
    auto running = runModelOperation(services, std::move(run));
    LlmOperationState<QString> state = co_await std::move(running);
    if (auto* success = std::get_if<LlmSuccess<QString>>(&state))
        co_return std::move(success->value);
    // A state other than success is read as LlmFailed, and its exception is rethrown with its
    // original type.
    std::rethrow_exception(std::get<LlmFailed>(state).error);
}

} // namespace kelmora
