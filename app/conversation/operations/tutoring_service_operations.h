#pragma once

#include "app/conversation/operations/dialect_detector.h"
#include "app/conversation/operations/language_model_api.h"
#include "app/conversation/operations/model_operation_services.h"
#include "app/conversation/operations/transcript_paragraph_splitter.h"
#include "app/conversation/operations/transcript_repair_processor.h"

namespace kelmora {

// The model operations of the tutoring service, each run under model attribution: a context
// without a model runs under the default one, and its failures name it. Keeps the evidence of
// the last accepted tutor reply (last writer wins). UI thread only.
class TutoringServiceOperations final : public LanguageModelApi,
                                        public TranscriptRepairProcessor,
                                        public TranscriptParagraphSplitter,
                                        public DialectDetector {
public:
    explicit TutoringServiceOperations(ModelOperationServices services);

    QCoro::Task<TutorReply> createTutorReplyRequest(TutorReplyRequest request, LlmCallContext context) override;
    QCoro::Task<QString> translateTutorText(QString text, LlmCallContext context) override;
    QCoro::Task<std::optional<QString>> extractName(QString nameText, LlmCallContext context) override;
    const std::optional<TutorReplyProviderEvidence>& lastTutorReplyEvidence() const override { return evidence_; }

    QCoro::Task<TranscriptRepairResult> repair(TranscriptRepairRequest request, LlmCallContext context) override;
    QCoro::Task<ParagraphSplitResult> split(QString text, LlmCallContext context) override;
    QCoro::Task<DialectDetectionResult> detect(DialectDetectionRequest request, LlmCallContext context) override;

private:
    ModelOperationServices services_;
    std::optional<TutorReplyProviderEvidence> evidence_;
};

} // namespace kelmora
