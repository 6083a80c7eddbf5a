// The fast census: the code counts of the triple walk, from work that grows with the links.
//
// Every triple i < j < k of active nodes is counted at its first node i, so a work share
// of first nodes is counted exactly. A triple is described by the pair types of its three
// node pairs, taken in the slots (i, j), (i, k) and (j, k); a pair type is 0 for no link
// and otherwise the table's pairType (1 lower -> higher, 2 higher -> lower, 3 both). The
// triad code is the sum of one term per slot:
//     slot (i, j): 128, 32, 160      slot (i, k): 64, 4, 68      slot (j, k): 8, 2, 10
// for pair types 1, 2, 3. So it suffices to count the triples of each of the 64 type
// combinations:
//   - closed triples (three linked slots) are listed one by one (closed_triples.h), from
//     their first node or, for whole networks with degree-ordered lists, by rank;
//   - triples with two linked slots are the wedges at their shared node, counted from
//     neighbour counts by type and position, less the closed triples;
//   - triples with one linked slot are the linked pairs times the third nodes in the
//     right position, less the triples above;
//   - triples without a link are the rest of all triples.
// All arithmetic is unsigned 64-bit: every count but the no-link one is far below 2^63,
// and that one wraps (defined) only where the walk's own counter would. The fold from
// tallies to code counts is linear modulo 2^64, so code counts of parts of the work
// (countCodesPart) add up to those of the whole even where a part's own are "negative".
#include <algorithm>
#include <vector>

#include "census.h"
#include "closed_triples.h"

