#pragma once

#include "app/conversation/client/model_usage_collector.h"

#include <QString>

#include <memory>
#include <optional>

namespace kelmora {

// What one language-model operation carries through every call it makes: the model it runs
// under, where its usage is added and which conversation its diagnostics belong to. Passed by
// value, so overlapping operations never see each other's values; each with...() returns a copy.
struct LlmCallContext {
    // The conversation id of diagnostics made outside any conversation.
    static inline const QString outsideConversation = QStringLiteral("outside_conversation");

    std::optional<QString> languageModelId;
    std::shared_ptr<ModelUsageCollector> usageCollector;
    std::optional<QString> diagnosticConversationId;

    // The model a completion call sends: the context's, or the default.
    QString activeModelId() const { return languageModelId.value_or(defaultLanguageModelId); }
    QString conversationId() const { return diagnosticConversationId.value_or(outsideConversation); }

    LlmCallContext withLanguageModel(QString modelId) const;
    LlmCallContext withUsageCollector(std::shared_ptr<ModelUsageCollector> collector) const;
    LlmCallContext withDiagnosticConversation(QString conversationId) const;
};

} // namespace kelmora
