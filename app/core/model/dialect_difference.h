#pragma once

#include "app/core/model/domain_enumerations.h"

#include <QString>

#include <optional>

namespace kelmora {

// One American/British note on a tutor reply.
struct DialectDifference {
    QString americanEnglishForm{};
    QString britishEnglishForm{};
    DialectDifferenceKind kind = DialectDifferenceKind::word;
    QString meaningSentence{};
    std::optional<QString> englishExplanation{}; // written to be spoken
};

} // namespace kelmora
