#pragma once

#include "app/conversation/operations/model_operation_services.h"

namespace kelmora {

// A tutor text in the learner's language (completion call "tutor_translation", standard retries):
// the answer's "translation" as the model wrote it, not trimmed, also when empty. A blank text
// fails with invalid_input and no learner language with the StateError, before any request; a
// failed run with its last error. The context must already name its model.
QCoro::Task<QString> translateTutorTextWith(const ModelOperationServices& services, QString text,
                                            LlmCallContext context);

} // namespace kelmora
