// Builds the compact adjacency (see link_table.h) from link pairs or from a dense matrix.
#include "link_table.h"

#include <algorithm>
#include <cstring>
#include <numeric>
#include <stdexcept>

#include "huge_pages.h"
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

// The passes of the build run on threads over slices of the pairs or ranges of the nodes.
// A pass is worth a thread for each kPassWork units of its work (pairs or list entries);
// below that it stays on the calling thread, whose start costs nothing. (cit-hepth, 352,807
// links, whole -par runs on 8 processors: 2^17 took 2 ms less to read and build than 2^18;
// 2^16 and 2^15 were no faster there and slower on wiki-vote's 103,689 links.)
constexpr uint64_t kPassWork = uint64_t{1} << 17;

int passThreads(int threads, uint64_t work) {
    return static_cast<int>(std::max<uint64_t>(1, std::min<uint64_t>(static_cast<uint64_t>(threads), work / kPassWork)));
}

// Lists sorted by a transposing pass (one thread) where the table's entries are at most
// this many: below it the pass's scattered writes mostly hit the cache and it beats a sort
// of each list by about a fifth of the build (10^6 links); far above it (10^7 links) they
// miss, and sorting each list in cache is faster.
constexpr uint64_t kTransposeEntries = uint64_t{1} << 23;

// Runs body(begin, end) over `threads` equal slices of 0 .. size, each on its own thread.
template <class Body>
void forSlices(int threads, size_t size, const Body& body) {
    if (threads <= 1) {
        body(size_t{0}, size);
        return;
    }
    const size_t slices = static_cast<size_t>(threads);
    runTasks(threads, threads, [&](int task, int) {
        const size_t t = static_cast<size_t>(task);
        body(size * t / slices, size * (t + 1) / slices);
    });
}

// Runs body(lo, hi) over ranges of the nodes 0 .. a-1 holding about equal shares of the
// list entries start[0] .. start[a], a few ranges a thread, so that a thread that is done
// early takes another.
template <class Body>
void forNodeRanges(int threads, const uint64_t* start, uint32_t a, const Body& body) {
    if (threads <= 1) {
        body(uint32_t{0}, a);
        return;
    }
    const int tasks = 4 * threads;
    std::vector<uint32_t> bounds(static_cast<size_t>(tasks) + 1, a);
    bounds[0] = 0;
    const uint64_t total = start[a] + a;
    for (int x = 1; x < tasks; ++x) {
        const uint64_t target = total / static_cast<uint64_t>(tasks) * static_cast<uint64_t>(x);
        uint32_t lo = bounds[static_cast<size_t>(x) - 1], hi = a;
        while (lo < hi) {  // the first node v with start[v] + v >= target
            const uint32_t mid = lo + (hi - lo) / 2;
            if (start[mid] + mid < target) lo = mid + 1;
            else hi = mid;
        }
        bounds[static_cast<size_t>(x)] = lo;
    }
    runTasks(tasks, threads, [&](int task, int) {
        const size_t t = static_cast<size_t>(task);
        if (bounds[t] < bounds[t + 1]) body(bounds[t], bounds[t + 1]);
    });
}

// Renumbers the node numbers in `pairs` (each in 0 .. n-1) to compact ones in place and
// fills `ids` with the original number of each compact node. Dense numbering uses one
// array over 0 .. n-1, marked and rewritten on threads; sparse numbering (n far above the
// number of links) sorts the ids in use and finds each through a bucket table on its high
// bits, so memory follows the links and not the largest node number.
void renumber(int32_t n, std::vector<int32_t>& pairs, std::vector<int32_t>& ids, int threads) {
    const int t = passThreads(threads, pairs.size() / 2);
    int32_t* values = pairs.data();
    if (static_cast<uint64_t>(n) <= 2 * static_cast<uint64_t>(pairs.size()) + 4096) {
        std::vector<int32_t> map;
        reserveLarge(map, static_cast<size_t>(n), kHugeNodesFrom);
        map.assign(static_cast<size_t>(n), 0);
        int32_t* marks = map.data();
        forSlices(t, pairs.size(), [=](size_t begin, size_t end) {
            // Several threads may mark one node: each stores the same 1.
            for (size_t x = begin; x < end; ++x) __atomic_store_n(&marks[values[x]], 1, __ATOMIC_RELAXED);
        });
        int32_t next = 0;
        size_t active = 0;
        for (int32_t v = 0; v < n; ++v) active += map[v] != 0;
        reserveLarge(ids, active, kHugeNodesFrom);
        for (int32_t v = 0; v < n; ++v) {
            if (!map[v]) continue;
            ids.push_back(v);
            map[v] = next++;
        }
        forSlices(t, pairs.size(), [=](size_t begin, size_t end) {
            for (size_t x = begin; x < end; ++x) values[x] = marks[values[x]];
        });
        return;
    }
    ids = pairs;
    radixSort(ids, static_cast<uint64_t>(n), t);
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
    const int32_t* sorted = ids.data();
    const uint32_t* bucketFirst = first.data();
    forSlices(t, pairs.size(), [=](size_t begin, size_t end) {
        for (size_t y = begin; y < end; ++y) {
            const size_t b = static_cast<size_t>(values[y]) >> shift;
            values[y] = static_cast<int32_t>(
                std::lower_bound(sorted + bucketFirst[b], sorted + bucketFirst[b + 1], values[y]) - sorted);
        }
    });
}

