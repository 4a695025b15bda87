#pragma once

#include "app/conversation/guards/correction_window_alignment.h"
#include "app/conversation/guards/correction_words.h"
#include "app/conversation/guards/tutor_correction_guard.h"

#include <QString>
#include <QStringList>

#include <vector>

namespace kelmora::reference {

// The correction guard as first written, plainly: regular expressions for the words, the whole
// alignment table. The product's faster guard must give exactly what these give.

QStringList comparisonWords(const QString& text);
std::vector<WordToken> wordTokens(const QString& text);
QString normalizeSentenceForComparison(const QString& text);
// Row by row over every cell.
CorrectionWindow alignCorrectionWindow(const std::vector<int>& rows, const std::vector<int>& columns);
TutorCorrectionGuardVerdict tutorCorrectionGuardVerdict(const QString& correction, const QString& learnerMessage);

} // namespace kelmora::reference
