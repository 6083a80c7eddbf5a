// The 4-node census: copies of typed skeletons, then classes by back-substitution.
//
// A copy of a class's typed skeleton is a set of linked pairs of the network forming the
// class's skeleton, each with exactly the class's link directions there (the pairs among
// the same four nodes that are not in the set may be linked or not). Every class's copies
// are counted, and the 4-node sets that induce a class follow by back-substitution
// through the containment table, from the classes with the most skeleton edges down.
//
// Copies are counted in a degree order: nodes ranked by (number of neighbours, index),
// every list sorted by rank. Each node b is the "top" of the work it does: every linked
// pair (b, c) with c ranked below b is taken once, and the full list of c is scanned
// against marks of b's neighbours. That one scan gives
//   - the pair's triangle histogram: common neighbours w by the pair types (b, w), (c, w),
//     which gives the pair's diamonds (it is their diagonal), the triangle correction of
//     the paths whose middle pair it is, and the tailed triangles whose tail hangs from b
//     or c, each twice (once per triangle pair at the tail's node);
//   - the wedges b - c - w with w below b: 4-cycles are counted at their top-ranked node,
//     by a 9-bin histogram of wedge types per opposite node w;
//   - the common neighbours below c, among which adjacent pairs are 4-cliques, the only
//     skeleton whose copies are listed (by their codes, which are their classes).
// Stars, wedges, paths and single pairs follow from typed degrees. Disconnected skeletons
// are counted as copies too (a triangle and any fourth node, and so on), so their classes
// come out of the same back-substitution, with C(n, 4) for the empty one.
//
// Pair types here are local: from node x toward neighbour y, 1 x -> y only, 2 y -> x
// only, 3 both ways; arrays indexed by a type use t - 1. A triangle bin of the pair (b, c)
// is 3 (t_bw - 1) + (t_cw - 1), types from b and from c. All sums are exact in unsigned
// 128 bits except per-worker tallies of listed instances, held in 64 bits (a worker
// lists far fewer than 2^64 of anything).
#include "quad_census.h"

#include <algorithm>
#include <initializer_list>
#include <memory>
#include <stdexcept>
#include <type_traits>
#include <vector>

#include "degree_order.h"
#include "parallel_count.h"
#include "threads.h"

