/*
 * Supplies the two fixed retry policies, which differ in the number of attempts and the wait
 * between them.
 */
#include "app/conversation/client/llm_retry_policy.h"

namespace kelmora {

LlmRetryPolicy LlmRetryPolicy::standard()
{
    return {QStringLiteral("standard"), 3, std::chrono::seconds(2),
            QStringLiteral("llm-operation-boundary.md; KL-LLM-SHARED-RETRY-001")};
}

LlmRetryPolicy LlmRetryPolicy::paragraphSplit()
{
    // With a single attempt the operation boundary returns before it reaches its wait, so the
    // delay is not used.
    return {QStringLiteral("paragraph_split"), 1, std::chrono::milliseconds(0),
            QStringLiteral("KL-STT-PARAGRAPHS-001: optional formatting never holds the learner")};
}

} // namespace kelmora
