// Builds the compact adjacency (see link_table.h) from link pairs or from a dense matrix.
#include "link_table.h"

#include <algorithm>
#include <cstring>
#include <numeric>
#include <stdexcept>

#include "threads.h"

namespace velquor {

int32_t LinkTable::compactIndex(int64_t original) const {
    return static_cast<int32_t>(std::lower_bound(nodeIds.begin(), nodeIds.end(), original) -
                                nodeIds.begin());
}

namespace {

// Sorts keys by least-significant-digit radix passes of 11 bits over the bits in use,
// on `threads` threads: each pass counts the digits of each thread's contiguous slice,
// and every thread then scatters its slice to the places its counts give, so the sort
// is stable and its result does not depend on the thread count.
template <class Key>
void countDigits(const Key* keys, size_t size, int shift, size_t* count) {
    constexpr size_t kMask = (size_t{1} << 11) - 1;
    for (size_t x = 0; x < size; ++x) ++count[(static_cast<uint64_t>(keys[x]) >> shift) & kMask];
}

template <class Key>
void scatterDigits(const Key* keys, size_t size, int shift, size_t* next, Key* out) {
    constexpr size_t kMask = (size_t{1} << 11) - 1;
    for (size_t x = 0; x < size; ++x) {
        const Key k = keys[x];
        out[next[(static_cast<uint64_t>(k) >> shift) & kMask]++] = k;
    }
}

template <class Key>
void radixSort(std::vector<Key>& keys, uint64_t largest, int threads = 1) {
    constexpr int kBits = 11;
    constexpr size_t kDigits = size_t{1} << kBits;
    if (keys.empty()) return;
    const size_t size = keys.size();
    if (size < (size_t{1} << 16)) threads = 1;
    const size_t slices = static_cast<size_t>(threads);
    std::vector<Key> other(size);
    std::vector<size_t> count(slices * kDigits);
    auto sliceBegin = [size, slices](size_t t) { return size * t / slices; };
    for (int shift = 0; shift < 64 && (largest >> shift) != 0; shift += kBits) {
        const Key* from = keys.data();
        Key* to = other.data();
        size_t* counts = count.data();
        std::fill(count.begin(), count.end(), 0);
        if (slices == 1) {
            countDigits(from, size, shift, counts);
        } else {
            runTasks(threads, threads, [=](int task, int) {
                const size_t t = static_cast<size_t>(task), begin = sliceBegin(t);
                countDigits(from + begin, sliceBegin(t + 1) - begin, shift, counts + t * kDigits);
            });
        }
        size_t at = 0;
        bool oneDigit = false;
        for (size_t d = 0; d < kDigits; ++d) {
            size_t inDigit = 0;
            for (size_t t = 0; t < slices; ++t) {
                const size_t c = counts[t * kDigits + d];
                counts[t * kDigits + d] = at;
                at += c;
                inDigit += c;
            }
            oneDigit = oneDigit || inDigit == size;
        }
        if (oneDigit) continue;  // every key has this digit: the pass would copy them in order
        if (slices == 1) {
            scatterDigits(from, size, shift, counts, to);
        } else {
            runTasks(threads, threads, [=](int task, int) {
                const size_t t = static_cast<size_t>(task), begin = sliceBegin(t);
                scatterDigits(from + begin, sliceBegin(t + 1) - begin, shift, counts + t * kDigits, to);
            });
        }
        keys.swap(other);
    }
}

// Renumbers the node numbers in `pairs` (each in 0 .. n-1) to compact ones in place and
// fills `ids` with the original number of each compact node. Dense numbering uses one
// array over 0 .. n-1; sparse numbering (n far above the number of links) sorts the ids
// in use and finds each through a bucket table on its high bits, so memory follows the
// links and not the largest node number.
void renumber(int32_t n, std::vector<int32_t>& pairs, std::vector<int32_t>& ids) {
    if (static_cast<uint64_t>(n) <= 2 * static_cast<uint64_t>(pairs.size()) + 4096) {
        std::vector<int32_t> map(static_cast<size_t>(n), 0);
        for (int32_t v : pairs) map[v] = 1;
        int32_t next = 0;
        for (int32_t v = 0; v < n; ++v) {
            if (!map[v]) continue;
            ids.push_back(v);
            map[v] = next++;
        }
        for (int32_t& v : pairs) v = map[v];
        return;
    }
    ids = pairs;
    radixSort(ids, static_cast<uint64_t>(n));
    ids.erase(std::unique(ids.begin(), ids.end()), ids.end());
    ids.shrink_to_fit();
    int shift = 0;
    while ((static_cast<int64_t>(n) >> shift) > (int64_t{1} << 20)) ++shift;
    const size_t buckets = (static_cast<size_t>(n) >> shift) + 2;
    std::vector<uint32_t> first(buckets, 0);
    size_t x = 0;
    for (size_t b = 0; b < buckets; ++b) {
        while (x < ids.size() && (static_cast<size_t>(ids[x]) >> shift) < b) ++x;
        first[b] = static_cast<uint32_t>(x);
    }
    for (int32_t& v : pairs) {
        const size_t b = static_cast<size_t>(v) >> shift;
        v = static_cast<int32_t>(std::lower_bound(ids.begin() + first[b], ids.begin() + first[b + 1], v) - ids.begin());
    }
}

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

// Hub rows cost a quarter byte a node each; they are kept within four bytes a link, and
// given only to nodes with more than 64 higher neighbours.
void addHubRows(LinkTable& table) {
    const uint64_t a = table.nodeIds.size();
    if (a == 0 || table.bitWords != 0) return;
    const uint64_t words = (a + 31) / 32;
    const uint64_t budget = std::max<uint64_t>(1, 4 * table.entries.size() / 2 / (words * 8));
    std::vector<std::pair<uint64_t, uint32_t>> upper;
    for (uint32_t v = 0; v < a; ++v) {
        const uint64_t count = table.start[v + 1] - table.start[v] - table.lowerCount[v];
        if (count > 64) upper.emplace_back(count, v);
    }
    if (upper.empty()) return;
    const size_t hubs = static_cast<size_t>(std::min<uint64_t>(budget, upper.size()));
    std::partial_sort(upper.begin(), upper.begin() + static_cast<ptrdiff_t>(hubs), upper.end(),
                      [](const auto& x, const auto& y) { return x.first > y.first; });
    table.hubOf.assign(a, -1);
    table.hubWords = static_cast<uint32_t>(words);
    table.hubRows.assign(hubs * words, 0);
    for (size_t h = 0; h < hubs; ++h) {
        const uint32_t v = upper[h].second;
        table.hubOf[v] = static_cast<int32_t>(h);
        uint64_t* row = table.hubRows.data() + h * words;
        for (uint64_t e = table.start[v]; e < table.start[v + 1]; ++e) {
            const uint32_t k = table.entries[e] >> 2;
            row[k >> 5] |= static_cast<uint64_t>(table.entries[e] & 3) << ((k & 31) * 2);
        }
    }
}

// The degree-ordered lists (see link_table.h): ranks by a counting sort on the number of
// neighbours (stable, so ties keep the index order), then each list filled in increasing
// rank by visiting the nodes in rank order and appending each to its lower-ranked
// neighbours' lists.
void addOrientedLists(LinkTable& table) {
    const uint64_t a = table.nodeIds.size();
    if (a == 0 || table.bitWords != 0) return;
    const std::vector<uint64_t>& start = table.start;
    uint64_t widest = 0;
    for (uint64_t v = 0; v < a; ++v) widest = std::max(widest, start[v + 1] - start[v]);
    std::vector<uint64_t> first(widest + 2, 0);
    for (uint64_t v = 0; v < a; ++v) ++first[start[v + 1] - start[v] + 1];
    for (uint64_t d = 0; d <= widest; ++d) first[d + 1] += first[d];
    std::vector<uint32_t>& node = table.rankedNode;
    node.resize(a);
    std::vector<uint32_t> rank(a);
    for (uint32_t v = 0; v < a; ++v) {
        const uint64_t r = first[start[v + 1] - start[v]]++;
        node[r] = v;
        rank[v] = static_cast<uint32_t>(r);
    }
    std::vector<uint64_t>().swap(first);
    std::vector<uint64_t>& at = table.orientedStart;
    at.assign(a + 1, 0);
    for (uint32_t v = 0; v < a; ++v)
        for (uint64_t e = start[v]; e < start[v + 1]; ++e)
            if (rank[table.entries[e] >> 2] < rank[v]) ++at[rank[table.entries[e] >> 2] + 1];
    for (uint64_t r = 0; r < a; ++r) at[r + 1] += at[r];
    table.oriented.resize(at[a]);
    std::vector<uint64_t> fill(at.begin(), at.end() - 1);
    for (uint64_t r = 0; r < a; ++r) {
        const uint32_t v = node[r];
        for (uint64_t e = start[v]; e < start[v + 1]; ++e) {
            const uint32_t lower = rank[table.entries[e] >> 2];
            if (lower < r) table.oriented[fill[lower]++] = static_cast<uint32_t>(r << 2) | (table.entries[e] & 3);
        }
    }
}

// Fills the lists, rows and degree order of `table`, whose nodeCount and nodeIds are set,
// from links between its compact nodes (each in 0 .. activeCount()-1), using up the pairs.
void fillLinks(LinkTable* table, std::vector<int32_t>&& pairs, int threads) {
    if (threads <= 0) threads = availableProcessors();
    const uint64_t a = table->nodeIds.size();

    // One key per link between two nodes, lower << (bits + 2) | higher << 2 | type, sorted
    // so that repeated and reverse links fall together. The pair list is given back as
    // soon as the keys are made.
    int bits = 1;
    while ((uint64_t{1} << bits) < a) ++bits;
    const uint64_t highMask = (uint64_t{1} << bits) - 1;
    std::vector<uint64_t> keys;
    {
        std::vector<int32_t> consumed(std::move(pairs));
        size_t linked = 0;
        for (size_t x = 0; x < consumed.size(); x += 2)
            if (consumed[x] != consumed[x + 1]) ++linked;
        keys.reserve(linked);
        for (size_t x = 0; x < consumed.size(); x += 2) {
            const uint64_t s = static_cast<uint32_t>(consumed[x]), t = static_cast<uint32_t>(consumed[x + 1]);
            if (s == t) continue;
            const uint64_t lo = s < t ? s : t, hi = s < t ? t : s;
            keys.push_back(lo << (bits + 2) | hi << 2 | (s < t ? 1 : 2));
        }
    }
    radixSort(keys, (highMask << (bits + 2)) | (highMask << 2) | 3, threads);
    size_t unique = 0;
    for (size_t x = 0; x < keys.size(); ++x) {
        if (unique > 0 && keys[unique - 1] >> 2 == keys[x] >> 2)
            keys[unique - 1] |= keys[x] & 3;
        else
            keys[unique++] = keys[x];
    }
    keys.resize(unique);

    // Each node's list is its lower neighbours, then its higher ones. Keys in (lower,
    // higher) order append every node's higher neighbours in order; the same keys turned
    // to (higher, lower) and sorted again append the lower ones, so both fills write
    // sequentially and no list needs sorting.
    std::vector<uint64_t>& start = table->start;
    std::vector<uint32_t>& lower = table->lowerCount;
    start.assign(a + 1, 0);
    lower.assign(a, 0);
    for (uint64_t key : keys) {
        ++start[(key >> (bits + 2)) + 1];
        ++start[((key >> 2) & highMask) + 1];
        ++lower[(key >> 2) & highMask];
    }
    for (size_t v = 0; v < a; ++v) start[v + 1] += start[v];
    table->entries.resize(start[a]);
    uint32_t* entries = table->entries.data();
    {
        uint64_t node = 0, at = 0;
        for (uint64_t& key : keys) {
            const uint64_t lo = key >> (bits + 2), hi = (key >> 2) & highMask, type = key & 3;
            if (lo != node || at == 0) {
                node = lo;
                at = start[lo] + lower[lo];
            }
            entries[at++] = static_cast<uint32_t>(hi << 2 | type);
            key = hi << (bits + 2) | lo << 2 | type;
        }
    }
    radixSort(keys, (highMask << (bits + 2)) | (highMask << 2) | 3, threads);
    {
        uint64_t node = 0, at = 0;
        for (uint64_t key : keys) {
            const uint64_t hi = key >> (bits + 2), lo = (key >> 2) & highMask, type = key & 3;
            if (hi != node || at == 0) {
                node = hi;
                at = start[hi];
            }
            entries[at++] = static_cast<uint32_t>(lo << 2 | type);
        }
    }
    std::vector<uint64_t>().swap(keys);
    addBitRows(*table);
    addHubRows(*table);
    addOrientedLists(*table);
}

}  // namespace

std::shared_ptr<LinkTable> buildLinkTable(int32_t n, const int32_t* pairs, size_t pairCount) {
    return buildLinkTable(n, std::vector<int32_t>(pairs, pairs + 2 * pairCount));
}

std::shared_ptr<LinkTable> buildLinkTable(int32_t n, std::vector<int32_t>&& pairs, int threads) {
    auto table = std::make_shared<LinkTable>();
    table->nodeCount = n;
    renumber(n, pairs, table->nodeIds);
    if (static_cast<int64_t>(table->nodeIds.size()) > kMaxActiveNodes) throw std::length_error("too many active nodes");
    fillLinks(table.get(), std::move(pairs), threads);
    return table;
}

std::shared_ptr<LinkTable> buildLinkTableCompact(int32_t n, std::vector<int32_t>&& pairs, int threads) {
    if (n > kMaxActiveNodes) throw std::length_error("too many active nodes");
    auto table = std::make_shared<LinkTable>();
    table->nodeCount = n;
    table->nodeIds.resize(static_cast<size_t>(std::max(n, 0)));
    std::iota(table->nodeIds.begin(), table->nodeIds.end(), 0);
    fillLinks(table.get(), std::move(pairs), threads);
    return table;
}

std::shared_ptr<LinkTable> rebuildLinkTable(const LinkTable& shape, std::vector<int32_t>&& compactPairs, int threads) {
    auto table = std::make_shared<LinkTable>();
    table->nodeCount = shape.nodeCount;
    table->nodeIds = shape.nodeIds;
    fillLinks(table.get(), std::move(compactPairs), threads);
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
    return buildLinkTable(n, std::move(pairs));
}

}  // namespace velquor
