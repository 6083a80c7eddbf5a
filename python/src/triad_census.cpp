// The 16-type triad census with isolated nodes (see triad_census.h).
//
// Pair types in a triad code (census/census.h): the pair (i, j) is bits 128 (i->j) and
// 32 (j->i), (i, k) bits 64 and 4, (j, k) bits 8 and 2. An unconnected code has at most
// one linked pair: 012 when it is linked one way, 102 when both ways.
#include "triad_census.h"

#include "parallel/parallel_count.h"

namespace velquor {

namespace {

constexpr int kType003 = 0, kType012 = 1, kType102 = 2;

// Below this many linked pairs the whole count takes well under a millisecond.
constexpr uint64_t kParallelMinPairs = 20000;

int typeOfCode(int code) {
    const int motifClass = motifClassOfCode(code);
    if (motifClass != 0) return triadTypeOfClass(motifClass);
    if (code == 0) return kType003;
    return (code == 160 || code == 68 || code == 10) ? kType102 : kType012;
}

UInt128 choose3(UInt128 n) { return n < 3 ? 0 : n * (n - 1) / 2 * (n - 2) / 3; }

}  // namespace

TriadCensus triadCensus(const Network& net, int64_t nodeCount, const CodeCounts& codes) {
    TriadCensus census{};
    for (int code = 1; code < kCodeCount; ++code) census[typeOfCode(code)] += codes[code];
    uint64_t mutualPairs = 0;
    for (uint32_t entry : net.entries) mutualPairs += (entry & 3) == 3;
    mutualPairs /= 2;
    const uint64_t singlePairs = net.linkedPairs() - mutualPairs;
    const UInt128 inactive = static_cast<UInt128>(nodeCount - net.activeCount());
    census[kType012] += inactive * singlePairs;
    census[kType102] += inactive * mutualPairs;
    UInt128 counted = 0;
    for (int t = 1; t < kTriadTypeCount; ++t) counted += census[t];
    census[kType003] = choose3(static_cast<UInt128>(nodeCount)) - counted;
    return census;
}

CodeCounts countAllCodes(const Network& net, int threads) {
    if (threads == 1 || net.linkedPairs() < kParallelMinPairs) return countCodes(net);
    return countCodesParallel(net, threads);
}

TriadCensus difference(const TriadCensus& a, const TriadCensus& b) {
    TriadCensus d{};
    for (int t = 0; t < kTriadTypeCount; ++t) d[t] = a[t] - b[t];
    return d;
}

}  // namespace velquor