// Bit rows pay off when a node's neighbours fill a good part of a row: on average at least
// one linked node in 64. They are kept within 256 MiB.
void addBitRows(LinkTable& table, int threads) {
    const uint64_t a = table.nodeIds.size();
    const uint64_t words = (a + 63) / 64;
    if (a == 0 || table.entries.size() * 64 < a * a || a * words * 3 * 8 > (uint64_t{256} << 20))
        return;
    table.bitWords = static_cast<uint32_t>(words);
    reserveLarge(table.bitRows, a * words * 3);
    table.bitRows.assign(a * words * 3, 0);
    const LinkTable& t = table;
    uint64_t* rows = table.bitRows.data();
    forNodeRanges(passThreads(threads, t.entries.size()), t.start.data(), static_cast<uint32_t>(a),
                  [&t, rows, words](uint32_t lo, uint32_t hi) {
                      for (uint64_t v = lo; v < hi; ++v) {
                          uint64_t* row = rows + v * words * 3;
                          for (uint64_t e = t.start[v]; e < t.start[v + 1]; ++e) {
                              const uint32_t k = t.entries[e] >> 2, type = t.entries[e] & 3;
                              row[(k >> 6) * 3 + type - 1] |= uint64_t{1} << (k & 63);
                          }
                      }
                  });
}

// Hub rows cost a quarter byte a node each; they are kept within four bytes a link, and
// given only to nodes with more than 64 higher neighbours.
void addHubRows(LinkTable& table, int threads) {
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
    reserveLarge(table.hubOf, a, kHugeNodesFrom);
    table.hubOf.assign(a, -1);
    table.hubWords = static_cast<uint32_t>(words);
    reserveLarge(table.hubRows, hubs * words);
    table.hubRows.assign(hubs * words, 0);
    for (size_t h = 0; h < hubs; ++h) table.hubOf[upper[h].second] = static_cast<int32_t>(h);
    const LinkTable& t = table;
    uint64_t* rows = table.hubRows.data();
    forSlices(passThreads(threads, hubs * words / 4), hubs, [&t, &upper, rows, words](size_t begin, size_t end) {
        for (size_t h = begin; h < end; ++h) {
            const uint32_t v = upper[h].second;
            uint64_t* row = rows + h * words;
            for (uint64_t e = t.start[v]; e < t.start[v + 1]; ++e) {
                const uint32_t k = t.entries[e] >> 2;
                row[k >> 5] |= static_cast<uint64_t>(t.entries[e] & 3) << ((k & 31) * 2);
            }
        }
    });
}

