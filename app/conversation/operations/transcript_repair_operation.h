#pragma once

#include "app/conversation/operations/model_operation_services.h"
#include "app/conversation/operations/transcript_repair_processor.h"

namespace kelmora {

// How the display transcript differs from the raw one by its words: lower-cased runs of letters
// or digits, with at most one apostrophe and more letters or digits inside.
TranscriptRepairDifferenceClass transcriptRepairDifferenceClass(const QString& raw, const QString& display);

// The repaired transcript (completion call "transcript_repair", standard retries) with the
// learner's grammar put back by the repair filter, which runs on a worker thread because long
// runs of one repeated word make it slow. A blank transcript fails with invalid_input; after that
// nothing fails: a failed run gives the raw transcript as a fallback result. The context must
// already name its model.
QCoro::Task<TranscriptRepairResult> repairTranscriptWith(const ModelOperationServices& services,
                                                         TranscriptRepairRequest request, LlmCallContext context);

} // namespace kelmora
