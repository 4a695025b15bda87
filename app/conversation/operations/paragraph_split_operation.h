#pragma once

#include "app/conversation/operations/model_operation_services.h"
#include "app/conversation/operations/transcript_paragraph_splitter.h"

namespace kelmora {

// The text laid out by the model's sentence and paragraph starts (completion call
// "paragraph_split", one attempt, 5 seconds a phase); never fails: a failed split returns the
// text unchanged with its error code. The context must already name its model.
QCoro::Task<ParagraphSplitResult> splitParagraphsWith(const ModelOperationServices& services, QString text,
                                                      LlmCallContext context);

} // namespace kelmora