// The degree-ordered lists (see link_table.h): ranks by a counting sort on the number of
// neighbours (stable, so ties keep the index order); then, on threads over ranges of the
// nodes in index order (so each pass reads the neighbour lists as they lie), each node's
// neighbours of higher rank counted, and then gathered into its rank's list and sorted (a
// list holds at most about the square root of twice the linked pairs); on one thread and
// up to kTransposeEntries the lists are filled in rank order instead, which leaves them
// sorted.
void addOrientedLists(LinkTable& table, int threads) {
    const uint32_t a = static_cast<uint32_t>(table.nodeIds.size());
    if (a == 0 || table.bitWords != 0) return;
    const uint64_t* start = table.start.data();
    const uint32_t* entries = table.entries.data();
    uint64_t widest = 0;
    for (uint32_t v = 0; v < a; ++v) widest = std::max(widest, start[v + 1] - start[v]);
    std::vector<uint64_t> first(widest + 2, 0);
    for (uint32_t v = 0; v < a; ++v) ++first[start[v + 1] - start[v] + 1];
    for (uint64_t d = 0; d <= widest; ++d) first[d + 1] += first[d];
    std::vector<uint32_t>& node = table.rankedNode;
    reserveLarge(node, a, kHugeNodesFrom);
    node.resize(a);
    std::vector<uint32_t> rankOf;
    reserveLarge(rankOf, a, kHugeNodesFrom);
    rankOf.resize(a);
    for (uint32_t v = 0; v < a; ++v) {
        const uint64_t r = first[start[v + 1] - start[v]]++;
        node[r] = v;
        rankOf[v] = static_cast<uint32_t>(r);
    }
    std::vector<uint64_t>().swap(first);
    const uint32_t* rank = rankOf.data();
    std::vector<uint64_t>& at = table.orientedStart;
    reserveLarge(at, static_cast<size_t>(a) + 1, kHugeNodesFrom);
    at.assign(static_cast<size_t>(a) + 1, 0);
    uint64_t* listStart = at.data();
    const int t = passThreads(threads, table.entries.size());
    forNodeRanges(t, start, a, [=](uint32_t lo, uint32_t hi) {
        for (uint32_t v = lo; v < hi; ++v) {
            const uint32_t r = rank[v];
            uint64_t higher = 0;
            for (uint64_t e = start[v]; e < start[v + 1]; ++e) higher += rank[entries[e] >> 2] > r;
            listStart[r + 1] = higher;
        }
    });
    for (uint32_t r = 0; r < a; ++r) at[r + 1] += at[r];
    reserveLarge(table.oriented, at[a]);
    table.oriented.resize(at[a]);
    uint32_t* oriented = table.oriented.data();
    if (t == 1 && table.entries.size() <= kTransposeEntries) {
        // One thread fills the lists sorted without a sort: going through the ranks q in
        // order, each neighbour of lower rank r takes q as the next entry of its list.
        std::vector<uint64_t> next(at.begin(), at.end() - 1);
        uint64_t* fill = next.data();
        // Lists are read in rank order, all over the table: their bounds and first
        // entries are fetched a few ranks ahead.
        constexpr uint32_t kBoundsAhead = 16, kListAhead = 8;
        for (uint32_t q = 0; q < a; ++q) {
            if (q + kBoundsAhead < a) __builtin_prefetch(start + node[q + kBoundsAhead]);
            if (q + kListAhead < a) __builtin_prefetch(entries + start[node[q + kListAhead]]);
            const uint32_t w = node[q];
            for (uint64_t e = start[w]; e < start[w + 1]; ++e) {
                const uint32_t r = rank[entries[e] >> 2];
                if (r < q) oriented[fill[r]++] = q << 2 | (entries[e] & 3);
            }
        }
        return;
    }
    forNodeRanges(t, start, a, [=](uint32_t lo, uint32_t hi) {
        for (uint32_t v = lo; v < hi; ++v) {
            const uint32_t r = rank[v];
            uint32_t* const list = oriented + listStart[r];
            uint32_t* out = list;
            for (uint64_t e = start[v]; e < start[v + 1]; ++e) {
                const uint32_t higher = rank[entries[e] >> 2];
                if (higher > r) *out++ = higher << 2 | (entries[e] & 3);
            }
            std::sort(list, out);
        }
    });
}

// The ends of the links s -> t between distinct nodes that lie in the nodes lo .. hi-1, each
// put into its node's raw list at the next free slot from the end of the node's place. One
// thread owns each range, reading every pair, so no slot is contended; raw lists hold every
// link, repeats and both directions of a pair apart.
void scatterEnds(const int32_t* pairs, size_t links, uint32_t lo, uint32_t hi, const uint64_t* start, uint32_t* left,
                 uint32_t* raw) {
    const uint32_t width = hi - lo;
    for (size_t x = 0; x < links; ++x) {
        const uint32_t s = static_cast<uint32_t>(pairs[2 * x]), t = static_cast<uint32_t>(pairs[2 * x + 1]);
        if (s == t) continue;
        const uint32_t type = s < t ? 1 : 2;
        if (s - lo < width) raw[start[s] + --left[s]] = t << 2 | type;
        if (t - lo < width) raw[start[t] + --left[t]] = s << 2 | type;
    }
}

