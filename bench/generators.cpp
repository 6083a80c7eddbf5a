// Network generators (see generators.h).
#include "generators.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <random>

namespace velquor::bench {

namespace {

// Wraps mt19937_64 so that the conversion to uniform numbers and indexes is fixed by this code
// alone.
class Random {
public:
    explicit Random(uint64_t seed) : engine_(seed) {}
    // Uniform in [0, 1) with 53 random bits.
    double uniform() { return static_cast<double>(engine_() >> 11) * 0x1.0p-53; }
    // Uniform in 0 .. n-1 (n well below 2^53).
    uint64_t below(uint64_t n) { return static_cast<uint64_t>(uniform() * static_cast<double>(n)); }

private:
    std::mt19937_64 engine_;
};

// A Fisher-Yates shuffle of 0 .. nodes-1: each position x-1, from the end down, swaps with a
// uniform index below x.
std::vector<int32_t> randomOrder(int32_t nodes, Random& random) {
    std::vector<int32_t> order(static_cast<size_t>(nodes));
    for (int32_t v = 0; v < nodes; ++v) order[static_cast<size_t>(v)] = v;
    for (size_t x = order.size(); x > 1; --x) std::swap(order[x - 1], order[random.below(x)]);
    return order;
}

// Running sums of the node weights, node by node, for drawing a node by weight.
std::vector<double> cumulativeWeights(const std::vector<int32_t>& rankOfNode, double exponent) {
    // The power is -1/(exponent-1): exponent 3 gives -0.5, so rank 0 weighs 1 and rank 3 weighs
    // 0.5. Sums are indexed by node, with each weight taken from that node's rank.
    const double power = -1.0 / (exponent - 1.0);
    std::vector<double> sums(rankOfNode.size());
    double total = 0.0;
    for (size_t v = 0; v < rankOfNode.size(); ++v) {
        total += std::pow(static_cast<double>(rankOfNode[v]) + 1.0, power);
        sums[v] = total;
    }
    return sums;
}

uint32_t drawNode(const std::vector<double>& sums, Random& random) {
    // upper_bound finds the first running sum above the target, so node v is drawn with
    // probability weight(v)/total. The result is clamped to the last node in case the search
    // returns the end.
    const double target = random.uniform() * sums.back();
    const size_t v = static_cast<size_t>(std::upper_bound(sums.begin(), sums.end(), target) - sums.begin());
    return static_cast<uint32_t>(std::min(v, sums.size() - 1));
}

}  // namespace

PairList powerLawNetwork(int32_t nodes, uint64_t links, double exponent, uint64_t seed) {
    Random random(seed);
    const std::vector<double> outSums = cumulativeWeights(randomOrder(nodes, random), exponent);
    const std::vector<double> inSums = cumulativeWeights(randomOrder(nodes, random), exponent);
    std::vector<uint64_t> keys;  // source << 32 | target
    keys.reserve(links);
    // Each pass draws only the missing links, then sorts and removes repeats. This continues until
    // exactly `links` distinct keys remain.
    while (keys.size() < links) {
        const size_t have = keys.size();
        for (uint64_t x = have; x < links; ++x) {
            uint32_t s, t;
            do {
                s = drawNode(outSums, random);
                t = drawNode(inSums, random);
            } while (s == t);
            // Keys with the source in the high 32 bits sort by source, then by target.
            keys.push_back(uint64_t{s} << 32 | t);
        }
        std::sort(keys.begin(), keys.end());
        keys.erase(std::unique(keys.begin(), keys.end()), keys.end());
    }
    PairList pairs;
    pairs.reserve(2 * keys.size());
    for (uint64_t key : keys) {
        pairs.push_back(static_cast<int32_t>(key >> 32));
        pairs.push_back(static_cast<int32_t>(key & 0xffffffffu));
    }
    return pairs;
}

PairList randomNetwork(int32_t nodes, double p, uint64_t seed) {
    Random random(seed);
    PairList pairs;
    // The pairs are visited in source-then-target order, so the output is sorted and, for a given
    // seed, always uses the same n·(n-1) draws.
    for (int32_t s = 0; s < nodes; ++s)
        for (int32_t t = 0; t < nodes; ++t)
            if (s != t && random.uniform() < p) {
                pairs.push_back(s);
                pairs.push_back(t);
            }
    return pairs;
}

bool writeLinkList(const std::string& path, const PairList& pairs) {
    std::FILE* out = std::fopen(path.c_str(), "wb");
    if (!out) return false;
    std::vector<char> block;
    // Lines collect in a 4 MiB block. It is written out once it comes within 32 bytes of full, and
    // one line adds at most 24 bytes, so the block never outgrows its reserve.
    block.reserve(size_t{1} << 22);
    bool ok = true;
    char number[16];
    for (size_t x = 0; x + 1 < pairs.size(); x += 2) {
        for (int side = 0; side < 2; ++side) {
            const auto done = std::to_chars(number, number + sizeof number, pairs[x + static_cast<size_t>(side)]);
            block.insert(block.end(), number, done.ptr);
            block.push_back(side == 0 ? '\t' : '\n');
        }
        if (block.size() > (size_t{1} << 22) - 32) {
            // A failed write is remembered in ok, but writing carries on. The close result also
            // decides the answer.
            ok = std::fwrite(block.data(), 1, block.size(), out) == block.size() && ok;
            block.clear();
        }
    }
    ok = std::fwrite(block.data(), 1, block.size(), out) == block.size() && ok;
    return std::fclose(out) == 0 && ok;
}

}  // namespace velquor::bench
