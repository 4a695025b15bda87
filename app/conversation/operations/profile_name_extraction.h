#pragma once

#include "app/conversation/operations/model_operation_services.h"

#include <optional>

namespace kelmora {

// The system message of a name extraction.
extern const QString profileNameExtractionInstruction;

// The learner's name in what they said or typed (completion call "profile_name", standard
// retries, each failed attempt kept in the profile-extraction store), or nothing when the model
// finds none. Every outcome leaves its diagnostic in that store, whose failures are ignored. A
// blank text fails with invalid_input before any request; a failed run with its last error.
// The context must already name its model.
QCoro::Task<std::optional<QString>> extractNameWith(const ModelOperationServices& services, QString nameText,
                                                    LlmCallContext context);

} // namespace kelmora