namespace velquor {

namespace {

// Binomial coefficients, exact where the result fits 128 bits. The 32-bit forms divide
// before multiplying, so that the hot per-node terms need no 128-bit division.
UInt128 choose2(UInt128 x) { return x < 2 ? 0 : x * (x - 1) / 2; }
UInt128 choose4(UInt128 x) { return x < 4 ? 0 : x * (x - 1) / 2 * ((x - 2) * (x - 3) / 2) / 6; }
uint64_t choose2(uint32_t x) { return x < 2 ? 0 : uint64_t{x} * (x - 1) / 2; }
UInt128 choose3(uint32_t x) {
    if (x < 3) return 0;
    uint64_t f[3] = {x, x - 1u, x - 2u};
    f[f[0] % 2 ? 1 : 0] /= 2;
    f[f[0] % 3 == 0 ? 0 : f[1] % 3 == 0 ? 1 : 2] /= 3;
    return UInt128{f[0] * f[1]} * f[2];
}

// Copy counts by labelled pattern (see the kernel for each pattern's node roles).
struct QuadTally {
    UInt128 star[3][3][3] = {};       // leaf types t1 <= t2 <= t3 from the centre
    UInt128 wedge[3][3] = {};         // leaf types t1 <= t2 from the centre
    UInt128 degreeSum[3] = {};        // sum of the typed degrees
    UInt128 path[3][3][3] = {};       // a - b - c - d: (b, a), (b, c) from b, (c, d) from c
    uint64_t triangle[3][9] = {};     // [t_bc][bin]: each triangle once per pair
    UInt128 pawAtTop[3][9][3] = {};   // [t_bc][bin][t]: sum of bin count times b's degree of type t
    UInt128 pawAtLower[3][9][3] = {}; // the same with c's degrees
    UInt128 diamond[3][9][9] = {};    // [t_bc][bin][bin'], bin <= bin': diagonal (b, c)
    UInt128 cycle[9][9] = {};         // [wedge][wedge'], wedge <= wedge'
    uint64_t clique[kQuadCodeCount] = {};
};

inline void addInto(UInt128& to, const UInt128& from) { to += from; }
inline void addInto(uint64_t& to, const uint64_t& from) { to += from; }
template <class T, size_t N>
void addInto(T (&to)[N], const T (&from)[N]) {
    for (size_t x = 0; x < N; ++x) addInto(to[x], from[x]);
}

// Calls wide(x) on every 128-bit count and narrow(x) on every 64-bit one of a tally, always
// in the same order (the order of the words of a share).
template <class T, class Wide, class Narrow>
void forEachIn(T& x, const Wide& wide, const Narrow& narrow) {
    if constexpr (std::is_array_v<T>) {
        for (auto& y : x) forEachIn(y, wide, narrow);
    } else if constexpr (std::is_same_v<T, UInt128>) {
        wide(x);
    } else {
        narrow(x);
    }
}

template <class Wide, class Narrow>
void forEachCount(QuadTally& t, const Wide& wide, const Narrow& narrow) {
    forEachIn(t.star, wide, narrow);
    forEachIn(t.wedge, wide, narrow);
    forEachIn(t.degreeSum, wide, narrow);
    forEachIn(t.path, wide, narrow);
    forEachIn(t.triangle, wide, narrow);
    forEachIn(t.pawAtTop, wide, narrow);
    forEachIn(t.pawAtLower, wide, narrow);
    forEachIn(t.diamond, wide, narrow);
    forEachIn(t.cycle, wide, narrow);
    forEachIn(t.clique, wide, narrow);
}

void addTally(QuadTally& to, const QuadTally& from) {
    addInto(to.star, from.star);
    addInto(to.wedge, from.wedge);
    addInto(to.degreeSum, from.degreeSum);
    addInto(to.path, from.path);
    addInto(to.triangle, from.triangle);
    addInto(to.pawAtTop, from.pawAtTop);
    addInto(to.pawAtLower, from.pawAtLower);
    addInto(to.diamond, from.diamond);
    addInto(to.cycle, from.cycle);
    addInto(to.clique, from.clique);
}

// One byte of worker state per node, all zero between top nodes:
//   bits 0-1  the node's pair type from the top node b (0: not b's neighbour)
//   bits 2-3  its pair type from c, on the common neighbours of b and c below c while c
//             is scanned
//   bits 4-7  the wedges b - u - node of the top node b: 0 none, 1 .. 9 one wedge of bin
//             value - 1, kSeveralWedges a histogram (histogramOf)
// One byte keeps the array that every scanned entry touches in the processor's cache.
constexpr uint32_t kSeveralWedges = 10;

struct Scratch {
    std::vector<uint8_t> state;
    std::vector<uint32_t> histogramOf;               // valid where the wedge field is kSeveralWedges
    std::vector<std::array<uint32_t, 9>> histograms; // of the current top node
    std::vector<uint32_t> touched;                   // nodes with wedges of the current top node
    std::vector<uint32_t> common;                    // common neighbours of b and c below c
    // Pairs of wedges of the current top node to one opposite node, by [later bin][earlier
    // bin], added as each wedge arrives; folded into the tally at least every 2^32 wedges,
    // which keeps every entry below 2^63.
    uint64_t wedgePairs[9][9] = {};
    uint64_t pairedWedges = 0;
    explicit Scratch(uint32_t a) : state(a, 0), histogramOf(a, 0) {}
};

void foldWedgePairs(Scratch& s, QuadTally& t) {
    for (int p = 0; p < 9; ++p) {
        t.cycle[p][p] += s.wedgePairs[p][p];
        for (int q = p + 1; q < 9; ++q) t.cycle[p][q] += UInt128{s.wedgePairs[p][q]} + s.wedgePairs[q][p];
    }
    std::fill(&s.wedgePairs[0][0], &s.wedgePairs[0][0] + 81, uint64_t{0});
    s.pairedWedges = 0;
}

// The bits of a pair of the 4-clique (b, c, w, x) = nodes (0, 1, 2, 3) by its type from
// the lower-numbered node; pairs in the order (0,1) (0,2) (0,3) (1,2) (1,3) (2,3).
struct CliqueBits {
    int bits[6][4] = {};
    CliqueBits() {
        const int pairs[6][2] = {{0, 1}, {0, 2}, {0, 3}, {1, 2}, {1, 3}, {2, 3}};
        for (int p = 0; p < 6; ++p)
            for (int t = 1; t < 4; ++t) {
                if (t & 1) bits[p][t] |= 1 << quadPairBit(pairs[p][0], pairs[p][1]);
                if (t & 2) bits[p][t] |= 1 << quadPairBit(pairs[p][1], pairs[p][0]);
            }
    }
};
const CliqueBits kCliqueBits;

// Stars and wedges centred at a node, and its typed degrees.
void addNodeTerms(const std::array<uint32_t, 3>& d, QuadTally& t) {
    for (int x = 0; x < 3; ++x) {
        t.degreeSum[x] += d[x];
        t.wedge[x][x] += choose2(d[x]);
        t.star[x][x][x] += choose3(d[x]);
        for (int y = x + 1; y < 3; ++y) {
            t.wedge[x][y] += UInt128{d[x]} * d[y];
            t.star[x][x][y] += UInt128{choose2(d[x])} * d[y];
            t.star[x][y][y] += UInt128{choose2(d[y])} * d[x];
            for (int z = y + 1; z < 3; ++z) t.star[x][y][z] += UInt128{d[x]} * d[y] * d[z];
        }
    }
}

// A wedge b - u - w of bin `bin`: pairs it with the earlier wedges to w (4-cycles).
inline void addWedge(Scratch& s, QuadTally& t, uint32_t w, uint32_t bin) {
    uint8_t& state = s.state[w];
    const uint32_t field = state >> 4;
    if (field == 0) {
        state = static_cast<uint8_t>(state | (bin + 1) << 4);
        s.touched.push_back(w);
        return;
    }
    if (++s.pairedWedges == uint64_t{1} << 32) foldWedgePairs(s, t);
    if (field != kSeveralWedges) {
        s.histogramOf[w] = static_cast<uint32_t>(s.histograms.size());
        s.histograms.push_back({});
        s.histograms.back()[field - 1] = 1;
        s.histograms.back()[bin] += 1;
        ++s.wedgePairs[bin][field - 1];
        state = static_cast<uint8_t>((state & 15) | kSeveralWedges << 4);
        return;
    }
    std::array<uint32_t, 9>& h = s.histograms[s.histogramOf[w]];
    uint64_t* pairs = s.wedgePairs[bin];
    for (int p = 0; p < 9; ++p) pairs[p] += h[p];
    ++h[bin];
}

// Ends the 4-cycles of the current top node.
void flushCycles(Scratch& s, QuadTally& t) {
    for (const uint32_t w : s.touched) s.state[w] &= 15;
    if (!s.histograms.empty()) foldWedgePairs(s, t);
    s.touched.clear();
    s.histograms.clear();
}

// The 4-cliques b > c > w > x: adjacent pairs among the common neighbours of b and c
// below c (in rank order in `common`), whose states hold their types from b and from c.
// For each w, the shorter of its lower list (scanned against the states) and the common
// neighbours below it (each searched in that list) is walked.
void listCliques(const Ranked& r, uint32_t tbc, Scratch& s, QuadTally& t) {
    const uint32_t* e = r.entries.data();
    uint8_t* state = s.state.data();
    const int bc = kCliqueBits.bits[0][tbc];
    auto add = [&](int bcw, uint32_t x, uint32_t twx) {
        const uint32_t mx = state[x];
        ++t.clique[bcw | kCliqueBits.bits[2][mx & 3] | kCliqueBits.bits[4][mx >> 2 & 3] | kCliqueBits.bits[5][twx]];
    };
    for (size_t i = 1; i < s.common.size(); ++i) {
        const uint32_t w = s.common[i], mw = state[w];
        const int bcw = bc | kCliqueBits.bits[1][mw & 3] | kCliqueBits.bits[3][mw >> 2 & 3];
        const uint32_t* lo = e + r.start[w];
        const uint32_t* hi = lo + r.lower[w];
        if (i * 16 < r.lower[w]) {
            for (size_t k = 0; k < i && lo < hi; ++k) {
                const uint32_t x = s.common[k];
                lo = std::lower_bound(lo, hi, x << 2);
                if (lo < hi && (*lo >> 2) == x) add(bcw, x, *lo & 3);
            }
        } else {
            for (; lo < hi; ++lo)
                if (state[*lo >> 2] & 12) add(bcw, *lo >> 2, *lo & 3);
        }
    }
    for (const uint32_t w : s.common) state[w] = static_cast<uint8_t>(state[w] & 0xf3);
}

// The terms of the pair (b, c) from its triangle histogram.
void addTriangleTerms(uint32_t tbc, const uint32_t (&tri)[9], const std::array<uint32_t, 3>& dc,
                      uint64_t (&atTop)[3][9], QuadTally& t) {
    const uint32_t m = tbc - 1;
    for (int p = 0; p < 9; ++p) {
        if (!tri[p]) continue;
        t.triangle[m][p] += tri[p];
        atTop[m][p] += tri[p];
        for (int x = 0; x < 3; ++x) t.pawAtLower[m][p][x] += UInt128{tri[p]} * dc[x];
        t.diamond[m][p][p] += choose2(tri[p]);
        for (int q = p + 1; q < 9; ++q)
            if (tri[q]) t.diamond[m][p][q] += UInt128{tri[p]} * tri[q];
    }
}

// Paths through the pairs (b, c) taken at b, and tailed triangles hanging from b.
void addTopTerms(const std::array<uint32_t, 3>& db, const uint64_t (&leaves)[3][3], const uint64_t (&atTop)[3][9],
                 QuadTally& t) {
    for (int m = 0; m < 3; ++m) {
        for (int x = 0; x < 3; ++x)
            for (int y = 0; y < 3; ++y)
                if (leaves[m][y]) t.path[x][m][y] += UInt128{db[x] - (x == m ? 1u : 0u)} * leaves[m][y];
        for (int p = 0; p < 9; ++p)
            if (atTop[m][p])
                for (int x = 0; x < 3; ++x) t.pawAtTop[m][p][x] += UInt128{atTop[m][p]} * db[x];
    }
}

// Everything top node b counts. The hot kernel: one scan of each lower neighbour's list.
void countAtTop(const Ranked& r, uint32_t b, Scratch& s, QuadTally& t) {
    const uint32_t* e = r.entries.data();
    uint8_t* state = s.state.data();
    const uint64_t begin = r.start[b], end = r.start[b + 1];
    addNodeTerms(r.degree[b], t);
    for (uint64_t x = begin; x < end; ++x) state[e[x] >> 2] = static_cast<uint8_t>(e[x] & 3);
    uint64_t leaves[3][3] = {};  // [t_bc][t]: sum over c of c's other neighbours of type t
    uint64_t atTop[3][9] = {};
    for (uint64_t x = begin; x < begin + r.lower[b]; ++x) {
        const uint32_t c = e[x] >> 2, tbc = e[x] & 3, tcb = flipType(tbc);
        const std::array<uint32_t, 3>& dc = r.degree[c];
        for (uint32_t y = 0; y < 3; ++y) leaves[tbc - 1][y] += dc[y] - (y + 1 == tcb ? 1u : 0u);
        uint32_t tri[9] = {};
        const uint32_t wedgeRow = (tbc - 1) * 3;
        s.common.clear();
        // c's list in three runs: below c, between c and b, above b (b itself skipped).
        const uint64_t cBegin = r.start[c], cSplit = cBegin + r.lower[c], cEnd = r.start[c + 1];
        for (uint64_t y = cBegin; y < cSplit; ++y) {
            const uint32_t w = e[y] >> 2, tcw = e[y] & 3;
            addWedge(s, t, w, wedgeRow + flipType(tcw) - 1);
            const uint32_t mw = state[w] & 3;
            if (!mw) continue;
            ++tri[(mw - 1) * 3 + tcw - 1];
            state[w] = static_cast<uint8_t>(state[w] | tcw << 2);
            s.common.push_back(w);
        }
        uint64_t y = cSplit;
        for (; (e[y] >> 2) != b; ++y) {
            const uint32_t w = e[y] >> 2, tcw = e[y] & 3;
            addWedge(s, t, w, wedgeRow + flipType(tcw) - 1);
            if (const uint32_t mw = state[w] & 3) ++tri[(mw - 1) * 3 + tcw - 1];
        }
        for (++y; y < cEnd; ++y) {
            const uint32_t w = e[y] >> 2, tcw = e[y] & 3;
            if (const uint32_t mw = state[w] & 3) ++tri[(mw - 1) * 3 + tcw - 1];
        }
        if (!s.common.empty()) listCliques(r, tbc, s, t);
        addTriangleTerms(tbc, tri, dc, atTop, t);
    }
    flushCycles(s, t);
    addTopTerms(r.degree[b], leaves, atTop, t);
    for (uint64_t x = begin; x < end; ++x) state[e[x] >> 2] = 0;
}

// The tally of the top nodes of share.rank's block of the work-balanced split into
// share.ranks blocks (all of them for share 0 of 1), on share.threads workers.
QuadTally tallyShare(const Ranked& r, const RankShare& share) {
    const uint32_t a = static_cast<uint32_t>(r.degree.size());
    const int workers = share.threads > 0 ? share.threads : availableProcessors();
    const std::vector<uint64_t> work = topNodeWork(r);
    const std::vector<uint32_t> blocks = splitByWork(work, share.ranks);
    const uint32_t lo = blocks[static_cast<size_t>(share.rank)], hi = blocks[static_cast<size_t>(share.rank) + 1];
    std::vector<uint32_t> bounds = splitByWork(std::vector<uint64_t>(work.begin() + lo, work.begin() + hi),
                                               workers == 1 ? 1 : 16 * workers);
    for (uint32_t& b : bounds) b += lo;
    std::vector<std::unique_ptr<QuadTally>> tallies(static_cast<size_t>(workers));
    std::vector<std::unique_ptr<Scratch>> scratch(static_cast<size_t>(workers));
    runTasks(static_cast<int>(bounds.size() - 1), workers, [&](int task, int worker) {
        if (!tallies[worker]) {
            tallies[worker] = std::make_unique<QuadTally>();
            scratch[worker] = std::make_unique<Scratch>(a);
        }
        for (uint32_t b = bounds[task]; b < bounds[task + 1]; ++b) countAtTop(r, b, *scratch[worker], *tallies[worker]);
    });
    QuadTally sum;
    for (const auto& t : tallies)
        if (t) addTally(sum, *t);
    return sum;
}

// The class of the labelled graph of the given pairs {x, y, type of (x, y) from x}.
int classOf(std::initializer_list<std::array<uint32_t, 3>> pairs) {
    int code = 0;
    for (const auto& p : pairs) {
        if (p[2] & 1) code |= 1 << quadPairBit(static_cast<int>(p[0]), static_cast<int>(p[1]));
        if (p[2] & 2) code |= 1 << quadPairBit(static_cast<int>(p[1]), static_cast<int>(p[0]));
    }
    return quadClassOfCode(code);
}

// The copy counts of every class from the tally, on n nodes.
QuadCounts copyCounts(const QuadTally& t, uint64_t n) {
    QuadCounts c{};
    QuadCounts paws{}, triangles{};
    for (uint32_t x = 1; x < 4; ++x)
        for (uint32_t y = 1; y < 4; ++y)
            for (uint32_t z = 1; z < 4; ++z) {
                if (x <= y && y <= z) c[classOf({{0, 1, x}, {0, 2, y}, {0, 3, z}})] += t.star[x - 1][y - 1][z - 1];
                const UInt128 closed = t.triangle[y - 1][(x - 1) * 3 + z - 1];
                c[classOf({{1, 0, x}, {1, 2, y}, {2, 3, z}})] += t.path[x - 1][y - 1][z - 1] - closed;
            }
    for (uint32_t m = 1; m < 4; ++m)
        for (uint32_t p = 0; p < 9; ++p) {
            const uint32_t tbw = p / 3 + 1, tcw = p % 3 + 1;
            const UInt128 closed = t.triangle[m - 1][p];
            triangles[classOf({{0, 1, m}, {0, 2, tbw}, {1, 2, tcw}})] += closed;
            for (uint32_t x = 1; x < 4; ++x) {
                const UInt128 atTop = t.pawAtTop[m - 1][p][x - 1] - closed * ((m == x) + (tbw == x));
                const UInt128 atLower = t.pawAtLower[m - 1][p][x - 1] - closed * ((flipType(m) == x) + (tcw == x));
                paws[classOf({{0, 1, m}, {0, 2, tbw}, {1, 2, tcw}, {0, 3, x}})] += atTop;
                paws[classOf({{0, 1, m}, {0, 2, tbw}, {1, 2, tcw}, {1, 3, x}})] += atLower;
            }
            for (uint32_t q = p; q < 9; ++q)
                c[classOf({{0, 1, m}, {0, 2, tbw}, {1, 2, tcw}, {0, 3, q / 3 + 1}, {1, 3, q % 3 + 1}})] +=
                    t.diamond[m - 1][p][q];
        }
    for (uint32_t p = 0; p < 9; ++p)
        for (uint32_t q = p; q < 9; ++q)
            c[classOf({{0, 1, p / 3 + 1}, {2, 1, p % 3 + 1}, {0, 3, q / 3 + 1}, {2, 3, q % 3 + 1}})] += t.cycle[p][q];
    for (int code = 0; code < kQuadCodeCount; ++code) c[quadClassOfCode(code)] += t.clique[code];
    const UInt128 others = n < 3 ? 0 : n - 3;
    for (int k = 0; k < kQuadClassCount; ++k) c[k] += paws[k] / 2 + triangles[k] / 3 * others;
    UInt128 sharing[3] = {};  // pairs of linked pairs at a node: one way twice, one way and mutual, mutual twice
    for (uint32_t x = 1; x < 4; ++x)
        for (uint32_t y = x; y < 4; ++y) {
            c[classOf({{0, 1, x}, {0, 2, y}})] += t.wedge[x - 1][y - 1] * others;
            sharing[(x == 3) + (y == 3)] += t.wedge[x - 1][y - 1];
        }
    const UInt128 oneWay = t.degreeSum[0], mutual = t.degreeSum[2] / 2;
    const UInt128 pairsOfOthers = n < 2 ? 0 : choose2(UInt128{n - 2});
    c[classOf({{0, 1, 1}})] += oneWay * pairsOfOthers;
    c[classOf({{0, 1, 3}})] += mutual * pairsOfOthers;
    c[classOf({{0, 1, 1}, {2, 3, 1}})] += choose2(oneWay) - sharing[0];
    c[classOf({{0, 1, 1}, {2, 3, 3}})] += oneWay * mutual - sharing[1];
    c[classOf({{0, 1, 3}, {2, 3, 3}})] += choose2(mutual) - sharing[2];
    c[quadClassOfCode(0)] += choose4(n);
    return c;
}

// The induced counts from the copy counts, the classes with the most skeleton edges first.
QuadCounts inducedCounts(const QuadCounts& copies) {
    std::array<int, kQuadClassCount> order{};
    for (int k = 0; k < kQuadClassCount; ++k) order[k] = k;
    std::stable_sort(order.begin(), order.end(),
                     [](int x, int y) { return quadSkeletonEdges(x) > quadSkeletonEdges(y); });
    QuadCounts induced{};
    for (int x = 0; x < kQuadClassCount; ++x) {
        const int k = order[x];
        UInt128 count = copies[k];
        for (int y = 0; y < x; ++y)
            if (const int m = quadContainment(k, order[y])) count -= UInt128{static_cast<unsigned>(m)} * induced[order[y]];
        induced[k] = count;
    }
    return induced;
}

}  // namespace

QuadCounts quadCensus(const Network& net, uint64_t nodeCount, int threads) {
    const uint64_t n = std::max<uint64_t>(nodeCount, static_cast<uint64_t>(net.activeCount()));
    Ranked ranked;
    buildRanked(net, ranked);
    const QuadTally tally = tallyShare(ranked, {0, 1, threads});
    return inducedCounts(copyCounts(tally, n));
}

std::vector<uint64_t> quadCensusShare(const Network& net, const RankShare& share) {
    checkShare(share);
    Ranked ranked;
    buildRanked(net, ranked);
    std::unique_ptr<QuadTally> tally = std::make_unique<QuadTally>(tallyShare(ranked, share));
    std::vector<uint64_t> words;
    forEachCount(*tally, [&](UInt128& x) { words.insert(words.end(), {static_cast<uint64_t>(x), static_cast<uint64_t>(x >> 64)}); },
                 [&](uint64_t& x) { words.push_back(x); });
    return words;
}

size_t quadCensusShareWords() {
    QuadTally t;
    size_t words = 0;
    forEachCount(t, [&](UInt128&) { words += 2; }, [&](uint64_t&) { ++words; });
    return words;
}

QuadCounts quadCensusOfShares(const Network& net, uint64_t nodeCount, const std::vector<uint64_t>& words) {
    const uint64_t n = std::max<uint64_t>(nodeCount, static_cast<uint64_t>(net.activeCount()));
    const size_t each = quadCensusShareWords();
    if (words.empty() || words.size() % each != 0) throw std::invalid_argument("not whole shares of the 4-node census");
    std::unique_ptr<QuadTally> sum = std::make_unique<QuadTally>(), part = std::make_unique<QuadTally>();
    for (size_t at = 0; at < words.size(); at += each) {
        size_t x = at;
        forEachCount(*part, [&](UInt128& v) { v = UInt128{words[x]} | UInt128{words[x + 1]} << 64, x += 2; },
                     [&](uint64_t& v) { v = words[x++]; });
        addTally(*sum, *part);
    }
    return inducedCounts(copyCounts(*sum, n));
}

}  // namespace velquor
