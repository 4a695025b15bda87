#pragma once

#include "app/conversation/client/llm_call_context.h"
#include "app/conversation/operations/tutor_reply_operation.h"
#include "app/conversation/prompts/tutor_reply_request.h"
#include "app/core/model/tutor_reply.h"

#include <QCoro/QCoroTask>
#include <QString>

#include <optional>

namespace kelmora {

// The tutor's language-model work: replies, translations of tutor texts and the learner's name.
// Failures are LanguageModelExceptions naming the model they ran under.
class LanguageModelApi {
public:
    virtual ~LanguageModelApi() = default;
    virtual QCoro::Task<TutorReply> createTutorReplyRequest(TutorReplyRequest request, LlmCallContext context) = 0;
    virtual QCoro::Task<QString> translateTutorText(QString text, LlmCallContext context) = 0;
    virtual QCoro::Task<std::optional<QString>> extractName(QString nameText, LlmCallContext context) = 0;
    // Where the last accepted tutor reply came from; nothing before the first.
    virtual const std::optional<TutorReplyProviderEvidence>& lastTutorReplyEvidence() const = 0;
};

} // namespace kelmora
