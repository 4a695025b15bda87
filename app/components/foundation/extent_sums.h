#pragma once

#include <QtGlobal>

#include <vector>

namespace kelmora::ui {

// The extents of a long run of items (gap and height of list rows) and their running sums: the
// place of an item, the item at a place and a changed extent cost log(n); appending costs log(n)
// and cutting the run short costs nothing, so a list that changes at its end never sums it again.
class ExtentSums {
public:
    qsizetype size() const noexcept { return qsizetype(extents_.size()); }
    int extentAt(qsizetype index) const { return extents_[size_t(index)]; }
    int total() const noexcept { return total_; }

    void append(int extent);
    // Keeps the first `count` extents.
    void truncate(qsizetype count);
    void set(qsizetype index, int extent);
    // The sum of the extents before the index (0 <= index <= size()).
    int before(qsizetype index) const;
    // The item whose extent covers the offset from the start: the last item whose sum before it
    // is at most the offset (0 for an offset before the start, the last item beyond the end).
    qsizetype indexAt(int offset) const;

private:
    std::vector<int> extents_{};
    // Fenwick tree: tree_[i - 1] sums the extents (i - lowbit(i), i].
    std::vector<int> tree_{};
    int total_ = 0;
};

} // namespace kelmora::ui
