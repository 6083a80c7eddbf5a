// Builds the compact adjacency (see link_table.h) from link pairs or from a dense matrix.
#include "census/link_table.h"

#include <algorithm>
#include <cstring>
#include <stdexcept>

namespace velquor {

int32_t LinkTable::compactIndex(int64_t original) const {
    return static_cast<int32_t>(std::lower_bound(nodeIds.begin(), nodeIds.end(), original) -
                                nodeIds.begin());
}

namespace {

// Maps original node numbers to compact ones. Dense numbering uses one array over 0..n-1;
// sparse numbering (n far above the number of links) sorts the ids in use instead, so
// memory follows the links and not the largest node number.
class CompactIds {
public:
    CompactIds(int32_t n, const int32_t* pairs, size_t pairCount, std::vector<int32_t>& ids)
        : dense_(static_cast<uint64_t>(n) <= 4 * static_cast<uint64_t>(pairCount) + 4096) {
        if (dense_) {
            map_.assign(static_cast<size_t>(n), 0);
            for (size_t x = 0; x < 2 * pairCount; ++x) map_[pairs[x]] = 1;
            int32_t next = 0;
            for (int32_t v = 0; v < n; ++v)
                if (map_[v]) ids.push_back(v);
            for (int32_t v = 0; v < n; ++v) map_[v] = map_[v] ? next++ : -1;
        } else {
            ids.assign(pairs, pairs + 2 * pairCount);
            std::sort(ids.begin(), ids.end());
            ids.erase(std::unique(ids.begin(), ids.end()), ids.end());
            ids.shrink_to_fit();
        }
        if (static_cast<int64_t>(ids.size()) > kMaxActiveNodes)
            throw std::length_error("too many active nodes");
        ids_ = &ids;
    }
    uint32_t operator()(int32_t original) const {
        if (dense_) return static_cast<uint32_t>(map_[original]);
        return static_cast<uint32_t>(std::lower_bound(ids_->begin(), ids_->end(), original) -
                                     ids_->begin());
    }

private:
    bool dense_;
    std::vector<int32_t> map_;
    const std::vector<int32_t>* ids_ = nullptr;
};

// Bit rows pay off when a node's neighbours fill a good part of a row: on average at least
// one linked node in 64. They are kept within 256 MiB.
void addBitRows(LinkTable& table) {
    const uint64_t a = table.nodeIds.size();
    const uint64_t words = (a + 63) / 64;
    if (a == 0 || table.entries.size() * 64 < a * a || a * words * 3 * 8 > (uint64_t{256} << 20))
        return;
    table.bitWords = static_cast<uint32_t>(words);
    table.bitRows.assign(a * words * 3, 0);
    for (uint64_t v = 0; v < a; ++v) {
        uint64_t* row = table.bitRows.data() + v * words * 3;
        for (uint64_t e = table.start[v]; e < table.start[v + 1]; ++e) {
            const uint32_t k = table.entries[e] >> 2, type = table.entries[e] & 3;
            row[(k >> 6) * 3 + type - 1] |= uint64_t{1} << (k & 63);
        }
    }
}

}  // namespace

std::shared_ptr<LinkTable> buildLinkTable(int32_t n, const int32_t* pairs, size_t pairCount) {
    auto table = std::make_shared<LinkTable>();
    table->nodeCount = n;
    const CompactIds compact(n, pairs, pairCount, table->nodeIds);
    const size_t a = table->nodeIds.size();

    // Count each node's entries, one per link end; self-links have none.
    std::vector<uint64_t>& start = table->start;
    start.assign(a + 1, 0);
    for (size_t x = 0; x < pairCount; ++x) {
        const int32_t s = pairs[2 * x], t = pairs[2 * x + 1];
        if (s == t) continue;
        ++start[compact(s) + 1];
        ++start[compact(t) + 1];
    }
    for (size_t v = 0; v < a; ++v) start[v + 1] += start[v];

    // Place the entries, then sort each node's list and fold repeated and reverse links
    // into one entry per pair.
    std::vector<uint32_t>& entries = table->entries;
    entries.resize(start[a]);
    {
        std::vector<uint64_t> fill(start.begin(), start.end() - 1);
        for (size_t x = 0; x < pairCount; ++x) {
            const int32_t s = pairs[2 * x], t = pairs[2 * x + 1];
            if (s == t) continue;
            const uint32_t cs = compact(s), ct = compact(t);
            const uint32_t type = cs < ct ? 1u : 2u;
            entries[fill[cs]++] = ct << 2 | type;
            entries[fill[ct]++] = cs << 2 | type;
        }
    }
    table->lowerCount.assign(a, 0);
    uint64_t out = 0;
    for (size_t v = 0; v < a; ++v) {
        const uint64_t begin = start[v], end = start[v + 1];
        start[v] = out;
        std::sort(entries.begin() + begin, entries.begin() + end);
        uint32_t lower = 0;
        for (uint64_t e = begin; e < end; ++e) {
            const uint32_t entry = entries[e];
            if (out > start[v] && (entries[out - 1] >> 2) == (entry >> 2)) {
                entries[out - 1] |= entry & 3u;
                continue;
            }
            entries[out++] = entry;
            if ((entry >> 2) < v) ++lower;
        }
        table->lowerCount[v] = lower;
    }
    start[a] = out;
    entries.resize(out);
    entries.shrink_to_fit();
    addBitRows(*table);
    return table;
}

std::shared_ptr<LinkTable> buildLinkTableFromMatrix(const uint8_t* matrix, int32_t n) {
    std::vector<int32_t> pairs;
    const size_t side = n > 0 ? static_cast<size_t>(n) : 0;
    for (size_t i = 0; i < side; ++i) {
        const uint8_t* row = matrix + i * side;
        size_t j = 0;
        // Skip runs of zero bytes a word at a time: most of a sparse matrix is zero.
        while (j < side) {
            if (j + 8 <= side) {
                uint64_t word;
                std::memcpy(&word, row + j, 8);
                if (word == 0) {
                    j += 8;
                    continue;
                }
            }
            if (row[j]) {
                pairs.push_back(static_cast<int32_t>(i));
                pairs.push_back(static_cast<int32_t>(j));
            }
            ++j;
        }
    }
    return buildLinkTable(n, pairs.data(), pairs.size() / 2);
}

}  // namespace velquor
