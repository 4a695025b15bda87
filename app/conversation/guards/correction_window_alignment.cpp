#include "app/conversation/guards/correction_window_alignment.h"

#include <QtGlobal>

#include <algorithm>
#include <unordered_map>
#include <utility>

namespace kelmora {

namespace {

// Rows [first, last] of one column.
struct RowRun {
    qsizetype first;
    qsizetype last;
};

// Adds row i to the runs, which end at row i - 1 or before. Called for every cell: inlined.
Q_ALWAYS_INLINE void addRow(std::vector<RowRun>& runs, qsizetype i)
{
    if (!runs.empty() && runs.back().last == i - 1)
        runs.back().last = i;
    else
        runs.push_back({i, i});
}

// The least cost of aligning all of `rows` against columns ending anywhere, each row's cost kept in
// a bit of a word (Myers' bit-parallel edit distance, in blocks of 64 rows): the vertical steps
// between neighbouring rows of a column are held as two bit vectors, +1 and -1, and a whole column
// follows from the previous one in a few word operations a block.
qsizetype leastCostOfAnyEnd(const std::vector<int>& rows, const std::vector<int>& columns)
{
    constexpr int wordBits = 64;
    const qsizetype m = rows.size();
    if (m == 0)
        return 0;
    const qsizetype blocks = (m + wordBits - 1) / wordBits;
    // The rows equal to each word both sides have, one bit a row; place 0 is equal to nothing.
    std::unordered_map<int, qsizetype> places;
    for (const int row : rows) {
        if (row >= 0)
            places.try_emplace(row, 0);
    }
    std::vector<qsizetype> columnPlaces;
    columnPlaces.reserve(columns.size());
    qsizetype shared = 0;
    for (const int column : columns) {
        const auto place = places.find(column);
        if (place != places.end() && place->second == 0)
            place->second = ++shared;
        columnPlaces.push_back(place == places.end() ? 0 : place->second);
    }
    std::vector<quint64> equalRows(std::size_t((shared + 1) * blocks), 0);
    for (qsizetype i = 0; i < m; ++i) {
        if (rows[i] < 0)
            continue;
        if (const qsizetype place = places.find(rows[i])->second; place > 0)
            equalRows[std::size_t(place * blocks + i / wordBits)] |= quint64(1) << (i % wordBits);
    }
    std::vector<quint64> plus(std::size_t(blocks), ~quint64(0)); // column 0 costs its row
    std::vector<quint64> minus(std::size_t(blocks), 0);
    const quint64 highBit = quint64(1) << (wordBits - 1);
    const quint64 lastRowBit = quint64(1) << ((m - 1) % wordBits);
    qsizetype cost = m;
    qsizetype least = m;
    for (const qsizetype place : columnPlaces) {
        const quint64* equal = &equalRows[std::size_t(place * blocks)];
        int carry = 0; // the horizontal step above the block: row 0 costs nothing anywhere
        for (qsizetype b = 0; b < blocks; ++b) {
            const quint64 pv = plus[std::size_t(b)];
            const quint64 mv = minus[std::size_t(b)];
            quint64 eq = equal[b];
            const quint64 xv = eq | mv;
            if (carry < 0)
                eq |= 1;
            const quint64 xh = (((eq & pv) + pv) ^ pv) | eq;
            quint64 ph = mv | ~(xh | pv);
            quint64 mh = pv & xh;
            const quint64 bottom = b + 1 == blocks ? lastRowBit : highBit;
            const int out = (ph & bottom) ? 1 : (mh & bottom) ? -1 : 0;
            ph <<= 1;
            mh <<= 1;
            if (carry < 0)
                mh |= 1;
            else if (carry > 0)
                ph |= 1;
            plus[std::size_t(b)] = mh | ~(xv | ph);
            minus[std::size_t(b)] = ph & xv;
            carry = out;
        }
        cost += carry;
        least = std::min(least, cost);
    }
    return least;
}

} // namespace

// Only cells whose cost, plus the least their path still costs to the last row, is at most a
// limit are computed, column by column (an A* bound on the table): that sum never falls along a
// path, so cells within the limit depend only on cells within it and come out exactly as in the
// whole table. A cell within the limit is in row 0, or one row below or level with a cell within
// it in the previous column, or just below one in its own column; so each column computes the
// runs of rows the previous column's runs give, and continues down while its cells stay within.
// Cells not computed in their column hold a cost over any limit. The limit is the best end's
// cost, found beforehand bit-parallel, so one pass over the fewest cells gives the window; from a
// quarter of the correction's length on, the pass covers every cell.
CorrectionWindow alignCorrectionWindow(const std::vector<int>& rows, const std::vector<int>& columns)
{
    // Cost and ties (minus the equal words on the path) in one number that orders as the pair:
    // the cost above, the ties plus a bias below, so one comparison decides.
    constexpr quint64 costUnit = quint64(1) << 32;
    constexpr quint64 noTies = quint64(1) << 31;
    constexpr quint64 beyondLimit = ~quint64(0) >> 1; // a cost over any limit, with room to add to
    struct Cell {
        quint64 key;
        qsizetype start;
    };
    const qsizetype m = rows.size();
    const qsizetype n = columns.size();
    const qsizetype leastCost = std::max<qsizetype>(leastCostOfAnyEnd(rows, columns), 1);
    const qsizetype limit = leastCost * 4 >= m ? m : leastCost;
    // At the whole table's limit every row is computed in every column: no runs to keep.
    const bool wholeTable = limit == m;
    const quint64 limitKey = quint64(limit) * costUnit + noTies;
    // The cell's cost and the least its path still costs to the last row (rows left beyond the
    // columns left), within the limit.
    const auto withinLimit = [&](const Cell& cell, qsizetype i, qsizetype j) {
        const qsizetype rest = std::max<qsizetype>(0, (m - i) - (n - j));
        return cell.key + quint64(rest) * costUnit < limitKey + costUnit;
    };
    std::vector<Cell> previous(m + 1);
    std::vector<Cell> current(m + 1, Cell{beyondLimit, 0});
    for (qsizetype i = 0; i <= m; ++i)
        previous[i] = {quint64(i) * costUnit + noTies, 0};
    // Per column: the runs of rows within the limit, and of rows computed.
    std::vector<RowRun> within;
    std::vector<RowRun> nextWithin;
    for (qsizetype i = 0; i <= m && withinLimit(previous[i], i, 0); ++i)
        addRow(within, i);
    std::vector<RowRun> computedPrevious{RowRun{0, m}};
    std::vector<RowRun> computedCurrent;
    std::vector<RowRun> computedNext;
    Cell bestEnd = previous[m];
    qsizetype end = 0;
    for (qsizetype j = 1; j <= n; ++j) {
        for (const RowRun& stale : computedCurrent) {
            for (qsizetype i = stale.first; i <= stale.last; ++i)
                current[i].key = beyondLimit;
        }
        const int column = columns[j - 1];
        current[0] = {noTies, j};
        computedNext.assign({RowRun{0, 0}});
        nextWithin.clear();
        bool aboveWithin = wholeTable || withinLimit(current[0], 0, j);
        if (aboveWithin)
            addRow(nextWithin, 0);
        std::size_t run = 0;
        for (qsizetype i = 1; i <= m;) {
            while (!wholeTable && run < within.size() && within[run].last + 1 < i)
                ++run;
            if (!wholeTable && !aboveWithin && (run == within.size() || within[run].first > i)) {
                if (run == within.size())
                    break;
                i = within[run].first;
                continue;
            }
            Cell best = previous[i - 1];
            best.key = column == rows[i - 1] ? best.key - 1 : best.key + costUnit;
            const Cell& up = current[i - 1];
            if (up.key + costUnit < best.key)
                best = {up.key + costUnit, up.start};
            const Cell& back = previous[i];
            if (back.key + costUnit < best.key)
                best = {back.key + costUnit, back.start};
            current[i] = best;
            if (!wholeTable) {
                addRow(computedNext, i);
                aboveWithin = withinLimit(best, i, j);
                if (aboveWithin)
                    addRow(nextWithin, i);
            }
            ++i;
        }
        if (current[m].key < bestEnd.key) {
            bestEnd = current[m];
            end = j;
        }
        std::swap(previous, current);
        std::swap(within, nextWithin);
        std::swap(computedCurrent, computedPrevious);
        std::swap(computedPrevious, computedNext);
    }
    return {bestEnd.start, end};
}

} // namespace kelmora
