// Per-node roles (see roles.h): the role tables derived from the class table, and the
// counts by the census's own method.
//
// The role of each node of each triad code is derived once, on first use, by trying the
// six relabellings of the codes (triad-code bit weights as in census.h: 128 i->j, 64 i->k,
// 32 j->i, 8 j->k, 4 k->i, 2 k->j). Only the names and drawings are written by hand.
//
// Counting. Closed triples (all three pairs linked) are listed one by one, as the census
// lists them (whole networks in degree order where the table has the lists; ranges from
// their first node; dense tables by popcounts over bit rows), and credited to their three
// nodes. Open triples (two linked pairs) are never
// listed: they are the wedges of two linked pairs at a centre node, counted from neighbour
// counts by link direction. A centre's wedges are the pairs of its neighbours; an end x
// of a wedge x - c - w is credited once for every neighbour w != x of each neighbour c of
// x. Both counts take in the closed triples too (a closed triple is one pair of
// neighbours and two such paths for each of its nodes), which are taken out again by the
// closed roles: what a closed triple adds to the open counts depends only on the role of
// the node, so each closed role carries the three open roles it corrects.
//
// Directions: from a node's point of view a linked pair is kOut (it links to the other),
// kIn (the other links to it) or both (kOut | kIn). The link table's pair type (1 lower
// -> higher, 2 higher -> lower, 3 both) is that direction for the lower node, and its
// reverse for the higher one.
#include "roles.h"

#include <algorithm>
#include <array>

#include "parallel_count.h"
#include "threads.h"

