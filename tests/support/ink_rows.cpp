/*
 * Finds where something is drawn in a picture by comparing gray values. Both public functions
 * first take the lightest and darkest gray of the columns they judge, give up if those are nearly
 * alike, and then scan for pixels in the darker half of that range. The threshold thus follows the
 * picture's own colours instead of a fixed gray.
 */
#include "tests/support/ink_rows.h"

#include <algorithm>

namespace kelmora::test {

namespace {

struct Lightness {
    // The two start the wrong way round so that the first pixel replaces both. With no pixels at
    // all the difference stays 0 - 255 = -255, which counts as blank.
    int lightest = 0;
    int darkest = 255;
    // A pixel is ink from here down.
    int inkAtMost() const { return (lightest + darkest) / 2; }
    bool blank() const { return lightest - darkest < 16; }
};

Lightness lightnessIn(const QImage& picture, int left, int right)
{
    Lightness range;
    for (int y = 0; y < picture.height(); ++y) {
        for (int x = std::max(0, left); x < std::min(right, picture.width()); ++x) {
            const int gray = qGray(picture.pixel(x, y));
            range.lightest = std::max(range.lightest, gray);
            range.darkest = std::min(range.darkest, gray);
        }
    }
    return range;
}

bool inkInRow(const QImage& picture, int y, int left, int right, const Lightness& range)
{
    for (int x = std::max(0, left); x < std::min(right, picture.width()); ++x) {
        // With white 255 and black 0 the limit is 127, so gray 127 is ink and 128 is not.
        if (qGray(picture.pixel(x, y)) <= range.inkAtMost())
            return true;
    }
    return false;
}

} // namespace

std::optional<InkRows> inkRowsIn(const QImage& picture, int left, int right)
{
    const Lightness range = lightnessIn(picture, left, right);
    if (range.blank())
        return std::nullopt;
    std::optional<InkRows> rows;
    for (int y = 0; y < picture.height(); ++y) {
        if (!inkInRow(picture, y, left, right, range))
            continue;
        if (!rows)
            rows = InkRows{y, y};
        // Moves on with every ink row, so gaps are spanned: ink in rows 3, 4 and 9 gives first 3
        // and last 9.
        rows->last = y;
    }
    return rows;
}

std::optional<int> firstInkColumn(const QImage& picture, int from)
{
    // The range comes from the whole picture even when the scan starts further right, so `from`
    // doesn't change what counts as ink.
    const Lightness range = lightnessIn(picture, 0, picture.width());
    if (range.blank())
        return std::nullopt;
    for (int x = std::max(0, from); x < picture.width(); ++x) {
        for (int y = 0; y < picture.height(); ++y) {
            if (qGray(picture.pixel(x, y)) <= range.inkAtMost())
                return x;
        }
    }
    return std::nullopt;
}

} // namespace kelmora::test
