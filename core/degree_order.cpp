// The degree-ordered lists (see degree_order.h).
#include "degree_order.h"

#include <algorithm>

namespace velquor {

// Ranks by (number of neighbours, compact index) through one sort of packed keys; visiting nodes
// in rank order and appending to each neighbour's list leaves every list in increasing rank.
void buildRanked(const LinkTable& t, Ranked& r) {
    const uint32_t a = static_cast<uint32_t>(t.activeCount());
    std::vector<uint64_t> keys(a);
    // Degree goes in the high 32 bits and the node in the low, so the sort orders by degree, then
    // by index: node 5 with 3 neighbours sorts as 3 << 32 | 5.
    for (uint32_t v = 0; v < a; ++v) keys[v] = (t.start[v + 1] - t.start[v]) << 32 | v;
    std::sort(keys.begin(), keys.end());
    std::vector<uint32_t> rankOf(a);
    r.start.assign(a + 1, 0);
    r.node.resize(a);
    for (uint32_t x = 0; x < a; ++x) {
        rankOf[static_cast<uint32_t>(keys[x])] = x;
        r.node[x] = static_cast<uint32_t>(keys[x]);
        r.start[x + 1] = r.start[x] + (keys[x] >> 32);
    }
    r.entries.resize(t.entries.size());
    r.degree.assign(a, {0, 0, 0});
    r.lower.assign(a, 0);
    // Next free slot of each rank's list; ranks x arrive in increasing order, so the lower-ranked
    // neighbours fill first.
    std::vector<uint64_t> fill(r.start.begin(), r.start.end() - 1);
    for (uint32_t x = 0; x < a; ++x) {
        const uint32_t v = static_cast<uint32_t>(keys[x]);
        for (uint64_t y = t.start[v]; y < t.start[v + 1]; ++y) {
            const uint32_t u = t.entries[y] >> 2, pairType = t.entries[y] & 3;
            // The table's type is relative to index order, so it is flipped when u is the higher
            // index: u = 7, v = 2, type 1 (2 -> 7) gives 2 from u.
            const uint32_t fromU = u < v ? pairType : flipType(pairType);
            const uint32_t ru = rankOf[u];
            r.entries[fill[ru]++] = x << 2 | fromU;
            ++r.degree[ru][fromU - 1];
            r.lower[ru] += x < ru;
        }
    }
}

std::vector<uint64_t> topNodeWork(const Ranked& r) {
    const uint32_t a = static_cast<uint32_t>(r.degree.size());
    std::vector<uint64_t> work(a);
    for (uint32_t b = 0; b < a; ++b) {
        // The 1 keeps a rank without neighbours at nonzero work; e.g. 4 entries, two lower with
        // lists of 3 and 5, gives 1 + 4 + 3 + 5 = 13.
        uint64_t w = 1 + r.start[b + 1] - r.start[b];
        for (uint64_t x = r.start[b]; x < r.start[b] + r.lower[b]; ++x) {
            const uint32_t c = r.entries[x] >> 2;
            w += r.start[c + 1] - r.start[c];
        }
        work[b] = w;
    }
    return work;
}

}  // namespace velquor
