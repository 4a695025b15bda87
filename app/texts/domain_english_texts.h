#pragma once

#include "app/core/model/dialect_difference.h"
#include "app/core/model/domain_enumerations.h"

#include <QString>

namespace kelmora {

// The title of a correction of this kind, from the shared English texts.
QString correctionKindTitle(CorrectionKind kind);

// What is spoken for a dialect card: its own explanation when that is not blank, otherwise the
// shared "say" text (the "write" text for a spelling difference) with both forms filled in.
QString dialectDifferenceSpeech(const DialectDifference& difference);

} // namespace kelmora