namespace velquor {

namespace {

constexpr uint32_t kOut = 1, kIn = 2;  // both ways: kOut | kIn
constexpr int kClosedRoleCount = 15;
constexpr size_t kClosedRow = 16;  // closed role counts of one node, a padded row

uint32_t reverse(uint32_t d) { return (d & 1) << 1 | d >> 1; }

constexpr uint32_t kCodeIJ[4] = {0, 128, 32, 160};
constexpr uint32_t kCodeIK[4] = {0, 64, 4, 68};
constexpr uint32_t kCodeJK[4] = {0, 8, 2, 10};

constexpr int kRelabellings[6][3] = {{0, 1, 2}, {0, 2, 1}, {1, 0, 2}, {1, 2, 0}, {2, 0, 1}, {2, 1, 0}};

int linkBit(int from, int to) { return 1 << (8 - 3 * from - to); }

// The code of the triad with node x renamed p[x].
int relabel(int code, const int* p) {
    int out = 0;
    for (int r = 0; r < 3; ++r)
        for (int c = 0; c < 3; ++c)
            if (r != c && (code & linkBit(r, c))) out |= linkBit(p[r], p[c]);
    return out;
}

// The direction of the pair (x, y) of a triad code from x's point of view, 0 if unlinked.
uint32_t directionIn(int code, int x, int y) {
    return ((code & linkBit(x, y)) ? kOut : 0) | ((code & linkBit(y, x)) ? kIn : 0);
}

// The code of the triad 0 - 1 - 2 whose pairs (1, 0) and (1, 2) have the directions d0
// and d2 from node 1's point of view, and (0, 2) is not linked.
int wedgeCode(uint32_t d0, uint32_t d2) {
    int code = 0;
    if (d0 & kOut) code |= linkBit(1, 0);
    if (d0 & kIn) code |= linkBit(0, 1);
    if (d2 & kOut) code |= linkBit(1, 2);
    if (d2 & kIn) code |= linkBit(2, 1);
    return code;
}

struct RoleTables {
    int8_t atPosition[512][3];  // role of the node at i, j, k; -1 when not connected
    int8_t orbitSize[kRoleCount];
    int8_t closedSlotOf[kRoleCount];  // index among the closed roles, or -1
    int8_t closedRole[kClosedRoleCount];
    int8_t slotI[64], slotJ[64], slotK[64];  // closed slot by types t_ij * 16 + t_ik * 4 + t_jk
    // Closed slots of u, v, w of a triple listed in degree order, by the index order
    // (u > v) | (u > w) << 1 | (v > w) << 2 and the pair types t_uv * 16 + t_uw * 4 + t_vw.
    int8_t byRank[8][64][3];
    int8_t endRole[4][4];                    // [dir(x, c)][dir(c, w)]: end x of the wedge x - c - w
    int8_t centreRole[4][4];                 // [dir(c, u)][dir(c, w)]: centre c of the wedge u - c - w
    int8_t correction[kClosedRoleCount][3];  // the open roles a closed triple adds one to
};

// Orbits of one class: the largest code and the rank of each of its nodes' positions.
void addClassRoles(int motifClass, int& nextRole, RoleTables& t) {
    int largest = 0;
    for (int code = 0; code < kCodeCount; ++code)
        if (motifClassOfCode(code) == motifClass) largest = code;
    int orbitMin[3] = {0, 1, 2};
    for (const int* p : kRelabellings)
        if (relabel(largest, p) == largest)
            for (int x = 0; x < 3; ++x) orbitMin[x] = std::min(orbitMin[x], p[x]);
    int rank[3] = {-1, -1, -1}, ranks = 0;
    for (int x = 0; x < 3; ++x)
        if (orbitMin[x] == x) rank[x] = ranks++;
    const int first = nextRole;
    nextRole += ranks;
    if (nextRole > kRoleCount) return;  // not a class table of 30 positions; the tests say so
    for (int x = 0; x < 3; ++x) ++t.orbitSize[first + rank[orbitMin[x]]];
    for (int code = 0; code < kCodeCount; ++code) {
        if (motifClassOfCode(code) != motifClass) continue;
        for (const int* p : kRelabellings)
            if (relabel(code, p) == largest) {
                for (int x = 0; x < 3; ++x) t.atPosition[code][x] = static_cast<int8_t>(first + rank[orbitMin[p[x]]]);
                break;
            }
    }
}

void addClosedSlots(RoleTables& t) {
    int slots = 0;
    for (int code = 0; code < kCodeCount; ++code) {
        const bool closed = directionIn(code, 0, 1) && directionIn(code, 0, 2) && directionIn(code, 1, 2);
        for (int x = 0; closed && x < 3; ++x)
            if (t.atPosition[code][x] >= 0) t.closedSlotOf[t.atPosition[code][x]] = 0;
    }
    for (int r = 0; r < kRoleCount; ++r)
        if (t.closedSlotOf[r] == 0 && slots < kClosedRoleCount) {
            t.closedRole[slots] = static_cast<int8_t>(r);
            t.closedSlotOf[r] = static_cast<int8_t>(slots++);
        }
    for (uint32_t a = 1; a < 4; ++a)
        for (uint32_t b = 1; b < 4; ++b)
            for (uint32_t c = 1; c < 4; ++c) {
                const uint32_t code = kCodeIJ[a] + kCodeIK[b] + kCodeJK[c], combo = a * 16 + b * 4 + c;
                t.slotI[combo] = t.closedSlotOf[t.atPosition[code][0]];
                t.slotJ[combo] = t.closedSlotOf[t.atPosition[code][1]];
                t.slotK[combo] = t.closedSlotOf[t.atPosition[code][2]];
            }
}

void addRankSlots(RoleTables& t) {
    for (int key = 0; key < 8; ++key) {
        const int uv = key & 1, uw = key >> 1 & 1, vw = key >> 2 & 1;
        const int rank[3] = {uv + uw, 1 - uv + vw, 2 - uw - vw};  // of u, v, w in index order
        if (rank[0] == rank[1] || rank[0] == rank[2] || rank[1] == rank[2]) continue;
        // A pair's slot by the ranks of its nodes: (0, 1) ij, (0, 2) ik, (1, 2) jk.
        const uint32_t* slotCodes[3] = {kCodeIJ, kCodeIK, kCodeJK};
        auto slotOf = [&rank](int x, int y) { return rank[x] + rank[y] - 1; };
        for (uint32_t a = 1; a < 4; ++a)
            for (uint32_t b = 1; b < 4; ++b)
                for (uint32_t c = 1; c < 4; ++c) {
                    const uint32_t code =
                        slotCodes[slotOf(0, 1)][a] + slotCodes[slotOf(0, 2)][b] + slotCodes[slotOf(1, 2)][c];
                    for (int x = 0; x < 3; ++x)
                        t.byRank[key][a * 16 + b * 4 + c][x] = t.closedSlotOf[t.atPosition[code][rank[x]]];
                }
    }
}

void addOpenRoles(RoleTables& t) {
    for (uint32_t e = 1; e < 4; ++e)
        for (uint32_t f = 1; f < 4; ++f) {
            // End 0 of 0 - 1 - 2: dir(0, 1) = e is the reverse of dir(1, 0).
            t.endRole[e][f] = t.atPosition[wedgeCode(reverse(e), f)][0];
            t.centreRole[e][f] = t.atPosition[wedgeCode(e, f)][1];
        }
}

void addCorrections(RoleTables& t) {
    for (int s = 0; s < kClosedRoleCount; ++s)
        for (int code = 0; code < kCodeCount; ++code) {
            const int x = static_cast<int>(std::find(t.atPosition[code], t.atPosition[code] + 3, t.closedRole[s]) -
                                           t.atPosition[code]);
            if (x == 3) continue;
            const int y = (x + 1) % 3, z = (x + 2) % 3;
            const uint32_t xy = directionIn(code, x, y), xz = directionIn(code, x, z);
            t.correction[s][0] = t.endRole[xy][directionIn(code, y, z)];
            t.correction[s][1] = t.endRole[xz][directionIn(code, z, y)];
            t.correction[s][2] = t.centreRole[xy][xz];
            break;
        }
}

RoleTables deriveTables() {
    RoleTables t{};
    std::fill(&t.atPosition[0][0], &t.atPosition[0][0] + 512 * 3, int8_t{-1});
    std::fill(t.closedSlotOf, t.closedSlotOf + kRoleCount, int8_t{-1});
    int nextRole = 0;
    for (int c = 1; c <= kClassCount; ++c) addClassRoles(c, nextRole, t);
    addClosedSlots(t);
    addRankSlots(t);
    addOpenRoles(t);
    addCorrections(t);
    return t;
}

const RoleTables& tables() {
    static const RoleTables derived = deriveTables();
    return derived;
}

// Positions in the order of the derivation (class order; within a class the order of
// the nodes i, j, k of its largest code); the tests check them against their drawings.
constexpr RoleInfo kRoles[kRoleCount] = {
    {1, "021D source"},       // 0
    {1, "021D target"},       // 1
    {2, "021C start"},        // 2
    {2, "021C middle"},       // 3
    {2, "021C end"},          // 4
    {3, "111U centre"},       // 5
    {3, "111U mutual end"},   // 6
    {3, "111U target"},       // 7
    {4, "021U source"},       // 8
    {4, "021U target"},       // 9
    {5, "030T source"},       // 10
    {5, "030T middle"},       // 11
    {5, "030T sink"},         // 12
    {6, "120U mutual"},       // 13
    {6, "120U target"},       // 14
    {7, "111D centre"},       // 15
    {7, "111D mutual end"},   // 16
    {7, "111D source"},       // 17
    {8, "201 centre"},        // 18
    {8, "201 end"},           // 19
    {9, "030C member"},       // 20
    {10, "120C mutual out"},  // 21
    {10, "120C mutual in"},   // 22
    {10, "120C relay"},       // 23
    {11, "120D source"},      // 24
    {11, "120D mutual"},      // 25
    {12, "210 centre"},       // 26
    {12, "210 mutual out"},   // 27
    {12, "210 mutual in"},    // 28
    {13, "300 member"},       // 29
};

// One drawing per role, the node holding it in brackets.
constexpr const char* kDrawings[kRoleCount] = {
    "b ← [a] → c",           // 0
    "[b] ← a → c",           // 1
    "[a] → b → c",           // 2
    "a → [b] → c",           // 3
    "a → b → [c]",           // 4
    "a ↔ [b] → c",           // 5
    "[a] ↔ b → c",           // 6
    "a ↔ b → [c]",           // 7
    "[a] → c ← b",           // 8
    "a → [c] ← b",           // 9
    "[a] → b → c, [a] → c",  // 10
    "a → [b] → c, a → c",    // 11
    "a → b → [c], a → [c]",  // 12
    "[a] ↔ b, [a] → c ← b",  // 13
    "a ↔ b, a → [c] ← b",    // 14
    "a ↔ [b] ← c",           // 15
    "[a] ↔ b ← c",           // 16
    "a ↔ b ← [c]",           // 17
    "b ↔ [a] ↔ c",           // 18
    "[b] ↔ a ↔ c",           // 19
    "[a] → b → c → [a]",     // 20
    "[a] ↔ b, [a] → c → b",  // 21
    "a ↔ [b], a → c → [b]",  // 22
    "a ↔ b, a → [c] → b",    // 23
    "a ↔ b, a ← [c] → b",    // 24
    "[a] ↔ b, [a] ← c → b",  // 25
    "b ↔ [a] ↔ c, b → c",    // 26
    "[b] ↔ a ↔ c, [b] → c",  // 27
    "b ↔ a ↔ [c], b → [c]",  // 28
    "[a] ↔ b ↔ c ↔ [a]",     // 29
};

constexpr RoleInfo kNoRole = {0, ""};

struct Directions {
    uint32_t count[4];  // neighbours of a node by direction, [0] unused
};

// Direction counts of the nodes lo .. hi-1.
void countDirections(const LinkTable& t, uint32_t lo, uint32_t hi, Directions* out) {
    const uint32_t* entries = t.entries.data();
    for (uint32_t x = lo; x < hi; ++x) {
        Directions d{};
        const uint64_t split = t.start[x] + t.lowerCount[x];
        for (uint64_t e = t.start[x]; e < split; ++e) ++d.count[reverse(entries[e] & 3)];
        for (uint64_t e = split; e < t.start[x + 1]; ++e) ++d.count[entries[e] & 3];
        out[x] = d;
    }
}

// Sanitizer runtimes are not ready when the loader picks a function clone, so sanitized
// builds use the portable popcount only.
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
#define VELQUOR_ROLES_SANITIZED 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer) || __has_feature(thread_sanitizer)
#define VELQUOR_ROLES_SANITIZED 1
#endif
#endif
#ifdef VELQUOR_ROLES_SANITIZED
#define VELQUOR_ROLES_POPCOUNT_CLONES
#else
#define VELQUOR_ROLES_POPCOUNT_CLONES __attribute__((target_clones("popcnt", "default")))
#endif

// Over the nodes from .. to-1, the number of nodes whose bit is set in row x's type b and
// row y's type c, added to out[b * 4 + c]; rows laid out [word][type - 1] as the table's.
VELQUOR_ROLES_POPCOUNT_CLONES void countCommon(const uint64_t* x, const uint64_t* y, uint32_t from, uint32_t to,
                                               uint64_t (&out)[16]) {
    if (from >= to) return;
    const uint32_t firstWord = from >> 6, lastWord = (to - 1) >> 6;
    uint64_t counts[3][3] = {};
    for (uint32_t w = firstWord; w <= lastWord; ++w) {
        uint64_t keep = ~uint64_t{0};
        if (w == firstWord) keep &= ~uint64_t{0} << (from & 63);
        if (w == lastWord) keep &= ~uint64_t{0} >> (63 - ((to - 1) & 63));
        for (int b = 0; b < 3; ++b) {
            const uint64_t mx = x[3 * w + b] & keep;
            for (int c = 0; c < 3; ++c) counts[b][c] += static_cast<uint64_t>(__builtin_popcountll(mx & y[3 * w + c]));
        }
    }
    for (int b = 0; b < 3; ++b)
        for (int c = 0; c < 3; ++c) out[(b + 1) * 4 + c + 1] += counts[b][c];
}

// Closed triples with first node i in lo .. hi-1 on a network with dense bit rows, each
// credited to its three nodes in rows[(node - base) * kClosedRow + slot], by popcounts
// only: for each upper neighbour j of i, the nodes k above j linked to both give the
// credits of i and j; for each upper neighbour k of i, the nodes j between i and k
// linked to both give the credits of k.
void listClosedDense(const LinkTable& t, const RoleTables& rt, uint32_t lo, uint32_t hi, uint64_t* rows,
                     uint32_t base) {
    const uint32_t* entries = t.entries.data();
    const uint32_t words = t.bitWords, active = static_cast<uint32_t>(t.activeCount());
    auto bits = [&t, words](uint32_t v) { return t.bitRows.data() + static_cast<size_t>(v) * words * 3; };
    auto row = [rows, base](uint32_t v) { return rows + static_cast<size_t>(v - base) * kClosedRow; };
    for (uint32_t i = lo; i < hi; ++i) {
        const uint64_t iBegin = t.start[i] + t.lowerCount[i], iEnd = t.start[i + 1];
        if (iEnd - iBegin < 2) continue;
        uint64_t atI[kClosedRow] = {};
        for (uint64_t x = iBegin; x < iEnd; ++x) {
            const uint32_t v = entries[x] >> 2, type = entries[x] & 3;
            uint64_t above[16] = {}, between[16] = {};  // [t_ik * 4 + t_jk], [t_ij * 4 + t_jk]
            countCommon(bits(i), bits(v), v + 1, active, above);
            countCommon(bits(i), bits(v), i + 1, v, between);
            uint64_t* rowV = row(v);
            for (uint32_t bc = 5; bc < 16; ++bc) {
                if (above[bc]) {
                    rowV[rt.slotJ[type * 16 + bc]] += above[bc];
                    atI[rt.slotI[type * 16 + bc]] += above[bc];
                }
                if (between[bc]) rowV[rt.slotK[(bc >> 2) * 16 + type * 4 + (bc & 3)]] += between[bc];
            }
        }
        uint64_t* rowI = row(i);
        for (size_t s = 0; s < kClosedRow; ++s) rowI[s] += atI[s];
    }
}

// Closed triples with first node i in lo .. hi-1 on a network without bit rows, each
// credited to its three nodes: adds one to the closed slot of each node's role in
// rows[(node - base) * kClosedRow + slot]. The search strategies are the census's
// (core/engine.cpp); i's and j's credits are gathered per node and per pair, k's are
// added one by one.
void listClosedSparse(const LinkTable& t, const RoleTables& rt, uint32_t lo, uint32_t hi, uint64_t* rows,
                      uint32_t base) {
    const uint32_t* entries = t.entries.data();
    std::vector<uint8_t> mark(static_cast<size_t>(t.activeCount()), 0);
    auto row = [rows, base](uint32_t v) { return rows + static_cast<size_t>(v - base) * kClosedRow; };
    for (uint32_t i = lo; i < hi; ++i) {
        const uint64_t iBegin = t.start[i] + t.lowerCount[i], iEnd = t.start[i + 1];
        if (iEnd - iBegin < 2) continue;
        for (uint64_t x = iBegin; x < iEnd; ++x) mark[entries[x] >> 2] = static_cast<uint8_t>(entries[x] & 3);
        uint64_t atI[64] = {};
        for (uint64_t x = iBegin; x < iEnd; ++x) {
            const uint32_t j = entries[x] >> 2, a = entries[x] & 3;
            const uint64_t jBegin = t.start[j] + t.lowerCount[j], jEnd = t.start[j + 1];
            const uint64_t restI = iEnd - x - 1, restJ = jEnd - jBegin;
            if (restI == 0 || restJ == 0) continue;
            uint64_t pair[16] = {};  // [t_ik * 4 + t_jk]
            const int8_t* slotK = rt.slotK + a * 16;
            if (restJ > restI && !t.hubOf.empty() && t.hubOf[j] >= 0) {
                const uint64_t* hub = t.hubRows.data() + static_cast<size_t>(t.hubOf[j]) * t.hubWords;
                for (uint64_t y = x + 1; y < iEnd; ++y) {
                    const uint32_t k = entries[y] >> 2;
                    const uint32_t c = static_cast<uint32_t>(hub[k >> 5] >> ((k & 31) * 2)) & 3;
                    if (!c) continue;
                    const uint32_t bc = (entries[y] & 3) * 4 + c;
                    ++pair[bc];
                    ++row(k)[slotK[bc]];
                }
            } else if (restJ <= restI * 32) {
                for (uint64_t y = jBegin; y < jEnd; ++y) {
                    const uint32_t k = entries[y] >> 2;
                    if (!mark[k]) continue;
                    const uint32_t bc = mark[k] * 4u + (entries[y] & 3);
                    ++pair[bc];
                    ++row(k)[slotK[bc]];
                }
            } else {
                const uint32_t* from = entries + jBegin;
                const uint32_t* to = entries + jEnd;
                for (uint64_t y = x + 1; y < iEnd && from < to; ++y) {
                    const uint32_t k = entries[y] >> 2;
                    from = std::lower_bound(from, to, k << 2);
                    if (from == to || (*from >> 2) != k) continue;
                    const uint32_t bc = (entries[y] & 3) * 4 + (*from & 3);
                    ++pair[bc];
                    ++row(k)[slotK[bc]];
                }
            }
            uint64_t* rowJ = row(j);
            for (uint32_t bc = 5; bc < 16; ++bc) {
                if (!pair[bc]) continue;
                rowJ[rt.slotJ[a * 16 + bc]] += pair[bc];
                atI[a * 16 + bc] += pair[bc];
            }
        }
        uint64_t* rowI = row(i);
        for (uint32_t combo = 21; combo < 64; ++combo)
            if (atI[combo]) rowI[rt.slotI[combo]] += atI[combo];
        for (uint64_t x = iBegin; x < iEnd; ++x) mark[entries[x] >> 2] = 0;
    }
}

// Closed triples with first node i in lo .. hi-1, by the kernel that suits the table.
void listClosedRoles(const LinkTable& t, const RoleTables& rt, uint32_t lo, uint32_t hi, uint64_t* rows,
                     uint32_t base) {
    if (t.bitWords)
        listClosedDense(t, rt, lo, hi, rows, base);
    else
        listClosedSparse(t, rt, lo, hi, rows, base);
}

// Closed triples listed in degree order from their lowest-ranked node, of rank lo .. hi-1
// (see LinkTable::oriented, whose lists and entries are by rank), each credited to its
// three nodes in rows[rank * kClosedRow + slot], where the rows written most (the high
// ranks) sit together as the lists do. Over all ranks, every closed triple once. The
// candidates w of each pair (u, v) are gathered without a branch and credited after.
void listClosedByRank(const LinkTable& t, const RoleTables& rt, uint32_t lo, uint32_t hi, uint64_t* rows) {
    const uint32_t* list = t.oriented.data();
    const uint64_t* start = t.orientedStart.data();
    const uint32_t* node = t.rankedNode.data();
    const uint32_t a = static_cast<uint32_t>(t.activeCount());
    std::vector<uint8_t> mark(a, 0);  // by rank
    uint64_t longest = 0;
    for (uint32_t v = 0; v < a; ++v) longest = std::max(longest, start[v + 1] - start[v]);
    std::vector<uint32_t> gathered(longest + 1);
    uint32_t* hits = gathered.data();
    for (uint32_t ru = lo; ru < hi; ++ru) {
        const uint64_t begin = start[ru], end = start[ru + 1];
        if (end - begin < 2) continue;
        const uint32_t u = node[ru];
        for (uint64_t x = begin; x < end; ++x) mark[list[x] >> 2] = static_cast<uint8_t>(list[x] & 3);
        uint64_t atU[kClosedRow] = {};
        for (uint64_t x = begin; x < end; ++x) {
            const uint32_t rv = list[x] >> 2, uv = list[x] & 3, v = node[rv];
            uint32_t found = 0;
            for (uint64_t y = start[rv]; y < start[rv + 1]; ++y) {
                hits[found] = list[y];
                found += mark[list[y] >> 2] != 0;
            }
            if (!found) continue;
            uint64_t atV[kClosedRow] = {};
            for (uint32_t h = 0; h < found; ++h) {
                const uint32_t rw = hits[h] >> 2, w = node[rw];
                const uint32_t key = (u > v) | (u > w) << 1 | (v > w) << 2;
                const int8_t* slots = rt.byRank[key][uv * 16 + mark[rw] * 4u + (hits[h] & 3)];
                ++atU[slots[0]];
                ++atV[slots[1]];
                ++rows[static_cast<size_t>(rw) * kClosedRow + slots[2]];
            }
            uint64_t* rowV = rows + static_cast<size_t>(rv) * kClosedRow;
            for (size_t s = 0; s < kClosedRow; ++s) rowV[s] += atV[s];
        }
        uint64_t* rowU = rows + static_cast<size_t>(ru) * kClosedRow;
        for (size_t s = 0; s < kClosedRow; ++s) rowU[s] += atU[s];
        for (uint64_t x = begin; x < end; ++x) mark[list[x] >> 2] = 0;
    }
}

// Adds a node's closed role counts to its role row, and takes them out of the open roles.
void addClosedRow(const RoleTables& rt, const uint64_t* closed, uint64_t* row) {
    for (int s = 0; s < kClosedRoleCount; ++s) {
        const uint64_t n = closed[s];
        if (!n) continue;
        row[rt.closedRole[s]] += n;
        for (int8_t open : rt.correction[s]) row[open] -= n;
    }
}

// The whole-network role row of node x, from the direction counts of every node and the
// closed role counts of x, row `closedRow` of each worker's rows.
void nodeRoles(const LinkTable& t, const RoleTables& rt, uint32_t x, const Directions* directions,
               const std::vector<std::vector<uint64_t>>& closed, uint32_t closedRow, uint64_t* row) {
    const uint32_t* entries = t.entries.data();
    const uint64_t split = t.start[x] + t.lowerCount[x];
    uint64_t paths[4][4] = {};  // [dir(x, c)][dir(c, w)]: paths x - c - w, w != x
    uint64_t n[4] = {};
    for (uint64_t e = t.start[x]; e < t.start[x + 1]; ++e) {
        const uint32_t c = entries[e] >> 2, d = e < split ? reverse(entries[e] & 3) : entries[e] & 3;
        ++n[d];
        const uint32_t* of = directions[c].count;
        for (uint32_t f = 1; f < 4; ++f) paths[d][f] += of[f];
        --paths[d][reverse(d)];
    }
    for (uint32_t e = 1; e < 4; ++e)
        for (uint32_t f = 1; f < 4; ++f) row[rt.endRole[e][f]] = paths[e][f];
    for (uint32_t d = 1; d < 4; ++d) {
        row[rt.centreRole[d][d]] = n[d] * (n[d] - (n[d] > 0)) / 2;
        for (uint32_t f = d + 1; f < 4; ++f) row[rt.centreRole[d][f]] = n[d] * n[f];
    }
    uint64_t sum[kClosedRow] = {};
    for (const std::vector<uint64_t>& rows : closed) {
        if (rows.empty()) continue;
        const uint64_t* own = rows.data() + static_cast<size_t>(closedRow) * kClosedRow;
        for (size_t s = 0; s < kClosedRow; ++s) sum[s] += own[s];
    }
    addClosedRow(rt, sum, row);
}

// Paths x - c - w (x != w, both neighbours of c) of the triples whose first node lies in
// lo .. hi-1, added to the end roles of x, for every centre c at or above lo.
void addRangePaths(const LinkTable& t, const RoleTables& rt, uint32_t lo, uint32_t hi, uint64_t* roles) {
    const uint32_t* entries = t.entries.data();
    const uint32_t active = static_cast<uint32_t>(t.activeCount());
    for (uint32_t c = lo; c < active; ++c) {
        const uint64_t begin = t.start[c], split = begin + t.lowerCount[c], end = t.start[c + 1];
        uint64_t total[4] = {}, up[4] = {}, lowIn[4] = {};
        for (uint64_t e = begin; e < split; ++e) {
            const uint32_t v = entries[e] >> 2, d = reverse(entries[e] & 3);
            ++total[d];
            if (v >= lo && v < hi) ++lowIn[d];
        }
        for (uint64_t e = split; e < end; ++e) ++up[entries[e] & 3];
        const bool cIn = c < hi;
        if (!cIn && !lowIn[1] && !lowIn[2] && !lowIn[3]) continue;
        for (int d = 1; d < 4; ++d) total[d] += up[d];
        uint64_t seen[4] = {}, beforeIn[4] = {};
        for (uint64_t e = begin; e < end; ++e) {
            const uint32_t x = entries[e] >> 2, d = e < split ? reverse(entries[e] & 3) : entries[e] & 3;
            ++seen[d];
            uint64_t count[4];
            if (e < split) {
                // The triple's first node is x when w lies above x, else w.
                const bool xIn = x >= lo && x < hi;
                for (uint32_t f = 1; f < 4; ++f) count[f] = (xIn ? total[f] - seen[f] : 0) + beforeIn[f];
                if (xIn) ++beforeIn[d];
            } else {
                // The first node is c when w lies above c, else w.
                for (uint32_t f = 1; f < 4; ++f) count[f] = (cIn ? up[f] - (f == d) : 0) + lowIn[f];
            }
            uint64_t* row = roles + static_cast<size_t>(x) * kRoleCount;
            const int8_t* endRoles = rt.endRole[reverse(d)];
            for (uint32_t f = 1; f < 4; ++f) row[endRoles[f]] += count[f];
        }
    }
}

// Pairs of neighbours of each node x at or above lo, of the triples whose first node lies
// in lo .. hi-1, added to the centre roles of x.
void addRangePairs(const LinkTable& t, const RoleTables& rt, uint32_t lo, uint32_t hi, uint64_t* roles) {
    const uint32_t* entries = t.entries.data();
    const uint32_t active = static_cast<uint32_t>(t.activeCount());
    for (uint32_t x = lo; x < active; ++x) {
        const uint64_t begin = t.start[x], split = begin + t.lowerCount[x], end = t.start[x + 1];
        const bool xIn = x < hi;
        uint64_t after[4] = {}, pairs[4][4] = {};
        for (uint64_t e = end; e > begin; --e) {
            const uint32_t u = entries[e - 1] >> 2;
            const uint32_t d = e - 1 < split ? reverse(entries[e - 1] & 3) : entries[e - 1] & 3;
            // The first node of x, u and a neighbour above u is the lower of x and u.
            if (u < x ? u >= lo && u < hi : xIn)
                for (uint32_t f = 1; f < 4; ++f) pairs[d][f] += after[f];
            ++after[d];
        }
        uint64_t* row = roles + static_cast<size_t>(x) * kRoleCount;
        for (uint32_t d = 1; d < 4; ++d)
            for (uint32_t f = 1; f < 4; ++f) row[rt.centreRole[d][f]] += pairs[d][f];
    }
}

// Bounds of `slices` ranges of nodes with about equal numbers of links.
std::vector<uint32_t> nodeSlices(const LinkTable& t, int slices) {
    const uint32_t a = static_cast<uint32_t>(t.activeCount());
    std::vector<uint32_t> bounds(static_cast<size_t>(slices) + 1, a);
    bounds[0] = 0;
    const uint64_t total = t.start[a] + a;
    uint32_t v = 0;
    for (int s = 1; s < slices; ++s) {
        const uint64_t target = total * static_cast<uint64_t>(s) / static_cast<uint64_t>(slices);
        while (v < a && t.start[v] + v < target) ++v;
        bounds[static_cast<size_t>(s)] = v;
    }
    return bounds;
}

}  // namespace

const RoleInfo& roleInfo(int role) { return role >= 0 && role < kRoleCount ? kRoles[role] : kNoRole; }

const char* roleDrawing(int role) { return role >= 0 && role < kRoleCount ? kDrawings[role] : ""; }

int roleOrbitSize(int role) { return role >= 0 && role < kRoleCount ? tables().orbitSize[role] : 0; }

int roleOfPosition(int code, int position) {
    if (code < 0 || code >= kCodeCount || position < 0 || position > 2) return -1;
    return tables().atPosition[code][position];
}

std::vector<uint64_t> countRoles(const Network& net, int threads) {
    const uint32_t a = static_cast<uint32_t>(net.activeCount());
    std::vector<uint64_t> roles(static_cast<size_t>(a) * kRoleCount, 0);
    if (a == 0) return roles;
    // Each worker holds closed rows for every node, so workers beyond the processors would
    // add memory and no speed: the thread count is at most the processor count.
    const int processors = availableProcessors();
    threads = threads <= 0 ? processors : std::min(threads, processors);
    const RoleTables& rt = tables();
    // Closed triples by the plan's ranges (of ranks where the network has degree-ordered
    // lists, else of first nodes), each worker crediting its own rows; the same ranges
    // split the direction counts.
    const bool byRank = !net.orientedStart.empty();
    const int ranges = threads == 1 ? 1 : 4 * threads;
    const std::vector<uint32_t> bounds = planRanges(net, ranges);
    std::vector<std::vector<uint64_t>> closed(static_cast<size_t>(std::min(threads, ranges)));
    std::vector<Directions> directions(a);
    runTasks(ranges, threads, [&](int task, int worker) {
        std::vector<uint64_t>& rows = closed[static_cast<size_t>(worker)];
        if (rows.empty()) rows.assign(static_cast<size_t>(a) * kClosedRow, 0);
        const uint32_t lo = bounds[static_cast<size_t>(task)], hi = bounds[static_cast<size_t>(task) + 1];
        countDirections(net, lo, hi, directions.data());
        if (byRank)
            listClosedByRank(net, rt, lo, hi, rows.data());
        else
            listClosedRoles(net, rt, lo, hi, rows.data(), 0);
    });
    // Every node's row by one task, from the counts of all.
    std::vector<uint32_t> rankOf(byRank ? a : 0);
    for (uint32_t r = 0; r < rankOf.size(); ++r) rankOf[net.rankedNode[r]] = r;
    const int slices = threads == 1 ? 1 : 4 * threads;
    const std::vector<uint32_t> nodes = nodeSlices(net, slices);
    runTasks(slices, threads, [&](int task, int) {
        for (uint32_t x = nodes[static_cast<size_t>(task)]; x < nodes[static_cast<size_t>(task) + 1]; ++x)
            nodeRoles(net, rt, x, directions.data(), closed, byRank ? rankOf[x] : x,
                      roles.data() + static_cast<size_t>(x) * kRoleCount);
    });
    return roles;
}

void countRolesRange(const Network& net, uint32_t lo, uint32_t hi, std::vector<uint64_t>& roles) {
    const uint32_t a = static_cast<uint32_t>(net.activeCount());
    if (roles.size() < static_cast<size_t>(a) * kRoleCount) roles.resize(static_cast<size_t>(a) * kRoleCount, 0);
    hi = std::min(hi, a);
    if (lo >= hi) return;
    const RoleTables& rt = tables();
    std::vector<uint64_t> closed(static_cast<size_t>(a - lo) * kClosedRow, 0);
    listClosedRoles(net, rt, lo, hi, closed.data(), lo);
    addRangePaths(net, rt, lo, hi, roles.data());
    addRangePairs(net, rt, lo, hi, roles.data());
    for (uint32_t x = lo; x < a; ++x)
        addClosedRow(rt, closed.data() + static_cast<size_t>(x - lo) * kClosedRow,
                     roles.data() + static_cast<size_t>(x) * kRoleCount);
}

}  // namespace velquor
