#pragma once

#include "app/conversation/operations/dialect_detector.h"
#include "app/conversation/operations/model_operation_services.h"

namespace kelmora {

// The model's dialect pairs for the learner's messages (completion call "dialect_detection",
// standard retries); never fails: a failed run is a DialectDetectionFailed. The context must
// already name its model.
QCoro::Task<DialectDetectionResult> detectDialectWith(const ModelOperationServices& services,
                                                      DialectDetectionRequest request, LlmCallContext context);

} // namespace kelmora
