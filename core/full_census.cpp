// The full triad census from the core's code counts (derivation in the header).
#include "full_census.h"

#include "parallel_count.h"

namespace velquor {

namespace {

// The codes of triples with one one-way linked slot, two per slot (see the slot terms in
// engine.cpp).
constexpr int kOneLinkCodes[6] = {2, 4, 8, 32, 64, 128};
// The codes of triples whose only linked slot is mutual: (j, k), (i, k), (i, j).
constexpr int kMutualPairCodes[3] = {10, 68, 160};

struct PairCounts {
    uint64_t single = 0;
    uint64_t mutual = 0;
};

// Pair types of the table (each pair is in both nodes' lists, so every type is seen twice).
PairCounts pairCounts(const Network& net) {
    PairCounts p;
    // A mutual pair shows type 3 in both lists, so it counts 2 here and 1 after halving.
    for (uint32_t e : net.entries) ((e & 3U) == 3U ? p.mutual : p.single) += 1;
    p.single /= 2;
    p.mutual /= 2;
    return p;
}

}  // namespace

// Computed in 128 bits so that n(n-1)(n-2) cannot overflow; the product of three consecutive
// integers is divisible by 6, e.g. n = 4 gives 24 / 6 = 4. Below 3, including negative n, there is
// no triple.
UInt128 tripleCount(int64_t n) {
    if (n < 3) return 0;
    const UInt128 m = static_cast<UInt128>(n);
    return m * (m - 1) * (m - 2) / 6;
}

int motifClassOfType(int type) {
    for (int c = 1; c <= kClassCount; ++c)
        if (triadTypeOfClass(c) == type) return c;
    return 0;
}

FullCensus fullCensus(const Network& net, int64_t nodeCount, const CodeCounts& codes) {
    FullCensus full;
    full.nodes = nodeCount;
    const PairCounts pairs = pairCounts(net);
    full.links = pairs.single + 2 * pairs.mutual;
    // Each linked pair forms one triple with every inactive node, of type 012 or 102.
    const UInt128 inactive = static_cast<UInt128>(nodeCount - net.activeCount());
    UInt128 oneLink = 0;
    for (int code : kOneLinkCodes) oneLink += codes[code];
    UInt128 mutualPair = 0;
    for (int code : kMutualPairCodes) mutualPair += codes[code];
    // E.g. 5 single pairs and 10 inactive nodes add 50 to 012.
    full.counts[1] = oneLink + static_cast<UInt128>(pairs.single) * inactive;
    full.counts[2] = mutualPair + static_cast<UInt128>(pairs.mutual) * inactive;
    const ClassCounts classes = classify(codes);
    UInt128 connectedOrPartly = full.counts[1] + full.counts[2];
    for (int c = 1; c <= kClassCount; ++c) {
        full.counts[triadTypeOfClass(c)] = static_cast<UInt128>(classes[c - 1]);
        connectedOrPartly += static_cast<UInt128>(classes[c - 1]);
    }
    // 003 is what remains of C(n, 3) after every other type.
    full.counts[0] = tripleCount(nodeCount) - connectedOrPartly;
    return full;
}

FullCensus fullCensus(const Network& net, int64_t nodeCount, int threads) {
    // Counts the codes on threads, then derives the census as above.
    return fullCensus(net, nodeCount, countCodesParallel(net, threads));
}

}  // namespace velquor
