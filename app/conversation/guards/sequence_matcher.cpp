/*
 * Compares two sequences by the blocks they have in common: the longest one first, then the same
 * again to its left and right. Elements are first interned to integers, BlockMatcher finds the
 * blocks, and the public functions either turn them into edit steps over word lists or add up
 * their sizes for a similarity ratio over UTF-16 units. similarityBelow() tries two cheaper upper
 * bounds before it runs the matcher.
 */
#include "app/conversation/guards/sequence_matcher.h"

#include <QHash>

#include <algorithm>
#include <tuple>
#include <vector>

namespace kelmora {

namespace {

// Says that `size` elements from a[a] on equal those from b[b] on. Size 0 stands for no match, or
// for the end marker of the list.
struct MatchingBlock {
    qsizetype a;
    qsizetype b;
    qsizetype size;
};

// Both sequences with their elements replaced by small dense ids, so that the index of b is a
// plain vector and elements compare as integers.
struct InternedPair {
    std::vector<int> a;
    std::vector<int> b;
    int idCount = 0;
};

// `key` turns an element into the hashable `Element` type. Both sequences share one id table, so
// equal ids mean equal elements across a and b.
template<typename Element, typename Sequence, typename Key>
InternedPair intern(const Sequence& a, const Sequence& b, Key key)
{
    QHash<Element, int> ids;
    InternedPair pair;
    auto idOf = [&](const Element& element) {
        const auto found = ids.constFind(element);
        if (found != ids.constEnd())
            return *found;
        const int id = pair.idCount++;
        ids.insert(element, id);
        return id;
    };
    pair.a.reserve(a.size());
    pair.b.reserve(b.size());
    // Elements found only in a get ids as well, and idCount covers them. For a = x y and b = y z
    // the ids are y 0, z 1, x 2; x then has an empty position list, so looking it up stays in
    // range.
    for (const auto& element : b)
        pair.b.push_back(idOf(key(element)));
    for (const auto& element : a)
        pair.a.push_back(idOf(key(element)));
    return pair;
}

// Holds references to the pair's vectors, so the pair must outlive the matcher. The row buffers
// are shared by all the searches of one run.
class BlockMatcher {
public:
    explicit BlockMatcher(const InternedPair& pair)
        : a_(pair.a)
        , b_(pair.b)
        , positionsInB_(pair.idCount)
        , previousLength_(b_.size())
        , currentLength_(b_.size())
        , previousRow_(b_.size(), 0)
        , currentRow_(b_.size(), 0)
    {
        // Positions are added in ascending order, which the binary search in longestMatch() relies
        // on.
        for (qsizetype j = 0; j < qsizetype(b_.size()); ++j)
            positionsInB_[b_[j]].push_back(j);
    }

    std::vector<MatchingBlock> matchingBlocks()
    {
        const qsizetype la = a_.size();
        const qsizetype lb = b_.size();
        std::vector<MatchingBlock> blocks;
        // A work list in place of recursion, so deeply nested splits do not use up the call stack.
        std::vector<Range> work{{0, la, 0, lb}};
        while (!work.empty()) {
            const Range range = work.back();
            work.pop_back();
            const MatchingBlock block = longestMatch(range);
            if (block.size == 0)
                continue;
            blocks.push_back(block);
            // Each block splits its range in two. A side is followed up only if both sequences
            // have elements left there, since an empty one cannot match.
            if (range.aLow < block.a && range.bLow < block.b)
                work.push_back({range.aLow, block.a, range.bLow, block.b});
            if (block.a + block.size < range.aHigh && block.b + block.size < range.bHigh)
                work.push_back({block.a + block.size, range.aHigh, block.b + block.size, range.bHigh});
        }
        // The work list yields blocks out of order, while merging and the opcodes need them from
        // left to right.
        std::sort(blocks.begin(), blocks.end(), [](const MatchingBlock& x, const MatchingBlock& y) {
            return std::tie(x.a, x.b, x.size) < std::tie(y.a, y.b, y.size);
        });
        std::vector<MatchingBlock> merged;
        for (const MatchingBlock& block : blocks) {
            if (!merged.empty() && merged.back().a + merged.back().size == block.a
                && merged.back().b + merged.back().size == block.b)
                merged.back().size += block.size;
            else
                merged.push_back(block);
        }
        // The empty block at both ends makes sequenceOpcodes() emit whatever follows the last
        // match, and ensures the list has an entry even when nothing matches.
        merged.push_back({la, lb, 0});
        return merged;
    }

private:
    // a[aLow, aHigh) against b[bLow, bHigh).
    struct Range {
        qsizetype aLow, aHigh, bLow, bHigh;
    };

