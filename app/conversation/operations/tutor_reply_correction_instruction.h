#pragma once

#include "base/json.h"
#include "base/locale.h"

#include <QString>

#include <optional>

namespace kelmora {

// The repair instruction for a correction with only one of its two fields, with the learner
// language's example pair. A StateError for a language without correction texts.
QString tutorReplyCorrectionRepairInstructionFor(const Locale& learnerLanguage);

// Nothing when both correction fields of the answer object are null (or missing) or neither is,
// else that instruction.
std::optional<QString> validateTutorReplyCorrectionPair(const json::Json& object, const Locale& learnerLanguage);

} // namespace kelmora
