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
//   - closed triples (three linked slots) are listed one by one, by intersecting the
//     neighbours of i and j above j;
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
#include <cstring>
#include <vector>

#include "census.h"

namespace velquor {

namespace {

constexpr uint32_t kCodeIJ[4] = {0, 128, 32, 160};
constexpr uint32_t kCodeIK[4] = {0, 64, 4, 68};
constexpr uint32_t kCodeJK[4] = {0, 8, 2, 10};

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

// Sanitizer runtimes are not ready when the loader picks a function clone, so sanitized
// builds use the portable popcount only.
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
#define VELQUOR_SANITIZED 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer) || __has_feature(thread_sanitizer)
#define VELQUOR_SANITIZED 1
#endif
#endif
#ifdef VELQUOR_SANITIZED
#define VELQUOR_POPCOUNT_CLONES
#else
#define VELQUOR_POPCOUNT_CLONES __attribute__((target_clones("popcnt", "default")))
#endif

// Closed triples through the pair (i, j) from dense bit rows: for every 64 candidate nodes
// k > j, nine popcounts give the counts by the types of (i, k) and (j, k). Built for the
// processor's popcount instruction where it has one, with a portable fallback.
VELQUOR_POPCOUNT_CLONES void closedByBitRows(const uint64_t* ri, const uint64_t* rj, uint32_t j, uint32_t words,
                                             uint64_t (&out)[4][4]) {
    const uint32_t firstWord = (j + 1) >> 6;
    uint64_t counts[3][3] = {};
    for (uint32_t w = firstWord; w < words; ++w) {
        const uint64_t keep = w == firstWord ? ~uint64_t{0} << ((j + 1) & 63) : ~uint64_t{0};
        const uint64_t* wi = ri + 3 * w;
        const uint64_t* wj = rj + 3 * w;
        for (int b = 0; b < 3; ++b) {
            const uint64_t mi = wi[b] & keep;
            for (int c = 0; c < 3; ++c) counts[b][c] += static_cast<uint64_t>(__builtin_popcountll(mi & wj[c]));
        }
    }
    for (int b = 0; b < 3; ++b)
        for (int c = 0; c < 3; ++c) out[b + 1][c + 1] += counts[b][c];
}

// Closed triples with first node i: for each upper neighbour j, the common upper
// neighbours k > j. `mark` holds the pair types of i's upper neighbours on entry.
void listClosed(const LinkTable& t, uint32_t i, const uint8_t* mark, Tally& tally) {
    const uint32_t* entries = t.entries.data();
    const uint64_t iBegin = t.start[i] + t.lowerCount[i], iEnd = t.start[i + 1];
    const uint32_t words = t.bitWords;
    for (uint64_t x = iBegin; x < iEnd; ++x) {
        const uint32_t j = entries[x] >> 2, a = entries[x] & 3;
        const uint64_t jBegin = t.start[j] + t.lowerCount[j], jEnd = t.start[j + 1];
        const uint64_t restI = iEnd - x - 1, restJ = jEnd - jBegin;
        if (restI == 0 || restJ == 0) continue;
        uint64_t (&out)[4][4] = tally.closed[a];
        const uint32_t firstWord = (j + 1) >> 6;
        if (words && static_cast<uint64_t>(words - firstWord) < restJ) {
            closedByBitRows(t.bitRows.data() + static_cast<size_t>(i) * words * 3,
                            t.bitRows.data() + static_cast<size_t>(j) * words * 3, j, words, out);
        } else if (restJ > restI && !t.hubOf.empty() && t.hubOf[j] >= 0) {
            // j is a hub: look each of i's remaining neighbours up in j's row.
            const uint64_t* row = t.hubRows.data() + static_cast<size_t>(t.hubOf[j]) * t.hubWords;
            for (uint64_t y = x + 1; y < iEnd; ++y) {
                const uint32_t k = entries[y] >> 2;
                const uint32_t type = static_cast<uint32_t>(row[k >> 5] >> ((k & 31) * 2)) & 3;
                if (type) ++out[entries[y] & 3][type];
            }
        } else if (restJ <= restI * 32) {
            // Scan j's upper neighbours against i's marks.
            for (uint64_t y = jBegin; y < jEnd; ++y) {
                const uint32_t k = entries[y] >> 2;
                if (mark[k]) ++out[mark[k]][entries[y] & 3];
            }
        } else {
            // j has many more neighbours: look each of i's remaining ones up in j's list.
            const uint32_t* lo = entries + jBegin;
            const uint32_t* hi = entries + jEnd;
            for (uint64_t y = x + 1; y < iEnd && lo < hi; ++y) {
                const uint32_t k = entries[y] >> 2;
                lo = std::lower_bound(lo, hi, k << 2);
                if (lo < hi && (*lo >> 2) == k) ++out[entries[y] & 3][*lo & 3];
            }
        }
    }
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

// Where the pairs (u, v), (u, w) and (v, w) of a closed triple go among the slots (i, j),
// (i, k), (j, k) of its index order, as weights 16, 4, 1 of a flat slot index, by the key
// (u > v) | (u > w) << 1 | (v > w) << 2. Keys 2 and 5 cannot occur.
constexpr uint32_t kSlotWeights[8][3] = {
    {16, 4, 1}, {16, 1, 4}, {0, 0, 0}, {4, 1, 16}, {4, 16, 1}, {0, 0, 0}, {1, 16, 4}, {1, 4, 16},
};

// Closed triples listed in degree order from their lowest-ranked node, of rank lo .. hi-1
// (see LinkTable::oriented). The pair types are relative to the index order of each
// pair, so a triple's slots follow from the index order of its three nodes alone. For
// each pair (u, v) the scan of v's list only gathers the entries that are marked
// neighbours of u, without a branch; the few it gathers are then counted.
void tallyClosedByRank(const LinkTable& t, uint32_t lo, uint32_t hi, Tally& tally) {
    const uint32_t* list = t.oriented.data();
    const uint64_t* start = t.orientedStart.data();
    const uint32_t* node = t.rankedNode.data();
    const uint32_t a = static_cast<uint32_t>(t.activeCount());
    std::vector<uint8_t> mark(a, 0);
    uint64_t longest = 0;
    for (uint32_t v = 0; v < a; ++v) longest = std::max(longest, start[v + 1] - start[v]);
    std::vector<uint32_t> gathered(longest + 1);
    uint32_t* hits = gathered.data();
    uint64_t bins[64] = {};
    for (uint32_t ru = lo; ru < hi; ++ru) {
        const uint64_t begin = start[ru], end = start[ru + 1];
        if (end - begin < 2) continue;
        const uint32_t u = node[ru];
        for (uint64_t x = begin; x < end; ++x) mark[list[x] >> 2] = static_cast<uint8_t>(list[x] & 3);
        for (uint64_t x = begin; x < end; ++x) {
            const uint32_t rv = list[x] >> 2, uv = list[x] & 3, v = node[rv];
            uint32_t found = 0;
            const uint32_t* y = list + start[rv];
            const uint32_t* const yEnd = list + start[rv + 1];
            for (; y + 2 <= yEnd; y += 2) {
                const uint32_t e0 = y[0], e1 = y[1];
                const uint32_t m0 = mark[e0 >> 2] != 0, m1 = mark[e1 >> 2] != 0;
                hits[found] = e0;
                found += m0;
                hits[found] = e1;
                found += m1;
            }
            if (y < yEnd) {
                hits[found] = *y;
                found += mark[*y >> 2] != 0;
            }
            const uint32_t keyUV = u > v;
            for (uint32_t h = 0; h < found; ++h) {
                const uint32_t rw = hits[h] >> 2, w = node[rw];
                const uint32_t* weight = kSlotWeights[keyUV | (u > w) << 1 | (v > w) << 2];
                ++bins[uv * weight[0] + mark[rw] * weight[1] + (hits[h] & 3) * weight[2]];
            }
        }
        for (uint64_t x = begin; x < end; ++x) mark[list[x] >> 2] = 0;
    }
    for (int x = 1; x < 4; ++x)
        for (int y = 1; y < 4; ++y)
            for (int z = 1; z < 4; ++z) tally.closed[x][y][z] += bins[x * 16 + y * 4 + z];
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