// Sorts a raw list in place: insertion sort for short lists, std::sort above.
void sortList(uint32_t* list, uint32_t length) {
    if (length <= 16) {
        for (uint32_t x = 1; x < length; ++x) {
            const uint32_t e = list[x];
            uint32_t y = x;
            for (; y > 0 && list[y - 1] > e; --y) list[y] = list[y - 1];
            list[y] = e;
        }
    } else {
        std::sort(list, list + length);
    }
}

// Merges the entries of one neighbour in sorted list v (repeats, and the two directions of
// a pair into type 3) at its start; returns the merged length and sets `lower` to the
// neighbours below v.
uint32_t mergeList(uint32_t* list, uint32_t length, uint32_t v, uint32_t& lower) {
    uint32_t kept = 0, below = 0;
    for (uint32_t x = 0; x < length; ++x) {
        const uint32_t e = list[x];
        if (kept > 0 && (list[kept - 1] >> 2) == (e >> 2)) {
            list[kept - 1] |= e & 3;
        } else {
            list[kept++] = e;
            below += (e >> 2) < v;
        }
    }
    lower = below;
    return kept;
}

// The raw lists sorted without a sort, on one thread: going through the nodes v in order,
// each entry (u, type) of v's raw list puts (v, type) at the next place of u's list in
// `sorted`, so every list receives its neighbours in increasing order. The pair type is
// the same in both nodes' lists, and every link lies in both, so `sorted` holds exactly the
// raw lists' entries, each list sorted. `next` (a zeros) ends as the lists' lengths.
void transposeLists(const uint64_t* place, uint32_t a, const uint32_t* raw, uint32_t* next, uint32_t* sorted) {
    for (uint32_t v = 0; v < a; ++v) {
        for (uint64_t e = place[v]; e < place[v + 1]; ++e) {
            const uint32_t u = raw[e] >> 2;
            sorted[place[u] + next[u]++] = v << 2 | (raw[e] & 3);
        }
    }
}

