#pragma once

#include "app/conversation/guards/correction_window_alignment.h"
#include "app/conversation/guards/correction_words.h"
#include "app/conversation/guards/tutor_correction_guard.h"

#include <QString>
#include <QStringList>

#include <vector>

namespace kelmora::test {

// The correction guard as first written, plainly: regular expressions for the words, the whole
// alignment table. The product's faster guard must give exactly what these give.

QStringList referenceComparisonWords(const QString& text);
std::vector<WordToken> referenceWordTokens(const QString& text);
QString referenceNormalizeSentenceForComparison(const QString& text);
// Row by row over every cell.
CorrectionWindow referenceAlignCorrectionWindow(const std::vector<int>& rows, const std::vector<int>& columns);
TutorCorrectionGuardVerdict referenceTutorCorrectionGuardVerdict(const QString& correction,
                                                                 const QString& learnerMessage);

} // namespace kelmora::test
