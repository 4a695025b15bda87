#include "app/conversation/guards/correction_window_alignment.h"

#include <QtGlobal>

#include <algorithm>
#include <utility>

namespace kelmora {

// Only cells that cost at most a limit are computed, column by column (Ukkonen's cut-off): a
// cell's cost never falls along a path, so cells within the limit depend only on cells within
// it and come out exactly as in the whole table, and the cost never falls along a diagonal, so
// a column's cells within the limit end at most one row below the previous column's. When the
// best end costs more than the limit, the limit grows and the table is computed again; at the
// correction's length it covers every cell.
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
    std::vector<Cell> previous(m + 1);
    std::vector<Cell> current(m + 1);
    for (qsizetype limit = std::min<qsizetype>(64, m);; limit = std::min(limit * 4, m)) {
        const quint64 limitKey = quint64(limit) * costUnit + noTies;
        const auto withinLimit = [&](const Cell& cell) { return cell.key < limitKey + costUnit; };
        // Rows within the limit in the previous column (column 0 costs the row), and rows filled
        // in each buffer; the rows after those hold beyondLimit.
        qsizetype previousRows = limit;
        qsizetype previousFilled = limit;
        qsizetype currentFilled = m;
        for (qsizetype i = 0; i <= m; ++i)
            previous[i] = {i <= limit ? quint64(i) * costUnit + noTies : beyondLimit, 0};
        Cell bestEnd = previous[m];
        qsizetype end = 0;
        for (qsizetype j = 1; j <= n; ++j) {
            const int column = columns[j - 1];
            const qsizetype rowsHere = std::min(m, previousRows + 1);
            current[0] = {noTies, j};
            qsizetype lastWithin = 0;
            for (qsizetype i = 1; i <= rowsHere; ++i) {
                Cell best = previous[i - 1];
                best.key = column == rows[i - 1] ? best.key - 1 : best.key + costUnit;
                const Cell above{current[i - 1].key + costUnit, current[i - 1].start};
                if (above.key < best.key)
                    best = above;
                const Cell left{previous[i].key + costUnit, previous[i].start};
                if (left.key < best.key)
                    best = left;
                current[i] = best;
                if (withinLimit(best))
                    lastWithin = i;
            }
            for (qsizetype i = rowsHere + 1; i <= currentFilled; ++i)
                current[i].key = beyondLimit;
            if (rowsHere == m && current[m].key < bestEnd.key) {
                bestEnd = current[m];
                end = j;
            }
            previousRows = lastWithin;
            currentFilled = std::exchange(previousFilled, rowsHere);
            std::swap(previous, current);
        }
        if (withinLimit(bestEnd) || limit == m)
            return {bestEnd.start, end};
    }
}

} // namespace kelmora
