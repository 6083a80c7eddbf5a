// Four-node roles (see quad_roles.h): the position tables derived from the class table, and
// the per-node counts by the 4-node census's method.
//
// Tables. Each connected class's representative is relabelled by the 24 permutations; those
// that keep it give its node orbits, the positions. Every labelled code is mapped onto its
// representative to read the position of each of its nodes. The containment table of
// positions (how many subsets of a container's skeleton edges, each kept pair with both of
// its links, form a graph in which the container's node holds a given position) is read off
// the representatives as the census's class containment is. Nothing is typed by hand.
//
// Counting. As in the census, each node's copies of every typed skeleton are counted, now
// per node position (a copy: linked pairs of the network forming the skeleton with exactly
// its link directions; the other pairs of the four nodes anything), and one back-substitution
// per node through the position containment table turns them into the counts of connected
// 4-node sets. Copies by skeleton and node:
//   star     centre from its typed degrees; leaf from its neighbour's degrees
//   path     end: over its neighbours b, the sums W_b over b's neighbours c of c's other
//            neighbours, less the walks back to the end (c = end) and the triangles (the
//            fourth node the end itself); middle: per linked pair, degree products less the
//            pair's triangles
//   tailed triangle  the node of the tail's link from its typed triangle counts T and
//            degrees; the tail's end from its neighbours' T less the triangles on the link;
//            the other two from each pair's triangle histogram and degrees
//   diamond  diagonal ends from the diagonal's triangle histogram; the other two from the
//            histogram too, one credit per triangle of the diagonal
//   cycle    at its top-ranked node b, by the histogram of wedges b - u - w per opposite
//            node w: b and w from pairs of wedges, each middle u from the other wedges to w
//   complete listed (the census's 4-clique listing), each of the four nodes credited
// The pair scans are the census's: every linked pair (b, c), c ranked below b, once at b,
// by one scan of c's list against marks of b's neighbours.
//
// Arithmetic is modulo 2^64 (unsigned): every term is a sum or product of integers with no
// division but the exact binomials of degrees, and the back-substitution is unitriangular,
// so the results are exact whenever the true counts are below 2^64, which the bound of the
// header guarantees. Intermediate copy counts may wrap; the differences come out right.
//
// Pair types are local, as in the degree order: from x toward y, 1 x -> y only, 2 y -> x
// only, 3 both. A triangle bin of a pair (b, c) with a common neighbour w is
// 3 (t_bw - 1) + (t_cw - 1); a wedge bin of b - u - w is 3 (t_bu - 1) + (t_wu - 1).
#include "quad_roles.h"

#include <sys/mman.h>

#include <algorithm>
#include <array>
#include <initializer_list>
#include <memory>
#include <stdexcept>

#include "degree_order.h"
#include "parallel_count.h"
#include "quad_classes.h"
#include "threads.h"
#include "uint128.h"

