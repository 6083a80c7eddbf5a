// The closed-triple listing: every triple of active nodes whose three pairs are all
// linked, found once, in one of two orders, and handed to a sink that decides what the
// triple counts for. The census (core/engine.cpp) tallies pair-type combinations, the
// per-node roles (core/roles.cpp) credit the three nodes; both list through these
// templates only, so the search strategies and their thresholds exist once. The sink is a
// template parameter, so its calls inline into the hot loops.
//
// Pair types are the link table's (1 lower -> higher, 2 higher -> lower, 3 both), always
// relative to the index order of the pair's two nodes.
//
// By first node (listClosedFromNode): the triples i < j < k of first node i, pair by pair
// (i, j) over i's upper neighbours j, with k among the common upper neighbours above j.
// For each pair the listing takes the cheapest of: popcounts over the dense bit rows, a
// lookup in j's hub row, a scan of j's upper list against marks of i's upper neighbours,
// a binary search of i's remaining neighbours in j's list. The sink:
//     static constexpr bool kThirdNodes  whether it needs the third node k of each triple
//     P pair(uint32_t j, uint32_t a)     pair (i, j) of type a begins: a small per-pair
//                                        sink p, a value, so the hot loops keep it in registers
//     void p.third(uint32_t k, uint32_t b, uint32_t c)
//                                        one triple (i, j, k); b the type of (i, k), c of (j, k)
//     uint64_t (&p.above())[4][4]       where the popcounts add n[b][c], the triples (i, j, k)
//                                        with k > j of each (b, c), their k untold
//     void p.between(const uint64_t (&n)[4][4])   (kThirdNodes only)
//                                        n[x][c] triples (i, m, j) with i < m < j, x the type
//                                        of (i, m), c of (m, j): j is their third node
//     void endPair(const P& p)           pair (i, j) is done
// A sink that needs the third nodes cannot take counts without them from some pairs and
// nodes from others, so on a table with bit rows every pair of such a sink goes by
// popcounts, the third nodes credited through between(); a sink without that need takes
// popcounts only where they are cheaper than the pair's scan.
//
// By rank (listClosedByRank): the triples in degree order from their lowest-ranked node u
// (LinkTable::oriented), pair by pair (u, v) over u's oriented list, the candidates w of
// each pair gathered from v's list without a branch and then handed over one by one:
//     void beginNode(uint32_t ru)        rank ru begins
//     void hit(uint32_t key, uint32_t combo, uint32_t rw)
//                                        one triple (u, v, w), w of rank rw; key is the index
//                                        order (u > v) | (u > w) << 1 | (v > w) << 2 and
//                                        combo t_uv * 16 + t_uw * 4 + t_vw
//     void endPair(uint32_t rv)          the candidates of (u, v), v of rank rv, are done
//                                        (only called for pairs with a triple)
//     void endNode(uint32_t ru)
#pragma once

#include <algorithm>
#include <cstdint>
#include <vector>

#include "link_table.h"

