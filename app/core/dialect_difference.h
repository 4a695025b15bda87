#pragma once

#include "app/core/domain_enumerations.h"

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

// What is spoken for the card: its own explanation when that is not blank, otherwise the shared
// "say" text (the "write" text for a spelling difference) with both forms filled in.
QString dialectDifferenceSpeech(const DialectDifference& difference);

} // namespace kelmora