namespace velquor {

namespace {

constexpr int kPositions = kQuadPositionCount;

// Both links' bits of the pair (i, j).
int pairMask(int i, int j) { return 1 << quadPairBit(i, j) | 1 << quadPairBit(j, i); }

int codeOfBits(const std::string& bits) {
    int code = 0;
    for (char ch : bits) code = code << 1 | (ch == '1');
    return code;
}

struct PositionTables {
    std::vector<QuadPositionInfo> info;
    std::vector<int8_t> orbitSize;
    std::array<std::array<int16_t, 4>, kQuadCodeCount> positionOf{};
    // Containment by container: the patterns of column o are
    // columnEntries[columnStart[o] .. columnStart[o + 1]), each {pattern, multiplicity}.
    std::vector<uint32_t> columnStart;
    std::vector<std::array<uint16_t, 2>> columnEntries;
    std::vector<uint16_t> order;  // positions by their class's skeleton edges, most first
    // Row entries that hold W (9) and T (27) while a count needs them (see Work).
    std::array<uint16_t, 9> wSlot{};
    std::array<uint16_t, 27> tSlot{};
};

PositionTables buildPositionTables() {
    PositionTables t;
    std::vector<std::array<int, 4>> positionOfRepNode(kQuadConnectedClassCount);
    std::vector<int> representative(kQuadConnectedClassCount);
    for (int k = 0; k < kQuadConnectedClassCount; ++k) {
        const int rep = codeOfBits(quadClass(k).representative);
        representative[k] = rep;
        int orbit[4] = {0, 1, 2, 3};  // the smallest node each node is taken to by a relabelling keeping rep
        int to[4] = {0, 1, 2, 3};
        do
            if (quadRelabel(rep, to) == rep)
                for (int x = 0; x < 4; ++x) orbit[x] = std::min(orbit[x], to[x]);
        while (std::next_permutation(to, to + 4));
        int position = 0;
        for (int x = 0; x < 4; ++x) {
            if (orbit[x] != x) {
                positionOfRepNode[k][x] = positionOfRepNode[k][orbit[x]];
                continue;
            }
            std::string nodes;
            for (int y = 0; y < 4; ++y)
                if (orbit[y] == x) nodes += static_cast<char>('a' + y);
            const int index = static_cast<int>(t.info.size());
            t.info.push_back(QuadPositionInfo{k, ++position, nodes,
                                              std::to_string(k + 1) + ":" + quadClass(k).representative + ":" + nodes});
            t.orbitSize.push_back(static_cast<int8_t>(nodes.size()));
            positionOfRepNode[k][x] = index;
        }
    }
    for (int code = 0; code < kQuadCodeCount; ++code) {
        const int k = quadClassOfCode(code);
        t.positionOf[code].fill(-1);
        if (k >= kQuadConnectedClassCount) continue;
        int to[4] = {0, 1, 2, 3};
        while (quadRelabel(code, to) != representative[k]) std::next_permutation(to, to + 4);
        for (int x = 0; x < 4; ++x) t.positionOf[code][x] = static_cast<int16_t>(positionOfRepNode[k][to[x]]);
    }
    const int pairs[6][2] = {{0, 1}, {0, 2}, {0, 3}, {1, 2}, {1, 3}, {2, 3}};
    const int count = static_cast<int>(t.info.size());
    t.columnStart.push_back(0);
    for (int o = 0; o < count; ++o) {
        const int k = t.info[o].classIndex, rep = representative[k];
        const int node = t.info[o].nodes[0] - 'a';
        std::vector<int> multiplicity(static_cast<size_t>(count), 0);
        int linked = 0;  // the skeleton's pairs, as bits 0 .. 5 over `pairs`
        for (int p = 0; p < 6; ++p)
            if (rep & pairMask(pairs[p][0], pairs[p][1])) linked |= 1 << p;
        for (int subset = 0; subset < linked; ++subset) {  // every proper subset of the skeleton
            if ((subset & linked) != subset) continue;
            int keep = 0;
            for (int p = 0; p < 6; ++p)
                if (subset >> p & 1) keep |= pairMask(pairs[p][0], pairs[p][1]);
            const int part = rep & keep;
            const int pattern = t.positionOf[part][node];
            if (pattern >= 0) ++multiplicity[pattern];
        }
        for (int p = 0; p < count; ++p)
            if (multiplicity[p]) t.columnEntries.push_back({static_cast<uint16_t>(p), static_cast<uint16_t>(multiplicity[p])});
        t.columnStart.push_back(static_cast<uint32_t>(t.columnEntries.size()));
    }
    // W in the first positions of the complete classes, which only the clique listing credits,
    // after W is done with; T in the positions of the tailed triangles' node of degree 3,
    // which only the last pass credits, after T is done with.
    size_t w = 0, tri = 0;
    for (int o = 0; o < count; ++o) {
        const std::string skeleton = quadClass(t.info[o].classIndex).skeleton;
        if (skeleton == "complete" && w < t.wSlot.size()) t.wSlot[w++] = static_cast<uint16_t>(o);
        if (skeleton == "tailed triangle" && tri < t.tSlot.size()) {
            const int rep = representative[t.info[o].classIndex], node = t.info[o].nodes[0] - 'a';
            int degree = 0;
            for (int y = 0; y < 4; ++y)
                if (y != node && (rep & pairMask(node, y))) ++degree;
            if (degree == 3) t.tSlot[tri++] = static_cast<uint16_t>(o);
        }
    }
    for (int o = 0; o < count; ++o) t.order.push_back(static_cast<uint16_t>(o));
    std::stable_sort(t.order.begin(), t.order.end(), [&t](int x, int y) {
        return quadSkeletonEdges(t.info[x].classIndex) > quadSkeletonEdges(t.info[y].classIndex);
    });
    return t;
}

const PositionTables& tables() {
    static const PositionTables t = buildPositionTables();
    return t;
}

// The code bits of the pair (i, j) with local type t from i, by [i][j][t].
struct TypeBits {
    int bits[4][4][4] = {};
    TypeBits() {
        for (int i = 0; i < 4; ++i)
            for (int j = 0; j < 4; ++j)
                if (i != j)
                    for (int t = 1; t < 4; ++t)
                        bits[i][j][t] = ((t & 1) ? 1 << quadPairBit(i, j) : 0) | ((t & 2) ? 1 << quadPairBit(j, i) : 0);
    }
};
const TypeBits kTypeBits;

inline int pairBits(int i, int j, uint32_t t) { return kTypeBits.bits[i][j][t]; }

// The code of the labelled graph of the given pairs {x, y, type from x}.
inline int codeOf(std::initializer_list<std::array<uint32_t, 3>> pairs) {
    int code = 0;
    for (const auto& p : pairs) code |= pairBits(static_cast<int>(p[0]), static_cast<int>(p[1]), p[2]);
    return code;
}

uint64_t choose2(uint64_t x) { return x < 2 ? 0 : x * (x - 1) / 2; }
uint64_t choose3(uint64_t x) {
    if (x < 3) return 0;
    uint64_t f[3] = {x, x - 1, x - 2};
    f[f[0] % 2 ? 1 : 0] /= 2;
    f[f[0] % 3 == 0 ? 0 : f[1] % 3 == 0 ? 1 : 2] /= 3;
    return f[0] * f[1] * f[2];
}

// A triangle at a node x with other nodes y, z, by the types (t_xy, t_xz, t_yz): index
// 9 (t_xy - 1) + 3 (t_xz - 1) + (t_yz - 1), kept as the smaller of the index of (y, z) and
// of (z, y), so that each triangle has one index at each of its nodes.
constexpr int kTrianglePatterns = 27;
int triangleIndex(uint32_t txy, uint32_t txz, uint32_t tyz) { return static_cast<int>(9 * (txy - 1) + 3 * (txz - 1) + tyz - 1); }
struct TriangleCanon {
    int8_t canon[kTrianglePatterns];
    TriangleCanon() {
        for (uint32_t a = 1; a < 4; ++a)
            for (uint32_t b = 1; b < 4; ++b)
                for (uint32_t c = 1; c < 4; ++c)
                    canon[triangleIndex(a, b, c)] = static_cast<int8_t>(std::min(triangleIndex(a, b, c), triangleIndex(b, a, flipType(c))));
    }
};
const TriangleCanon kTriangleCanon;

// The counts being made: one row of copy counts per rank (in the result's place of the
// rank's compact node). W_b[t_bc - 1][t_cd - 1] and T_x (by canonical triangle index) are
// kept in entries of the rows that no copy is credited to while they are in use, so they
// take no memory of their own: W until the star and path-end pass is done, T from the pair
// scans to the last pass, each entry zeroed when given back.
struct Work {
    const Ranked& r;
    uint64_t* result;
    const PositionTables* positions;
    uint64_t* row(uint32_t rank) const { return result + static_cast<size_t>(r.node[rank]) * kPositions; }
    uint64_t& w(uint32_t rank, uint32_t i) const { return row(rank)[positions->wSlot[i]]; }
    uint64_t& t(uint32_t rank, int i) const { return row(rank)[positions->tSlot[static_cast<size_t>(i)]]; }
};

template <bool kShared>
inline void add(uint64_t& to, uint64_t value) {
    if constexpr (kShared)
        __atomic_fetch_add(&to, value, __ATOMIC_RELAXED);
    else
        to += value;
}

template <bool kShared>
inline void credit(const Work& work, uint32_t rank, int code, int node, uint64_t value) {
    if (value) add<kShared>(work.row(rank)[work.positions->positionOf[code][node]], value);
}

// W_b of every rank in lo .. hi-1.
void fillPathSums(const Work& work, uint32_t lo, uint32_t hi) {
    const Ranked& r = work.r;
    for (uint32_t b = lo; b < hi; ++b) {
        std::array<uint64_t, 9> w{};
        for (uint64_t x = r.start[b]; x < r.start[b + 1]; ++x) {
            const uint32_t c = r.entries[x] >> 2, tbc = r.entries[x] & 3, tcb = flipType(tbc);
            for (uint32_t t3 = 1; t3 < 4; ++t3) w[(tbc - 1) * 3 + t3 - 1] += r.degree[c][t3 - 1] - (tcb == t3);
        }
        for (uint32_t i = 0; i < 9; ++i) work.w(b, i) = w[i];
    }
}

// The star and path-end copies of the ranks lo .. hi-1 (each writes its own row only).
void countFromDegrees(const Work& work, uint32_t lo, uint32_t hi) {
    const Ranked& r = work.r;
    for (uint32_t v = lo; v < hi; ++v) {
        const std::array<uint32_t, 3>& dv = r.degree[v];
        for (uint32_t x = 1; x < 4; ++x)
            for (uint32_t y = x; y < 4; ++y)
                for (uint32_t z = y; z < 4; ++z) {
                    const uint64_t dx = dv[x - 1], dy = dv[y - 1], dz = dv[z - 1];
                    const uint64_t n = x == z ? choose3(dx) : x == y ? choose2(dx) * dz : y == z ? dx * choose2(dy) : dx * dy * dz;
                    credit<false>(work, v, codeOf({{0, 1, x}, {0, 2, y}, {0, 3, z}}), 0, n);
                }
        for (uint64_t e = r.start[v]; e < r.start[v + 1]; ++e) {
            const uint32_t c = r.entries[e] >> 2, tvc = r.entries[e] & 3, tcv = flipType(tvc);
            std::array<uint64_t, 3> dc{r.degree[c][0], r.degree[c][1], r.degree[c][2]};
            --dc[tcv - 1];
            for (uint32_t y = 1; y < 4; ++y)
                for (uint32_t z = y; z < 4; ++z)
                    credit<false>(work, v, codeOf({{0, 1, tcv}, {0, 2, y}, {0, 3, z}}), 1,
                                  y == z ? choose2(dc[y - 1]) : dc[y - 1] * dc[z - 1]);
            for (uint32_t tbc = 1; tbc < 4; ++tbc)
                for (uint32_t t3 = 1; t3 < 4; ++t3) {
                    uint64_t n = work.w(c, (tbc - 1) * 3 + t3 - 1);
                    if (tbc == tcv) n -= dv[t3 - 1] - (tvc == t3);
                    credit<false>(work, v, codeOf({{0, 1, tvc}, {1, 2, tbc}, {2, 3, t3}}), 0, n);
                }
        }
    }
}

// The triangle pattern (t_xy, t_xz, t_yz) of a triangle index.
void trianglePattern(int index, uint32_t& ty, uint32_t& tz, uint32_t& tyz) {
    ty = static_cast<uint32_t>(index / 9 + 1);
    tz = static_cast<uint32_t>(index / 3 % 3 + 1);
    tyz = static_cast<uint32_t>(index % 3 + 1);
}

// The tailed-triangle copies at the tail's end, of the ranks lo .. hi-1, from the finished
// triangle counts T of their neighbours.
void countTailEnds(const Work& work, uint32_t lo, uint32_t hi) {
    const Ranked& r = work.r;
    for (uint32_t v = lo; v < hi; ++v)
        for (uint64_t e = r.start[v]; e < r.start[v + 1]; ++e) {
            const uint32_t a = r.entries[e] >> 2, tav = flipType(r.entries[e] & 3);
            for (int i = 0; i < kTrianglePatterns; ++i) {
                const uint64_t n = work.t(a, i);
                if (!n) continue;
                uint32_t ty, tz, tyz;
                trianglePattern(i, ty, tz, tyz);
                credit<false>(work, v, codeOf({{0, 1, ty}, {0, 2, tz}, {1, 2, tyz}, {0, 3, tav}}), 3, n);
            }
        }
}

// The tailed-triangle copies at the tail's node, of the ranks lo .. hi-1, from their own
// T, which is given back (every tail's end has read it).
void countTailNodes(const Work& work, uint32_t lo, uint32_t hi) {
    const Ranked& r = work.r;
    for (uint32_t v = lo; v < hi; ++v) {
        uint64_t tv[kTrianglePatterns];
        for (int i = 0; i < kTrianglePatterns; ++i) {
            tv[i] = work.t(v, i);
            work.t(v, i) = 0;
        }
        const std::array<uint32_t, 3>& dv = r.degree[v];
        for (int i = 0; i < kTrianglePatterns; ++i) {
            if (!tv[i]) continue;
            uint32_t ty, tz, tyz;
            trianglePattern(i, ty, tz, tyz);
            for (uint32_t t = 1; t < 4; ++t)
                credit<false>(work, v, codeOf({{0, 1, ty}, {0, 2, tz}, {1, 2, tyz}, {0, 3, t}}), 0,
                              tv[i] * (dv[t - 1] - (ty == t) - (tz == t)));
        }
    }
}

// One worker's state: a byte per rank (bits 0-1 the type from the top node b, bits 2-3 the
// type from c on the common neighbours below c while c is scanned) and the index of each
// opposite node's wedge histogram (kNone when it has none) of the current top node.
constexpr uint32_t kNone = UINT32_MAX;

struct Scratch {
    std::vector<uint8_t> state;
    std::vector<uint32_t> histogramOf;
    std::vector<std::array<uint32_t, 9>> histograms;
    std::vector<uint32_t> touched;
    std::vector<std::array<uint32_t, 2>> common;  // every common neighbour of b and c, with its bin
    std::vector<uint32_t> commonBelow;            // those below c, in rank order
    explicit Scratch(uint32_t a) : state(a, 0), histogramOf(a, kNone) {}
};

// The 4-cliques b > c > w > x among the common neighbours of b and c below c.
template <bool kShared>
void listCliques(const Work& work, uint32_t b, uint32_t c, uint32_t tbc, Scratch& s) {
    const Ranked& r = work.r;
    const uint32_t* e = r.entries.data();
    uint8_t* state = s.state.data();
    const int bc = pairBits(0, 1, tbc);
    auto add4 = [&](int bcw, uint32_t w, uint32_t x, uint32_t twx) {
        const uint32_t mx = state[x];
        const int code = bcw | pairBits(0, 3, mx & 3) | pairBits(1, 3, mx >> 2 & 3) | pairBits(2, 3, twx);
        const std::array<int16_t, 4>& at = work.positions->positionOf[code];
        add<kShared>(work.row(b)[at[0]], 1);
        add<kShared>(work.row(c)[at[1]], 1);
        add<kShared>(work.row(w)[at[2]], 1);
        add<kShared>(work.row(x)[at[3]], 1);
    };
    for (size_t i = 1; i < s.commonBelow.size(); ++i) {
        const uint32_t w = s.commonBelow[i], mw = state[w];
        const int bcw = bc | pairBits(0, 2, mw & 3) | pairBits(1, 2, mw >> 2 & 3);
        const uint32_t* lo = e + r.start[w];
        const uint32_t* hi = lo + r.lower[w];
        if (i * 16 < r.lower[w]) {
            for (size_t k = 0; k < i && lo < hi; ++k) {
                const uint32_t x = s.commonBelow[k];
                lo = std::lower_bound(lo, hi, x << 2);
                if (lo < hi && (*lo >> 2) == x) add4(bcw, w, x, *lo & 3);
            }
        } else {
            for (; lo < hi; ++lo)
                if (state[*lo >> 2] & 12) add4(bcw, w, *lo >> 2, *lo & 3);
        }
    }
    for (const uint32_t w : s.commonBelow) state[w] = static_cast<uint8_t>(state[w] & 0xf3);
}

// The copies the pair (b, c) gives from its triangle histogram, to b, c and the common
// neighbours.
template <bool kShared>
void creditPair(const Work& work, uint32_t b, uint32_t c, uint32_t tbc, const uint32_t (&tri)[9], const Scratch& s) {
    const Ranked& r = work.r;
    const uint32_t tcb = flipType(tbc);
    const std::array<uint32_t, 3>& db = r.degree[b];
    const std::array<uint32_t, 3>& dc = r.degree[c];
    for (uint32_t t1 = 1; t1 < 4; ++t1)
        for (uint32_t t3 = 1; t3 < 4; ++t3) {
            const uint64_t n = uint64_t{db[t1 - 1] - (tbc == t1)} * (dc[t3 - 1] - (tcb == t3)) - tri[(t1 - 1) * 3 + t3 - 1];
            const int code = codeOf({{1, 0, t1}, {1, 2, tbc}, {2, 3, t3}});
            credit<kShared>(work, b, code, 1, n);
            credit<kShared>(work, c, code, 2, n);
        }
    for (uint32_t p = 0; p < 9; ++p) {
        if (!tri[p]) continue;
        const uint32_t tbw = p / 3 + 1, tcw = p % 3 + 1;
        // Paths b - c - w - b and c - b - w - c are no paths: taken out of the ends' walks.
        credit<kShared>(work, b, codeOf({{0, 1, tbc}, {1, 2, tcw}, {2, 3, flipType(tbw)}}), 0, 0 - uint64_t{tri[p]});
        credit<kShared>(work, c, codeOf({{0, 1, tcb}, {1, 2, tbw}, {2, 3, flipType(tcw)}}), 0, 0 - uint64_t{tri[p]});
        // Tailed triangles: b as a triangle node beside the tail's node c, and c beside b;
        // b as the tail's end at c is no copy (b is in the triangle), nor c at b.
        for (uint32_t t = 1; t < 4; ++t) {
            credit<kShared>(work, b, codeOf({{0, 1, tcb}, {0, 2, tcw}, {1, 2, tbw}, {0, 3, t}}), 1,
                            uint64_t{tri[p]} * (dc[t - 1] - (tcb == t) - (tcw == t)));
            credit<kShared>(work, c, codeOf({{0, 1, tbc}, {0, 2, tbw}, {1, 2, tcw}, {0, 3, t}}), 1,
                            uint64_t{tri[p]} * (db[t - 1] - (tbc == t) - (tbw == t)));
        }
        credit<kShared>(work, b, codeOf({{0, 1, tcb}, {0, 2, tcw}, {1, 2, tbw}, {0, 3, tcb}}), 3, 0 - uint64_t{tri[p]});
        credit<kShared>(work, c, codeOf({{0, 1, tbc}, {0, 2, tbw}, {1, 2, tcw}, {0, 3, tbc}}), 3, 0 - uint64_t{tri[p]});
        // Diamonds with the diagonal (b, c).
        for (uint32_t q = p; q < 9; ++q) {
            if (!tri[q]) continue;
            const uint64_t n = p == q ? choose2(tri[p]) : uint64_t{tri[p]} * tri[q];
            const int code = codeOf({{0, 1, tbc}, {0, 2, tbw}, {1, 2, tcw}, {0, 3, q / 3 + 1}, {1, 3, q % 3 + 1}});
            credit<kShared>(work, b, code, 0, n);
            credit<kShared>(work, c, code, 1, n);
        }
    }
    for (const auto& [w, p] : s.common) {
        const uint32_t tbw = p / 3 + 1, tcw = p % 3 + 1;
        add<kShared>(work.t(w, kTriangleCanon.canon[triangleIndex(flipType(tbw), flipType(tcw), tbc)]), 1);
        const int base = pairBits(0, 1, tbc) | pairBits(0, 2, tbw) | pairBits(1, 2, tcw);
        for (uint32_t q = 0; q < 9; ++q) {
            const uint32_t n = tri[q] - (p == q);
            if (n) credit<kShared>(work, w, base | pairBits(0, 3, q / 3 + 1) | pairBits(1, 3, q % 3 + 1), 2, n);
        }
    }
}

// The cycle code of top node 0, middles 1 and 3 and opposite node 2, by wedge bins.
inline int cycleCode(uint32_t p, uint32_t q) {
    return pairBits(0, 1, p / 3 + 1) | pairBits(2, 1, p % 3 + 1) | pairBits(0, 3, q / 3 + 1) | pairBits(2, 3, q % 3 + 1);
}

// The 4-cycles whose top-ranked node is b, from its wedges' histograms.
template <bool kShared>
void creditCycles(const Work& work, uint32_t b, Scratch& s) {
    const Ranked& r = work.r;
    const uint32_t* e = r.entries.data();
    if (s.histograms.empty()) {
        for (const uint32_t w : s.touched) s.histogramOf[w] = kNone;
        s.touched.clear();
        return;
    }
    for (const uint32_t w : s.touched) {
        if (s.histogramOf[w] >= s.histograms.size()) continue;  // one wedge: no cycle
        const std::array<uint32_t, 9>& h = s.histograms[s.histogramOf[w]];
        for (uint32_t p = 0; p < 9; ++p) {
            if (!h[p]) continue;
            for (uint32_t q = p; q < 9; ++q) {
                if (!h[q]) continue;
                const uint64_t n = p == q ? choose2(h[p]) : uint64_t{h[p]} * h[q];
                const int code = cycleCode(p, q);
                credit<kShared>(work, b, code, 0, n);
                credit<kShared>(work, w, code, 2, n);
            }
        }
    }
    // The middles: each wedge b - c - w meets every other wedge to w.
    for (uint64_t x = r.start[b]; x < r.start[b] + r.lower[b]; ++x) {
        const uint32_t c = e[x] >> 2, tbc = e[x] & 3;
        uint64_t local[3][9] = {};
        bool any = false;
        for (uint64_t y = r.start[c]; y < r.start[c + 1] && (e[y] >> 2) < b; ++y) {
            const uint32_t w = e[y] >> 2;
            const uint32_t index = s.histogramOf[w];
            if (index >= s.histograms.size()) continue;  // one wedge only, or none
            const uint32_t twc = flipType(e[y] & 3);
            const std::array<uint32_t, 9>& h = s.histograms[index];
            for (uint32_t q = 0; q < 9; ++q) local[twc - 1][q] += h[q];
            --local[twc - 1][(tbc - 1) * 3 + twc - 1];
            any = true;
        }
        if (!any) continue;
        for (uint32_t k = 0; k < 3; ++k)
            for (uint32_t q = 0; q < 9; ++q)
                credit<kShared>(work, c, cycleCode((tbc - 1) * 3 + k, q), 1, local[k][q]);
    }
    for (const uint32_t w : s.touched) s.histogramOf[w] = kNone;
    s.touched.clear();
    s.histograms.clear();
}

// The histogram index of the single wedges: kSingle + bin, beyond any real index.
constexpr uint32_t kSingle = UINT32_MAX - 16;

inline void addWedge(Scratch& s, uint32_t w, uint32_t bin) {
    uint32_t& index = s.histogramOf[w];
    if (index == kNone) {
        index = kSingle + bin;
        s.touched.push_back(w);
        return;
    }
    if (index >= kSingle) {
        const uint32_t first = index - kSingle;
        index = static_cast<uint32_t>(s.histograms.size());
        s.histograms.push_back({});
        s.histograms.back()[first] = 1;
    }
    ++s.histograms[index][bin];
}

// Everything top node b counts: its pairs with lower neighbours and its 4-cycles.
template <bool kShared>
void countAtTop(const Work& work, uint32_t b, Scratch& s) {
    const Ranked& r = work.r;
    const uint32_t* e = r.entries.data();
    uint8_t* state = s.state.data();
    const uint64_t begin = r.start[b], end = r.start[b + 1];
    for (uint64_t x = begin; x < end; ++x) state[e[x] >> 2] = static_cast<uint8_t>(e[x] & 3);
    for (uint64_t x = begin; x < begin + r.lower[b]; ++x) {
        const uint32_t c = e[x] >> 2, tbc = e[x] & 3;
        uint32_t tri[9] = {};
        s.common.clear();
        s.commonBelow.clear();
        const uint64_t cBegin = r.start[c], cSplit = cBegin + r.lower[c], cEnd = r.start[c + 1];
        for (uint64_t y = cBegin; y < cSplit; ++y) {
            const uint32_t w = e[y] >> 2, tcw = e[y] & 3;
            addWedge(s, w, (tbc - 1) * 3 + flipType(tcw) - 1);
            const uint32_t mw = state[w] & 3;
            if (!mw) continue;
            const uint32_t p = (mw - 1) * 3 + tcw - 1;
            ++tri[p];
            s.common.push_back({w, p});
            state[w] = static_cast<uint8_t>(state[w] | tcw << 2);
            s.commonBelow.push_back(w);
        }
        uint64_t y = cSplit;
        for (; (e[y] >> 2) != b; ++y) {
            const uint32_t w = e[y] >> 2, tcw = e[y] & 3;
            addWedge(s, w, (tbc - 1) * 3 + flipType(tcw) - 1);
            if (const uint32_t mw = state[w] & 3) {
                const uint32_t p = (mw - 1) * 3 + tcw - 1;
                ++tri[p];
                s.common.push_back({w, p});
            }
        }
        for (++y; y < cEnd; ++y) {
            const uint32_t w = e[y] >> 2, tcw = e[y] & 3;
            if (const uint32_t mw = state[w] & 3) {
                const uint32_t p = (mw - 1) * 3 + tcw - 1;
                ++tri[p];
                s.common.push_back({w, p});
            }
        }
        if (!s.commonBelow.empty()) listCliques<kShared>(work, b, c, tbc, s);
        creditPair<kShared>(work, b, c, tbc, tri, s);
    }
    creditCycles<kShared>(work, b, s);
    for (uint64_t x = begin; x < end; ++x) state[e[x] >> 2] = 0;
}

// Ranges of ranks of about equal links, for the per-node passes.
std::vector<uint32_t> nodeRanges(const Ranked& r, int ranges) {
    std::vector<uint64_t> work(r.degree.size());
    for (size_t v = 0; v < work.size(); ++v) work[v] = 1 + r.start[v + 1] - r.start[v];
    return splitByWork(work, ranges);
}

// Runs body(lo, hi) over ranges of ranks on the workers.
template <class Body>
void overRanges(const std::vector<uint32_t>& bounds, int workers, const Body& body) {
    runTasks(static_cast<int>(bounds.size() - 1), workers,
             [&](int task, int) { body(bounds[static_cast<size_t>(task)], bounds[static_cast<size_t>(task) + 1]); });
}

void backSubstitute(uint64_t* x) {
    const PositionTables& t = tables();
    for (const uint16_t o : t.order) {
        const uint64_t value = x[o];
        if (!value) continue;
        for (uint32_t k = t.columnStart[o]; k < t.columnStart[o + 1]; ++k)
            x[t.columnEntries[k][0]] -= uint64_t{t.columnEntries[k][1]} * value;
    }
}

// Whether some count could reach 2^64: both bounds of the header do.
bool mayOverflow(const Ranked& r) {
    const UInt128 limit = UInt128{1} << 64;
    const uint64_t a = r.degree.size();
    uint64_t most = 0;
    for (size_t v = 0; v + 1 < r.start.size(); ++v) most = std::max<uint64_t>(most, r.start[v + 1] - r.start[v]);
    const UInt128 byDegree = UInt128{most} * most * most * 6;
    const UInt128 m = a < 1 ? 0 : a - 1;
    const UInt128 byNodes = m < 3 ? 0 : m * (m - 1) / 2 * (m - 2) / 3;
    return byDegree >= limit && byNodes >= limit;
}

// Room for `count` counts in `v`, in transparent huge pages where the system gives them on
// request: the result is hundreds of bytes per node, and its first touch in small pages
// costs more than much of the counting.
void reserveInLargePages(std::vector<uint64_t>& v, size_t count) {
    v.reserve(count);
#ifdef MADV_HUGEPAGE
    constexpr uintptr_t kLarge = uintptr_t{1} << 21;
    const uintptr_t begin = (reinterpret_cast<uintptr_t>(v.data()) + kLarge - 1) & ~(kLarge - 1);
    const uintptr_t end = (reinterpret_cast<uintptr_t>(v.data() + count)) & ~(kLarge - 1);
    if (begin < end) madvise(reinterpret_cast<void*>(begin), end - begin, MADV_HUGEPAGE);  // advice only
#endif
}

}  // namespace

const QuadPositionInfo& quadPosition(int position) { return tables().info[static_cast<size_t>(position)]; }

int quadPositionOf(int code, int node) { return tables().positionOf[static_cast<size_t>(code)][static_cast<size_t>(node)]; }

int quadPositionOrbitSize(int position) { return tables().orbitSize[static_cast<size_t>(position)]; }

std::vector<uint64_t> quadRoles(const Network& net, int threads) {
    tables();
    Ranked ranked;
    buildRanked(net, ranked);
    if (mayOverflow(ranked))
        throw std::overflow_error("four-node role counts could exceed 2^64 (a node with more than 1,450,000 neighbours "
                                  "among more than 4,840,000 nodes)");
    const uint32_t a = static_cast<uint32_t>(ranked.degree.size());
    std::vector<uint64_t> result;
    reserveInLargePages(result, static_cast<size_t>(a) * kPositions);
    result.resize(static_cast<size_t>(a) * kPositions, 0);
    const Work work{ranked, result.data(), &tables()};
    const int workers = std::max(1, std::min(threads > 0 ? threads : availableProcessors(), availableProcessors()));
    const std::vector<uint32_t> nodes = nodeRanges(ranked, workers == 1 ? 1 : 16 * workers);
    overRanges(nodes, workers, [&](uint32_t lo, uint32_t hi) { fillPathSums(work, lo, hi); });
    overRanges(nodes, workers, [&](uint32_t lo, uint32_t hi) {
        countFromDegrees(work, lo, hi);
    });
    overRanges(nodes, workers, [&](uint32_t lo, uint32_t hi) {  // W given back
        for (uint32_t v = lo; v < hi; ++v)
            for (uint32_t i = 0; i < 9; ++i) work.w(v, i) = 0;
    });
    const std::vector<uint32_t> tops = splitByWork(topNodeWork(ranked), workers == 1 ? 1 : 16 * workers);
    std::vector<std::unique_ptr<Scratch>> scratch(static_cast<size_t>(workers));
    runTasks(static_cast<int>(tops.size() - 1), workers, [&](int task, int worker) {
        if (!scratch[worker]) scratch[worker] = std::make_unique<Scratch>(a);
        for (uint32_t b = tops[task]; b < tops[task + 1]; ++b) {
            if (workers == 1)
                countAtTop<false>(work, b, *scratch[worker]);
            else
                countAtTop<true>(work, b, *scratch[worker]);
        }
    });
    scratch.clear();
    overRanges(nodes, workers, [&](uint32_t lo, uint32_t hi) { countTailEnds(work, lo, hi); });
    overRanges(nodes, workers, [&](uint32_t lo, uint32_t hi) { countTailNodes(work, lo, hi); });
    overRanges(nodes, workers, [&](uint32_t lo, uint32_t hi) {
        for (uint32_t v = lo; v < hi; ++v) backSubstitute(work.row(v));
    });
    return result;
}

}  // namespace velquor