namespace velquor {

// The index-order positions (0 first, 1 middle, 2 last) of the nodes u, v, w of a triple
// listed by rank, from its key. Keys 2 and 5 cannot occur (their positions collide).
constexpr bool rankKeyOccurs(uint32_t key) { return key != 2 && key != 5; }
constexpr uint32_t positionOfU(uint32_t key) { return (key & 1) + (key >> 1 & 1); }
constexpr uint32_t positionOfV(uint32_t key) { return 1 - (key & 1) + (key >> 2 & 1); }
constexpr uint32_t positionOfW(uint32_t key) { return 2 - (key >> 1 & 1) - (key >> 2 & 1); }

// The combination t_ij * 16 + t_ik * 4 + t_jk of the index order of a triple listed by
// rank with `key` and combo t_uv * 16 + t_uw * 4 + t_vw: a pair whose positions add up to
// 1, 2 or 3 is the slot (i, j), (i, k) or (j, k).
constexpr uint32_t indexCombo(uint32_t key, uint32_t combo) {
    const uint32_t u = positionOfU(key), v = positionOfV(key), w = positionOfW(key);
    return (combo >> 4 & 3) << (3 - u - v) * 2 | (combo >> 2 & 3) << (3 - u - w) * 2 | (combo & 3) << (3 - v - w) * 2;
}

// Over the nodes from .. to-1, the number of nodes whose bit is set in row x's type b and
// row y's type c, added to out[b][c] (b, c 1 .. 3); rows laid out [word][type - 1] as the
// table's bit rows. Built for the processor's popcount instruction where it has one.
void countCommonBits(const uint64_t* x, const uint64_t* y, uint32_t from, uint32_t to, uint64_t (&out)[4][4]);

// The closed triples of first node i (see the head comment). Unless the sink needs third
// nodes and the table has bit rows, mark[v] holds the pair type of (i, v) for each upper
// neighbour v of i, and 0 for every other node.
template <class Sink>
inline void listClosedFromNode(const LinkTable& t, uint32_t i, const uint8_t* mark, Sink& sink) {
    const uint32_t* entries = t.entries.data();
    const uint64_t iBegin = t.start[i] + t.lowerCount[i], iEnd = t.start[i + 1];
    const uint32_t words = t.bitWords;
    auto bits = [&t, words](uint32_t v) { return t.bitRows.data() + static_cast<size_t>(v) * words * 3; };
    if constexpr (Sink::kThirdNodes) {
        if (words) {
            // With one upper neighbour there is no triple of first node i.
            if (iEnd - iBegin < 2) return;
            const uint32_t active = static_cast<uint32_t>(t.activeCount());
            for (uint64_t x = iBegin; x < iEnd; ++x) {
                const uint32_t j = entries[x] >> 2, a = entries[x] & 3;
                uint64_t between[4][4] = {};
                auto pair = sink.pair(j, a);
                countCommonBits(bits(i), bits(j), j + 1, active, pair.above());
                countCommonBits(bits(i), bits(j), i + 1, j, between);
                pair.between(between);
                sink.endPair(pair);
            }
            return;
        }
    }
    for (uint64_t x = iBegin; x < iEnd; ++x) {
        const uint32_t j = entries[x] >> 2, a = entries[x] & 3;
        const uint64_t jBegin = t.start[j] + t.lowerCount[j], jEnd = t.start[j + 1];
        const uint64_t restI = iEnd - x - 1, restJ = jEnd - jBegin;
        if (restI == 0 || restJ == 0) continue;
        auto pair = sink.pair(j, a);
        const uint32_t firstWord = (j + 1) >> 6;
        if (!Sink::kThirdNodes && words && static_cast<uint64_t>(words - firstWord) < restJ) {
            countCommonBits(bits(i), bits(j), j + 1, static_cast<uint32_t>(t.activeCount()), pair.above());
        } else if (restJ > restI && !t.hubOf.empty() && t.hubOf[j] >= 0) {
            // j is a hub: look each of i's remaining neighbours up in j's row.
            const uint64_t* row = t.hubRows.data() + static_cast<size_t>(t.hubOf[j]) * t.hubWords;
            for (uint64_t y = x + 1; y < iEnd; ++y) {
                const uint32_t k = entries[y] >> 2;
                const uint32_t type = static_cast<uint32_t>(row[k >> 5] >> ((k & 31) * 2)) & 3;
                if (type) pair.third(k, entries[y] & 3, type);
            }
        } else if (restJ <= restI * 32) {
            // Scan j's upper neighbours against i's marks.
            for (uint64_t y = jBegin; y < jEnd; ++y) {
                const uint32_t k = entries[y] >> 2;
                if (mark[k]) pair.third(k, mark[k], entries[y] & 3);
            }
        } else {
            // j has many more neighbours: look each of i's remaining ones up in j's list.
            const uint32_t* lo = entries + jBegin;
            const uint32_t* hi = entries + jEnd;
            for (uint64_t y = x + 1; y < iEnd && lo < hi; ++y) {
                const uint32_t k = entries[y] >> 2;
                lo = std::lower_bound(lo, hi, k << 2);
                if (lo < hi && (*lo >> 2) == k) pair.third(k, entries[y] & 3, *lo & 3);
            }
        }
        sink.endPair(pair);
    }
}

// The closed triples listed in degree order from their lowest-ranked node, of rank
// lo .. hi-1 (see the head comment); over all ranks, every closed triple once. Needs the
// table's degree-ordered lists. Throws std::bad_alloc (a mark per node and the longest
// list's candidates).
template <class Sink>
inline void listClosedByRank(const LinkTable& t, uint32_t lo, uint32_t hi, Sink& sink) {
    const uint32_t* list = t.oriented.data();
    const uint64_t* start = t.orientedStart.data();
    const uint32_t* node = t.rankedNode.data();
    const uint32_t a = static_cast<uint32_t>(t.activeCount());
    std::vector<uint8_t> mark(a, 0);  // by rank
    uint64_t longest = 0;
    for (uint32_t v = 0; v < a; ++v) longest = std::max(longest, start[v + 1] - start[v]);
    std::vector<uint32_t> gathered(longest + 1);
    uint32_t* hits = gathered.data();
    constexpr uint64_t kFar = 16, kNear = 8;
    const uint64_t listEnd = start[a];
    for (uint32_t ru = lo; ru < hi; ++ru) {
        const uint64_t begin = start[ru], end = start[ru + 1];
        if (end - begin < 2) continue;
        const uint32_t u = node[ru];
        for (uint64_t x = begin; x < end; ++x) mark[list[x] >> 2] = static_cast<uint8_t>(list[x] & 3);
        sink.beginNode(ru);
        for (uint64_t x = begin; x < end; ++x) {
            // The pairs' lists lie all over the table and each is read from its start, so
            // the time goes to waiting for memory: the list bounds of the pair kFar ahead
            // (in this node's list or the next ones') are fetched early, and the list of
            // the pair kNear ahead, whose bounds have arrived by then.
            if (x + kFar < listEnd) __builtin_prefetch(start + (list[x + kFar] >> 2));
            if (x + kNear < listEnd) __builtin_prefetch(list + start[list[x + kNear] >> 2]);
            const uint32_t rv = list[x] >> 2, uv = list[x] & 3, v = node[rv];
            // Gather the entries of v's list that are marked neighbours of u, without a branch.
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
            if (!found) continue;
            const uint32_t keyUV = u > v, comboUV = uv * 16;
            for (uint32_t h = 0; h < found; ++h) {
                const uint32_t rw = hits[h] >> 2, w = node[rw];
                sink.hit(keyUV | (u > w) << 1 | (v > w) << 2, comboUV + mark[rw] * 4u + (hits[h] & 3), rw);
            }
            sink.endPair(rv);
        }
        sink.endNode(ru);
        for (uint64_t x = begin; x < end; ++x) mark[list[x] >> 2] = 0;
    }
}

}  // namespace velquor
