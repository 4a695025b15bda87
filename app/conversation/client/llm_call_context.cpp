/*
 * Each method copies the whole context, replaces one member and returns the copy, so the caller's
 * context keeps its values.
 */
#include "app/conversation/client/llm_call_context.h"

namespace kelmora {

LlmCallContext LlmCallContext::withLanguageModel(QString modelId) const
{
    // The copy still points to the same usage collector, so calls under either context add to one
    // total.
    LlmCallContext copy = *this;
    copy.languageModelId = std::move(modelId);
    return copy;
}

LlmCallContext LlmCallContext::withUsageCollector(std::shared_ptr<ModelUsageCollector> collector) const
{
    LlmCallContext copy = *this;
    copy.usageCollector = std::move(collector);
    return copy;
}

LlmCallContext LlmCallContext::withDiagnosticConversation(QString conversationId) const
{
    LlmCallContext copy = *this;
    copy.diagnosticConversationId = std::move(conversationId);
    return copy;
}

} // namespace kelmora
