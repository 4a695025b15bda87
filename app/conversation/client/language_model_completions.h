#pragma once

#include "app/conversation/client/completion_wire_protocol.h"
#include "app/conversation/client/language_model_exception.h"
#include "app/conversation/client/llm_call_context.h"

#include <QCoro/QCoroTask>

#include <chrono>
#include <functional>
#include <optional>
#include <type_traits>

namespace kelmora {

// One completion call: the operation's messages, its operation name ("tutor_initial",
// "paragraph_split", ...) and a per-phase time-out when it is not the default.
struct CompletionCall {
    QList<LanguageModelMessage> messages;
    QString operation;
    std::optional<std::chrono::milliseconds> phaseTimeout;
};

// What every language-model operation calls: one completion request to the model of the
// context, its usage added to the context's collector before the answer is judged. Fails with
// LanguageModelException only.
class LanguageModelCompletions {
public:
    virtual ~LanguageModelCompletions() = default;
    virtual QCoro::Task<RawCompletion> complete(CompletionCall call, LlmCallContext context) = 0;
};

// Runs an operation's work under model attribution: a context that names no model gets the
// default one, and a LanguageModelException leaving such work is rethrown naming that model
// unless it already names one. Work under a context with a model runs as it is.
template<typename T>
QCoro::Task<T> runWithModelAttribution(LlmCallContext context, std::function<QCoro::Task<T>(LlmCallContext)> work)
{
    if (context.languageModelId) {
        co_return co_await work(std::move(context));
    }
    const LlmCallContext attributed = context.withLanguageModel(defaultLanguageModelId);
    std::optional<LanguageModelFailure> failure;
    try {
        if constexpr (std::is_void_v<T>) {
            co_await work(attributed);
            co_return;
        } else {
            co_return co_await work(attributed);
        }
    } catch (const LanguageModelException& error) {
        if (error.failure().languageModel)
            throw;
        failure = error.failure();
    }
    failure->languageModel = attributed.languageModelId;
    throw LanguageModelException(std::move(*failure));
}

} // namespace kelmora
