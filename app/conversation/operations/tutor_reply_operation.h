#pragma once

#include "app/conversation/operations/model_operation_services.h"
#include "app/conversation/prompts/tutor_reply_request.h"
#include "app/core/model/tutor_reply.h"

#include <QString>

#include <optional>

namespace kelmora {

// Where an accepted tutor reply came from, for the conversation session to record.
struct TutorReplyProviderEvidence {
    QString rawProviderResponse{};
    int httpStatus = 0;
    // "tutor_initial" or "tutor_repair".
    QString operation{};
    QString requestId{};
    QString languageModel{};
    bool questionParagraphChanged = false;
    // The reply before the question-paragraph guard moved its questions; only when it did.
    std::optional<QString> replyBeforeGuard{};
};

struct TutorReplyOutcome {
    TutorReply reply;
    TutorReplyProviderEvidence evidence;
};

// The system message of the one repair request: its lead and the rejected answer's instruction.
QString tutorReplyRepairSystemMessage(const QString& instruction);

// One tutor reply: the request (completion call "tutor_initial"), the answer read and checked,
// the question-paragraph guard of persona replies and, when a check with a repair instruction
// failed, one repair request ("tutor_repair"). Fails with the first call's LanguageModelException
// or tutor_reply_repair_failed; with the request builder's errors before anything is sent.
// Retries are the caller's. The context must already name its model.
QCoro::Task<TutorReplyOutcome> createTutorReplyOutcome(const ModelOperationServices& services,
                                                       TutorReplyRequest request, LlmCallContext context);

} // namespace kelmora