    // The longest common block in the range. Run lengths live in two rows over b's positions, told
    // apart by row stamps, so no row is ever cleared.
    MatchingBlock longestMatch(const Range& range)
    {
        const auto [aLow, aHigh, bLow, bHigh] = range;
        // If no element matches, this comes back with size 0 and matchingBlocks() drops the range.
        MatchingBlock best{aLow, bLow, 0};
        // A stamp that no cell carries, so the first row of a search cannot continue a run left
        // over from an earlier range.
        quint64 previousStamp = ++stamp_; // an empty previous row
        for (qsizetype i = aLow; i < aHigh; ++i) {
            const quint64 rowStamp = ++stamp_;
            const std::vector<qsizetype>& positions = positionsInB_[a_[i]];
            for (auto at = std::lower_bound(positions.begin(), positions.end(), bLow);
                 at != positions.end() && *at < bHigh; ++at) {
                const qsizetype j = *at;
                // k is the length of the common run ending at a[i] and b[j]: one more than the run
                // ending at i - 1 and j - 1, if that cell was written in the previous row. Cells
                // left of bLow are not written in this search, so a run cannot reach outside the
                // range.
                const qsizetype k = (j > 0 && previousRow_[j - 1] == previousStamp ? previousLength_[j - 1] : 0) + 1;
                currentLength_[j] = k;
                currentRow_[j] = rowStamp;
                // Strictly greater, so among equal lengths the earliest in a wins, then the
                // earliest in b. For a = xab and b = abab the result is a 1, b 0, size 2, and the
                // later ab in b is ignored.
                if (k > best.size)
                    best = {i - k + 1, j - k + 1, k};
            }
            // Lengths and stamps must be swapped together, as a stamp tells whether the length
            // beside it is valid.
            std::swap(previousLength_, currentLength_);
            std::swap(previousRow_, currentRow_);
            previousStamp = rowStamp;
        }
        return best;
    }

    // Declared before the buffers because members are initialised in this order and the buffers
    // take their size from b_.
    const std::vector<int>& a_;
    const std::vector<int>& b_;
    std::vector<std::vector<qsizetype>> positionsInB_;
    std::vector<qsizetype> previousLength_;
    std::vector<qsizetype> currentLength_;
    std::vector<quint64> previousRow_;
    std::vector<quint64> currentRow_;
    // Only ever increases, across searches too. The first stamp used is 1, so the zeros the rows
    // start with never look current.
    quint64 stamp_ = 0;
};

std::vector<MatchingBlock> matchingBlocks(const InternedPair& pair)
{
    return BlockMatcher(pair).matchingBlocks();
}

qsizetype matchedUnits(QStringView x, QStringView y)
{
    qsizetype matched = 0;
    for (const MatchingBlock& block : matchingBlocks(intern<char16_t>(x, y, [](QChar unit) { return unit.unicode(); })))
        matched += block.size;
    return matched;
}

// Twice the matched units over the combined length: abcd and bcde share bcd, which gives 6 / 8 =
// 0.75. Two empty texts count as identical, which also avoids dividing by zero.
double ratioOf(qsizetype matched, qsizetype total)
{
    return total == 0 ? 1.0 : 2.0 * double(matched) / double(total);
}

} // namespace

QList<SequenceOpcode> sequenceOpcodes(const QStringList& a, const QStringList& b)
{
    QList<SequenceOpcode> opcodes;
    qsizetype i = 0;
    qsizetype j = 0;
    // i and j mark the first elements not yet covered. For «the cat sat» and «the dog sat» the
    // steps are equal, replace, equal, and together they cover both lists without gaps.
    for (const MatchingBlock& block : matchingBlocks(intern<QString>(a, b, [](const QString& word) { return word; }))) {
        if (i < block.a && j < block.b)
            opcodes.append({SequenceOpcode::Tag::replace, i, block.a, j, block.b});
        else if (i < block.a)
            opcodes.append({SequenceOpcode::Tag::delete_, i, block.a, j, block.b});
        else if (j < block.b)
            opcodes.append({SequenceOpcode::Tag::insert, i, block.a, j, block.b});
        i = block.a + block.size;
        j = block.b + block.size;
        if (block.size > 0)
            opcodes.append({SequenceOpcode::Tag::equal, block.a, i, block.b, j});
    }
    return opcodes;
}

double similarityRatio(QStringView x, QStringView y)
{
    return ratioOf(matchedUnits(x, y), x.size() + y.size());
}

// Gives the same answer as comparing similarityRatio() with the threshold; a ratio equal to it is
// not below.
bool similarityBelow(QStringView x, QStringView y, double threshold)
{
    const qsizetype total = x.size() + y.size();
    // The matched units are at most the shorter length and at most the units the two share.
    if (ratioOf(std::min(x.size(), y.size()), total) < threshold)
        return true;
    // Counts units regardless of order, and each unit of x can be used up once: aab and abb share
    // 2. This bound can only be too high, as abc and cba share 3 but match in a block of 1, so
    // passing it still requires the full comparison.
    QHash<char16_t, qsizetype> unitsOfX;
    for (const QChar unit : x)
        ++unitsOfX[unit.unicode()];
    qsizetype shared = 0;
    for (const QChar unit : y) {
        auto found = unitsOfX.find(unit.unicode());
        if (found != unitsOfX.end() && *found > 0) {
            --*found;
            ++shared;
        }
    }
    if (ratioOf(shared, total) < threshold)
        return true;
    return similarityRatio(x, y) < threshold;
}

} // namespace kelmora
