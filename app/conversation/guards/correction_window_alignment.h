#pragma once

#include <QtGlobal>

#include <vector>

namespace kelmora {

// The learner tokens [start, end) a correction stands for.
struct CorrectionWindow {
    qsizetype start = 0;
    qsizetype end = 0;
};

// Semi-global alignment of the correction's words (rows) with the learner's (columns), each word
// given as an id (equal ids are equal words; an id below 0 equals nothing): the correction may
// begin and end at any learner word. Equal costs prefer more equal words, then the diagonal, then
// the step from above; of equal ends, the first. Each cell carries the column where its path
// leaves row 0, which is where walking back along the steps would end. Time grows with the
// learner's length times the cost of the best alignment, memory with the correction's length
// times the words both sides have over 64.
CorrectionWindow alignCorrectionWindow(const std::vector<int>& correction, const std::vector<int>& learner);

} // namespace kelmora
