#pragma once

#include <QString>

namespace kelmora {

// A sentence as compared with another: curly apostrophes and quotes made straight, lower case,
// white space runs as one space, trimmed, without trailing punctuation (. ! ? … , ; :).
QString normalizeSentenceForComparison(const QString& text);

// The correction says what the learner said, up to the differences the normalisation removes;
// an empty learner message is never repeated.
bool isCorrectionIdenticalToLearnerMessage(const QString& correction, const QString& learnerMessage);

} // namespace kelmora