// Fills the lists, rows and degree order of `table`, whose nodeCount and nodeIds are set,
// from links between its compact nodes (each in 0 .. activeCount()-1), using up the pairs.
//
// Two passes over the pairs and one over the lists: each node's links counted, places laid
// out by the counts, each link scattered straight into its two nodes' places (32-bit
// entries; no key of every link, no second buffer of them), then each node's list sorted
// (on one thread and up to kTransposeEntries by transposing the raw lists once, otherwise
// by sorting each list in its place; lists are short, so they sort in cache) and merged
// in its place, and the merged lists moved together. The scatter and the merge run on `threads` threads over node
// ranges, and only the raw order within a node's place depends on them, which the sort
// takes away, so the table is the same for any thread count. The pairs are given back
// before the transposed lists or the degree order are made; the peak is two lists' worth
// or the pairs and the raw lists, 16 bytes a link.
void fillLinks(LinkTable* table, std::vector<int32_t>&& pairs, int threads) {
    if (threads <= 0) threads = availableProcessors();
    const uint32_t a = static_cast<uint32_t>(table->nodeIds.size());
    std::vector<uint64_t>& start = table->start;
    std::vector<uint32_t>& entries = table->entries;
    std::vector<uint32_t> length;
    reserveLarge(length, a, kHugeNodesFrom);
    length.assign(a, 0);
    reserveLarge(start, static_cast<size_t>(a) + 1, kHugeNodesFrom);
    start.assign(static_cast<size_t>(a) + 1, 0);
    {
        std::vector<int32_t> consumed(std::move(pairs));
        const size_t links = consumed.size() / 2;
        const int32_t* linkPairs = consumed.data();
        // Counting is one pass of increments, mostly in cache: it stays on one thread.
        uint32_t* count = length.data();
        for (size_t x = 0; x < links; ++x) {
            const uint32_t s = static_cast<uint32_t>(linkPairs[2 * x]), t = static_cast<uint32_t>(linkPairs[2 * x + 1]);
            if (s == t) continue;
            ++count[s];
            ++count[t];
        }
        for (uint32_t v = 0; v < a; ++v) start[v + 1] = start[v] + count[v];
        reserveLarge(entries, start[a]);
        entries.resize(start[a]);
        const uint64_t* place = start.data();
        uint32_t* raw = entries.data();
        // One range of about equal entries a thread: each range reads all the pairs.
        const int t = passThreads(threads, links);
        if (t == 1) {
            scatterEnds(linkPairs, links, 0, a, place, count, raw);
        } else {
            std::vector<uint32_t> bounds(static_cast<size_t>(t) + 1, a);
            bounds[0] = 0;
            for (int r = 1; r < t; ++r) {
                const uint64_t target = start[a] / static_cast<uint64_t>(t) * static_cast<uint64_t>(r);
                bounds[static_cast<size_t>(r)] =
                    static_cast<uint32_t>(std::lower_bound(place, place + a, target) - place);
            }
            runTasks(t, t, [&](int task, int) {
                const size_t r = static_cast<size_t>(task);
                scatterEnds(linkPairs, links, bounds[r], bounds[r + 1], place, count, raw);
            });
        }
    }
    reserveLarge(table->lowerCount, a, kHugeNodesFrom);
    table->lowerCount.assign(a, 0);
    const int mergeThreads = passThreads(threads, entries.size());
    const bool transpose = mergeThreads == 1 && entries.size() <= kTransposeEntries;
    if (transpose) {
        // One thread sorts every list by one transposing pass (the pairs are gone, so the
        // second list buffer adds nothing to the peak) instead of a sort of each list.
        std::vector<uint32_t> sorted;
        reserveLarge(sorted, entries.size());
        sorted.resize(entries.size());
        transposeLists(start.data(), a, entries.data(), length.data(), sorted.data());
        entries.swap(sorted);
    }
    {
        uint32_t* raw = entries.data();
        const uint64_t* place = start.data();
        uint32_t* kept = length.data();
        uint32_t* lower = table->lowerCount.data();
        const bool sorted = transpose;
        forNodeRanges(mergeThreads, place, a, [=](uint32_t lo, uint32_t hi) {
            for (uint32_t v = lo; v < hi; ++v) {
                const uint32_t listLength = static_cast<uint32_t>(place[v + 1] - place[v]);
                if (!sorted) sortList(raw + place[v], listLength);
                kept[v] = mergeList(raw + place[v], listLength, v, lower[v]);
            }
        });
    }
    // Move the merged lists together, in node order: every list moves down or stays.
    uint64_t at = 0;
    for (uint32_t v = 0; v < a; ++v) {
        const uint64_t from = start[v];
        if (from != at && length[v] > 0)
            std::memmove(entries.data() + at, entries.data() + from, size_t{length[v]} * sizeof(uint32_t));
        start[v] = at;
        at += length[v];
    }
    start[a] = at;
    std::vector<uint32_t>().swap(length);
    // Repeats and reverse links merged away leave room that a copy gives back when it is
    // worth it; the copy is made after the pairs are gone, so it adds nothing to the peak.
    if (entries.size() - at > entries.size() / 8) {
        std::vector<uint32_t> merged;
        reserveLarge(merged, at);
        merged.assign(entries.begin(), entries.begin() + static_cast<ptrdiff_t>(at));
        entries.swap(merged);
    } else {
        entries.resize(at);
    }
    finishLinkTable(*table, threads);
}

}  // namespace

void finishLinkTable(LinkTable& table, int threads) {
    if (threads <= 0) threads = availableProcessors();
    table.bitWords = table.hubWords = 0;
    table.bitRows.clear();
    table.hubOf.clear();
    table.hubRows.clear();
    table.rankedNode.clear();
    table.orientedStart.clear();
    table.oriented.clear();
    addBitRows(table, threads);
    addHubRows(table, threads);
    addOrientedLists(table, threads);
}

std::shared_ptr<LinkTable> buildLinkTable(int32_t n, const int32_t* pairs, size_t pairCount) {
    return buildLinkTable(n, std::vector<int32_t>(pairs, pairs + 2 * pairCount));
}

std::shared_ptr<LinkTable> buildLinkTable(int32_t n, std::vector<int32_t>&& pairs, int threads) {
    auto table = std::make_shared<LinkTable>();
    table->nodeCount = n;
    if (threads <= 0) threads = availableProcessors();
    renumber(n, pairs, table->nodeIds, threads);
    if (static_cast<int64_t>(table->nodeIds.size()) > kMaxActiveNodes) throw std::length_error("too many active nodes");
    fillLinks(table.get(), std::move(pairs), threads);
    return table;
}

std::shared_ptr<LinkTable> buildLinkTableCompact(int32_t n, std::vector<int32_t>&& pairs, int threads) {
    if (n > kMaxActiveNodes) throw std::length_error("too many active nodes");
    auto table = std::make_shared<LinkTable>();
    table->nodeCount = n;
    reserveLarge(table->nodeIds, static_cast<size_t>(std::max(n, 0)), kHugeNodesFrom);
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
