/*
 * Breaks a list of item sizes into runs that fit the available width, then gives each item a
 * position centred within its run.
 */
#include "app/components/foundation/centred_wrap.h"

#include <algorithm>

namespace kelmora::ui {

CentredWrapLayout centredWrap(const CentredWrapRequest& request)
{
    struct Run {
        qsizetype first = 0;
        qsizetype count = 0;
        int width = 0;
        int height = 0;
    };
    QList<Run> runs;
    for (qsizetype index = 0; index < request.sizes.size(); ++index) {
        const QSize item = request.sizes[index];
        // With 100 available and a spacing of 10, three items 40 wide fill 40, then 90; the third
        // would need 140 and opens a new run. An item wider than the space still gets a run to
        // itself.
        if (runs.isEmpty() || runs.last().width + request.spacing + item.width() > request.availableWidth)
            runs.append(Run{.first = index});
        Run& run = runs.last();
        run.width += (run.count ? request.spacing : 0) + item.width();
        run.height = std::max(run.height, item.height());
        ++run.count;
    }
    CentredWrapLayout layout;
    int widest = 0;
    for (const Run& run : runs)
        widest = std::max(widest, run.width);
    int top = 0;
    for (const Run& run : runs) {
        // Runs are centred against the widest run, not the available width: beside a run of 90,
        // one of 40 starts at 25.
        int left = (widest - run.width) / 2;
        for (qsizetype index = run.first; index < run.first + run.count; ++index) {
            const QSize item = request.sizes[index];
            layout.positions.append(QPoint(left, top + (run.height - item.height()) / 2));
            left += item.width() + request.spacing;
        }
        top += run.height + request.runSpacing;
    }
    // The loop adds runSpacing after the last run too, so it is taken off again.
    layout.size = QSize(widest, runs.isEmpty() ? 0 : top - request.runSpacing);
    return layout;
}

} // namespace kelmora::ui
