// Per-node roles (see roles.h): the role tables derived from the class table, and the
// counts by the census's own method.
//
// The role of each node of each triad code is derived once, on first use, by trying the
// six relabellings of the codes (triad-code bit weights as in census.h: 128 i->j, 64 i->k,
// 32 j->i, 8 j->k, 4 k->i, 2 k->j). Only the names and drawings are written by hand.
//
// Counting. Closed triples (all three pairs linked) are listed by the census's listing
// (closed_triples.h: whole networks in degree order where the table has the lists; ranges
// from their first node; dense tables by popcounts over bit rows), and credited to their
// three nodes. Open triples (two linked pairs) are never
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

#include "closed_triples.h"
#include "parallel_count.h"
#include "threads.h"

namespace velquor {

namespace {

constexpr uint32_t kOut = 1, kIn = 2;  // both ways: kOut | kIn
constexpr int kClosedRoleCount = 15;
constexpr size_t kClosedRow = 16;  // closed role counts of one node, a padded row

uint32_t reverse(uint32_t d) { return (d & 1) << 1 | d >> 1; }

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
    for (uint32_t key = 0; key < 8; ++key) {
        if (!rankKeyOccurs(key)) continue;
        const uint32_t position[3] = {positionOfU(key), positionOfV(key), positionOfW(key)};
        for (uint32_t combo = 0; combo < 64; ++combo) {
            if (!(combo >> 4) || !(combo >> 2 & 3) || !(combo & 3)) continue;
            const uint32_t slots = indexCombo(key, combo);
            const uint32_t code = kCodeIJ[slots >> 4] + kCodeIK[slots >> 2 & 3] + kCodeJK[slots & 3];
            for (int x = 0; x < 3; ++x) t.byRank[key][combo][x] = t.closedSlotOf[t.atPosition[code][position[x]]];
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

// The roles' sink of the first-node listing (closed_triples.h): each closed triple adds
// one to the closed slot of each node's role in rows[(node - base) * kClosedRow + slot].
// i's and j's credits are gathered per node and per pair, k's are added one by one (or,
// by popcounts, as the third node of the pairs (i, m) below it).
struct FirstNodeCredits {
    static constexpr bool kThirdNodes = true;
    const RoleTables& rt;
    uint64_t* rows;
    uint32_t base;
    uint64_t atI[64] = {};  // of the current first node, [t_ij * 16 + t_ik * 4 + t_jk]
    uint64_t* row(uint32_t v) const { return rows + static_cast<size_t>(v - base) * kClosedRow; }
    struct Pair {
        const FirstNodeCredits& to;
        uint32_t j, a;
        uint64_t counts[4][4] = {};  // [t_ik][t_jk]
        void third(uint32_t k, uint32_t b, uint32_t c) {
            ++counts[b][c];
            ++to.row(k)[to.rt.slotK[a * 16 + b * 4 + c]];
        }
        uint64_t (&above())[4][4] { return counts; }
        void between(const uint64_t (&n)[4][4]) {
            uint64_t* rowJ = to.row(j);
            for (uint32_t x = 1; x < 4; ++x)
                for (uint32_t c = 1; c < 4; ++c)
                    if (n[x][c]) rowJ[to.rt.slotK[x * 16 + a * 4 + c]] += n[x][c];
        }
    };
    Pair pair(uint32_t j, uint32_t a) const { return Pair{*this, j, a}; }
    void endPair(const Pair& p) {
        uint64_t* rowJ = row(p.j);
        const uint64_t* counts = &p.counts[0][0];
        for (uint32_t bc = 5; bc < 16; ++bc) {
            if (!counts[bc]) continue;
            rowJ[rt.slotJ[p.a * 16 + bc]] += counts[bc];
            atI[p.a * 16 + bc] += counts[bc];
        }
    }
    void endNode(uint32_t i) {
        uint64_t* rowI = row(i);
        for (uint32_t combo = 21; combo < 64; ++combo)
            if (atI[combo]) rowI[rt.slotI[combo]] += atI[combo];
        std::fill(atI, atI + 64, uint64_t{0});
    }
};

// Closed triples with first node i in lo .. hi-1, credited as FirstNodeCredits says.
void listClosedRoles(const LinkTable& t, const RoleTables& rt, uint32_t lo, uint32_t hi, uint64_t* rows,
                     uint32_t base) {
    const uint32_t* entries = t.entries.data();
    const bool marks = t.bitWords == 0;  // bit rows need no marks for a sink of third nodes
    std::vector<uint8_t> mark(marks ? static_cast<size_t>(t.activeCount()) : 0, 0);
    FirstNodeCredits sink{rt, rows, base};
    for (uint32_t i = lo; i < hi; ++i) {
        const uint64_t iBegin = t.start[i] + t.lowerCount[i], iEnd = t.start[i + 1];
        if (iEnd - iBegin < 2) continue;
        if (marks)
            for (uint64_t x = iBegin; x < iEnd; ++x) mark[entries[x] >> 2] = static_cast<uint8_t>(entries[x] & 3);
        listClosedFromNode(t, i, mark.data(), sink);
        sink.endNode(i);
        if (marks)
            for (uint64_t x = iBegin; x < iEnd; ++x) mark[entries[x] >> 2] = 0;
    }
}

// The roles' sink of the degree-ordered listing: each closed triple credited to its three
// nodes in rows[rank * kClosedRow + slot], where the rows written most (the high ranks)
// sit together as the lists do; u's and v's credits gathered per node and per pair.
struct RankCredits {
    const RoleTables& rt;
    uint64_t* rows;
    uint64_t atU[kClosedRow] = {}, atV[kClosedRow] = {};
    void beginNode(uint32_t) { std::fill(atU, atU + kClosedRow, uint64_t{0}); }
    void hit(uint32_t key, uint32_t combo, uint32_t rw) {
        const int8_t* slots = rt.byRank[key][combo];
        ++atU[slots[0]];
        ++atV[slots[1]];
        ++rows[static_cast<size_t>(rw) * kClosedRow + slots[2]];
    }
    void endPair(uint32_t rv) {
        uint64_t* rowV = rows + static_cast<size_t>(rv) * kClosedRow;
        for (size_t s = 0; s < kClosedRow; ++s) rowV[s] += atV[s];
        std::fill(atV, atV + kClosedRow, uint64_t{0});
    }
    void endNode(uint32_t ru) {
        uint64_t* rowU = rows + static_cast<size_t>(ru) * kClosedRow;
        for (size_t s = 0; s < kClosedRow; ++s) rowU[s] += atU[s];
    }
};

// Closed triples listed in degree order from their lowest-ranked node, of rank lo .. hi-1,
// credited as RankCredits says. Over all ranks, every closed triple once.
void creditClosedByRank(const LinkTable& t, const RoleTables& rt, uint32_t lo, uint32_t hi, uint64_t* rows) {
    RankCredits sink{rt, rows};
    listClosedByRank(t, lo, hi, sink);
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

// The closed role counts of node x, row `closedRow` of each worker's rows, added to its
// role row and taken out of its open roles; with `open`, the whole-network open role
// counts of x first, from the direction counts of every node.
void nodeRoles(const LinkTable& t, const RoleTables& rt, uint32_t x, bool open, const Directions* directions,
               const std::vector<std::vector<uint64_t>>& closed, uint32_t closedRow, uint64_t* row) {
    if (open) {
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

}  // namespace

const RoleInfo& roleInfo(int role) { return role >= 0 && role < kRoleCount ? kRoles[role] : kNoRole; }

const char* roleDrawing(int role) { return role >= 0 && role < kRoleCount ? kDrawings[role] : ""; }

int roleOrbitSize(int role) { return role >= 0 && role < kRoleCount ? tables().orbitSize[role] : 0; }

int roleOfPosition(int code, int position) {
    if (code < 0 || code >= kCodeCount || position < 0 || position > 2) return -1;
    return tables().atPosition[code][position];
}

std::vector<uint64_t> countRoles(const Network& net, int threads) { return countRolesShare(net, {0, 1, threads}); }

std::vector<uint64_t> countRolesShare(const Network& net, const RankShare& share) {
    checkShare(share);
    const uint32_t a = static_cast<uint32_t>(net.activeCount());
    std::vector<uint64_t> roles(static_cast<size_t>(a) * kRoleCount, 0);
    if (a == 0) return roles;
    // Each worker holds closed rows for every node, so workers beyond the processors would
    // add memory and no speed: the thread count is at most the processor count.
    const int processors = availableProcessors();
    const int threads = share.threads <= 0 ? processors : std::min(share.threads, processors);
    const int ranks = share.ranks;
    const RoleTables& rt = tables();
    // Closed triples by the share's ranges of the plan (of ranks where the network has
    // degree-ordered lists, else of first nodes), each worker crediting its own rows. The
    // direction counts of every node, which the open roles read, are split by the same
    // tasks: task t of every share counts those of the nodes of ranges t * K .. (t + 1) * K - 1.
    const bool byRank = !net.orientedStart.empty();
    const int ranges = threads == 1 ? 1 : 4 * threads;
    const std::vector<uint32_t> bounds = planRanges(net, ranks * ranges);
    const size_t firstRange = static_cast<size_t>(share.rank) * static_cast<size_t>(ranges);
    // Every worker's rows are had before any thread starts, so the memory of a count is the
    // same however the tasks fall to the threads, and running out of it ends nothing midway.
    std::vector<std::vector<uint64_t>> closed(static_cast<size_t>(std::min(threads, ranges)));
    for (std::vector<uint64_t>& rows : closed) rows.assign(static_cast<size_t>(a) * kClosedRow, 0);
    std::vector<Directions> directions(a);
    runTasks(ranges, threads, [&](int task, int worker) {
        std::vector<uint64_t>& rows = closed[static_cast<size_t>(worker)];
        const size_t t = static_cast<size_t>(task), k = static_cast<size_t>(ranks);
        countDirections(net, bounds[t * k], bounds[(t + 1) * k], directions.data());
        const uint32_t lo = bounds[firstRange + t], hi = bounds[firstRange + t + 1];
        if (byRank)
            creditClosedByRank(net, rt, lo, hi, rows.data());
        else
            listClosedRoles(net, rt, lo, hi, rows.data(), 0);
    });
    // Every node's row by one task: the open roles of the nodes of the share's link slices,
    // and the share's closed counts of every node.
    std::vector<uint32_t> rankOf(byRank ? a : 0);
    for (uint32_t r = 0; r < rankOf.size(); ++r) rankOf[net.rankedNode[r]] = r;
    const int slices = threads == 1 ? 1 : 4 * threads;
    const std::vector<uint32_t> nodes = linkSlices(net, ranks * slices);
    const int firstSlice = share.rank * slices;
    runTasks(ranks * slices, threads, [&](int task, int) {
        const bool open = task >= firstSlice && task < firstSlice + slices;
        for (uint32_t x = nodes[static_cast<size_t>(task)]; x < nodes[static_cast<size_t>(task) + 1]; ++x)
            nodeRoles(net, rt, x, open, directions.data(), closed, byRank ? rankOf[x] : x,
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
