#include "app/components/foundation/extent_sums.h"

#include <algorithm>

namespace kelmora::ui {

namespace {

constexpr size_t lowBit(size_t i)
{
    return i & (~i + 1);
}

} // namespace

void ExtentSums::append(int extent)
{
    extents_.push_back(extent);
    const size_t i = extents_.size();
    // The new node sums (i - lowbit(i), i]: its own extent and the nodes that cover the rest.
    int sum = extent;
    for (size_t j = i - 1; j > i - lowBit(i); j -= lowBit(j))
        sum += tree_[j - 1];
    tree_.push_back(sum);
    total_ += extent;
}

void ExtentSums::truncate(qsizetype count)
{
    if (count >= size())
        return;
    // A node sums only extents at or before it, so the first nodes stay true.
    for (size_t i = size_t(count); i < extents_.size(); ++i)
        total_ -= extents_[i];
    extents_.resize(size_t(count));
    tree_.resize(size_t(count));
}

void ExtentSums::set(qsizetype index, int extent)
{
    const int delta = extent - extents_[size_t(index)];
    if (delta == 0)
        return;
    extents_[size_t(index)] = extent;
    total_ += delta;
    for (size_t i = size_t(index) + 1; i <= tree_.size(); i += lowBit(i))
        tree_[i - 1] += delta;
}

int ExtentSums::before(qsizetype index) const
{
    int sum = 0;
    for (size_t i = size_t(index); i > 0; i -= lowBit(i))
        sum += tree_[i - 1];
    return sum;
}

qsizetype ExtentSums::indexAt(int offset) const
{
    if (extents_.empty())
        return 0;
    size_t position = 0;
    int rest = offset;
    size_t step = 1;
    while (step * 2 <= tree_.size())
        step *= 2;
    // Descends to the longest prefix whose sum is at most the offset.
    for (; step > 0; step /= 2) {
        const size_t next = position + step;
        if (next <= tree_.size() && tree_[next - 1] <= rest) {
            position = next;
            rest -= tree_[next - 1];
        }
    }
    return std::min<qsizetype>(qsizetype(position), size() - 1);
}

} // namespace kelmora::ui