namespace velquor {

namespace {

struct Tally {
    uint64_t closed[4][4][4] = {};  // [t_ij][t_ik][t_jk], all three linked
    uint64_t wedgeAtI[4][4] = {};   // [t_ij][t_ik]: j and k both linked to i
    uint64_t wedgeAtJ[4][4] = {};   // [t_ij][t_jk]
    uint64_t wedgeAtK[4][4] = {};   // [t_ik][t_jk]
    uint64_t singleIJ[4] = {};      // [t_ij]: triples whose (i, j) slot is linked
    uint64_t singleIK[4] = {};
    uint64_t singleJK[4] = {};
    uint64_t total = 0;             // all triples of the range
};

uint64_t pairsOf(uint64_t m) { return m < 2 ? 0 : m * (m - 1) / 2; }

// The census's sink of the first-node listing (closed_triples.h): each closed triple
// adds one to its combination of pair types.
struct ClosedTally {
    static constexpr bool kThirdNodes = false;
    struct Pair {
        uint64_t (*out)[4][4];  // &tally.closed[type of (i, j)]
        void third(uint32_t, uint32_t b, uint32_t c) { ++(*out)[b][c]; }
        uint64_t (&above())[4][4] { return *out; }
        void between(const uint64_t (&)[4][4]) {}
    };
    Tally& tally;
    Pair pair(uint32_t, uint32_t a) { return {&tally.closed[a]}; }
    void endPair(const Pair&) {}
};

// Closed triples with first node i, `mark` holding the pair types of i's upper neighbours.
// Kept out of line: inlined into the first-node loop it leaves that loop and the listing
// fewer registers, and the listing runs slower.
[[gnu::noinline]] void listClosed(const LinkTable& t, uint32_t i, const uint8_t* mark, Tally& tally) {
    ClosedTally sink{tally};
    listClosedFromNode(t, i, mark, sink);
}

// The terms counted at the first node, for first nodes lo .. hi-1: all triples, single
// links in the (i, j) and (i, k) slots, wedges at i, and (when `closed`) the closed triples.
void tallyFirstNodes(const LinkTable& t, uint32_t lo, uint32_t hi, bool closed, Tally& tally) {
    const uint64_t a = static_cast<uint64_t>(t.activeCount());
    const uint32_t* entries = t.entries.data();
    std::vector<uint8_t> mark(closed ? a : 0, 0);

    for (uint32_t i = lo; i < hi; ++i) {
        tally.total += pairsOf(a - 1 - i);
        const uint64_t begin = t.start[i] + t.lowerCount[i], end = t.start[i + 1];
        uint64_t seen[4] = {};
        for (uint64_t x = begin; x < end; ++x) {
            const uint32_t v = entries[x] >> 2, type = entries[x] & 3;
            tally.singleIJ[type] += a - 1 - v;
            tally.singleIK[type] += v - i - 1;
            for (int s = 1; s < 4; ++s) tally.wedgeAtI[s][type] += seen[s];
            ++seen[type];
            if (closed) mark[v] = static_cast<uint8_t>(type);
        }
        if (!closed) continue;
        listClosed(t, i, mark.data(), tally);
        for (uint64_t x = begin; x < end; ++x) mark[entries[x] >> 2] = 0;
    }
}

// The terms counted at a later node c in cLo .. cHi-1 of the triples whose first node
// lies in lo .. hi-1: wedges whose shared node c is the middle or the last node, and
// single links whose pair (c, a higher node) is the (j, k) slot.
void tallyLaterNodes(const LinkTable& t, uint32_t lo, uint32_t hi, uint32_t cLo, uint32_t cHi, Tally& tally) {
    const uint32_t* entries = t.entries.data();
    for (uint32_t c = std::max(cLo, lo + 1); c < cHi; ++c) {
        const uint64_t begin = t.start[c], split = begin + t.lowerCount[c], end = t.start[c + 1];
        uint64_t up[4] = {};
        for (uint64_t x = split; x < end; ++x) ++up[entries[x] & 3];
        const uint64_t below = std::min(c, hi) - lo;
        for (int s = 1; s < 4; ++s) tally.singleJK[s] += up[s] * below;
        uint64_t after[4] = {};  // lower neighbours of c above the current one, by type
        for (uint64_t x = split; x > begin; --x) {
            const uint32_t v = entries[x - 1] >> 2, type = entries[x - 1] & 3;
            if (v >= lo && v < hi) {
                for (int s = 1; s < 4; ++s) {
                    tally.wedgeAtJ[type][s] += up[s];
                    tally.wedgeAtK[type][s] += after[s];
                }
            }
            ++after[type];
        }
    }
}

// The census's sink of the degree-ordered listing: the pair types are relative to the
// index order of each pair, so a triple's slots follow from the index order of its three
// nodes alone; the hot loop only bins by (key, combo), and the bins go to their slots once.
struct RankTally {
    uint64_t bins[8 * 64] = {};
    void beginNode(uint32_t) {}
    void hit(uint32_t key, uint32_t combo, uint32_t) { ++bins[key << 6 | combo]; }
    void endPair(uint32_t) {}
    void endNode(uint32_t) {}
    void addTo(Tally& tally) const {
        for (uint32_t key = 0; key < 8; ++key) {
            if (!rankKeyOccurs(key)) continue;
            for (uint32_t x = 1; x < 4; ++x)
                for (uint32_t y = 1; y < 4; ++y)
                    for (uint32_t z = 1; z < 4; ++z) {
                        const uint32_t combo = x * 16 + y * 4 + z, slot = indexCombo(key, combo);
                        tally.closed[slot >> 4][slot >> 2 & 3][slot & 3] += bins[key << 6 | combo];
                    }
        }
    }
};

// Closed triples listed in degree order from their lowest-ranked node, of rank lo .. hi-1.
void tallyClosedByRank(const LinkTable& t, uint32_t lo, uint32_t hi, Tally& tally) {
    RankTally sink;
    listClosedByRank(t, lo, hi, sink);
    sink.addTo(tally);
}

// Turns the tally of type combinations into code counts, removing from each count of
// k linked slots the triples that have more.
void foldTally(const Tally& t, uint64_t* codes) {
    uint64_t exact[4][4][4] = {};
    for (int x = 1; x < 4; ++x)
        for (int y = 1; y < 4; ++y)
            for (int z = 1; z < 4; ++z) exact[x][y][z] = t.closed[x][y][z];
    for (int x = 1; x < 4; ++x)
        for (int y = 1; y < 4; ++y) {
            uint64_t ab = t.wedgeAtI[x][y], ac = t.wedgeAtJ[x][y], bc = t.wedgeAtK[x][y];
            for (int z = 1; z < 4; ++z) {
                ab -= t.closed[x][y][z];
                ac -= t.closed[x][z][y];
                bc -= t.closed[z][x][y];
            }
            exact[x][y][0] = ab;
            exact[x][0][y] = ac;
            exact[0][x][y] = bc;
        }
    for (int x = 1; x < 4; ++x) {
        uint64_t ij = t.singleIJ[x], ik = t.singleIK[x], jk = t.singleJK[x];
        for (int y = 0; y < 4; ++y)
            for (int z = 0; z < 4; ++z) {
                if (y || z) ij -= exact[x][y][z];
                if (y || z) ik -= exact[y][x][z];
                if (y || z) jk -= exact[y][z][x];
            }
        exact[x][0][0] = ij;
        exact[0][x][0] = ik;
        exact[0][0][x] = jk;
    }
    uint64_t none = t.total;
    for (int x = 0; x < 4; ++x)
        for (int y = 0; y < 4; ++y)
            for (int z = 0; z < 4; ++z)
                if (x || y || z) none -= exact[x][y][z];
    exact[0][0][0] = none;
    for (int x = 0; x < 4; ++x)
        for (int y = 0; y < 4; ++y)
            for (int z = 0; z < 4; ++z) codes[kCodeIJ[x] + kCodeIK[y] + kCodeJK[z]] += exact[x][y][z];
}

}  // namespace

void countCodes(const Network& net, uint32_t lo, uint32_t hi, CodeCounts& codes) {
    const uint32_t active = static_cast<uint32_t>(net.activeCount());
    if (hi > active) hi = active;
    if (lo >= hi) return;
    Tally tally;
    tallyFirstNodes(net, lo, hi, true, tally);
    tallyLaterNodes(net, lo, hi, lo + 1, active, tally);
    foldTally(tally, codes.data());
}

void countCodesPart(const Network& net, CensusPart part, uint32_t lo, uint32_t hi, CodeCounts& codes) {
    const uint32_t active = static_cast<uint32_t>(net.activeCount());
    if (hi > active) hi = active;
    if (lo >= hi) return;
    Tally tally;
    switch (part) {
        case CensusPart::FirstNodes:
            tallyFirstNodes(net, lo, hi, net.orientedStart.empty(), tally);
            break;
        case CensusPart::ClosedTriples:
            if (!net.orientedStart.empty()) tallyClosedByRank(net, lo, hi, tally);
            break;
        case CensusPart::LaterNodes:
            tallyLaterNodes(net, 0, active, lo, hi, tally);
            break;
    }
    foldTally(tally, codes.data());
}

CodeCounts countCodes(const Network& net) {
    CodeCounts codes{};
    const uint32_t active = static_cast<uint32_t>(net.activeCount());
    if (net.orientedStart.empty()) {
        countCodes(net, 0, active, codes);
        return codes;
    }
    Tally tally;
    tallyFirstNodes(net, 0, active, false, tally);
    tallyLaterNodes(net, 0, active, 1, active, tally);
    tallyClosedByRank(net, 0, active, tally);
    foldTally(tally, codes.data());
    return codes;
}

}  // namespace velquor
