// velquor_partition_sim: what each rank of a distributed-memory census would hold and
// fetch, simulated in one process (docs/distributed.md).
//
// Usage: velquor_partition_sim FILE [K ...]   (default K: 2 4 8 16 64)
//
// Partition: 1-D by rank of the degree order, rank p owning the contiguous ranks of range
// p of planRanges(net, K) (about equal closed-triple listing work). Rank p holds, for each
// node it owns, its full neighbour list (the open-triple terms are sums over a node's own
// list) and its oriented list (the neighbours of higher rank). To list the closed triples
// from its nodes it needs the oriented list of every higher-ranked neighbour v of its nodes:
// it fetches those of the v it does not own. Per rank this prints the bytes it owns (4 per
// list entry, 24 per node for offsets, id and rank), the lists it fetches (count, bytes at 4
// per entry and 8 per list) and the closed triples it lists from owned and fetched lists
// alone; their sum over the ranks is checked against the census's closed triples.
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "core/census.h"
#include "core/parallel_count.h"
#include "input/edge_list.h"

namespace {

using velquor::LinkTable;

struct RankFigures {
    uint64_t nodes = 0, ownedBytes = 0, fetchedLists = 0, fetchedBytes = 0, closed = 0;
    double seconds = 0;
};

// Rank block lo .. hi-1: what it owns and fetches, and its closed triples listed from the
// owned and fetched oriented lists only (mark u's list, scan each listed v's list).
RankFigures simulateRank(const LinkTable& t, uint32_t lo, uint32_t hi, std::vector<uint8_t>& fetched,
                         std::vector<uint8_t>& mark) {
    const auto began = std::chrono::steady_clock::now();
    RankFigures f;
    f.nodes = hi - lo;
    const uint64_t* os = t.orientedStart.data();
    for (uint32_t u = lo; u < hi; ++u) {
        const uint32_t v = t.rankedNode[u];
        f.ownedBytes += 24 + 4 * (t.start[v + 1] - t.start[v]) + 4 * (os[u + 1] - os[u]);
    }
    std::vector<uint32_t> fetchedList;
    for (uint32_t u = lo; u < hi; ++u) {
        for (uint64_t x = os[u]; x < os[u + 1]; ++x) mark[t.oriented[x] >> 2] = 1;
        for (uint64_t x = os[u]; x < os[u + 1]; ++x) {
            const uint32_t v = t.oriented[x] >> 2;
            if (v >= hi && !fetched[v]) {
                fetched[v] = 1;
                fetchedList.push_back(v);
                ++f.fetchedLists;
                f.fetchedBytes += 8 + 4 * (os[v + 1] - os[v]);
            }
            for (uint64_t y = os[v]; y < os[v + 1]; ++y) f.closed += mark[t.oriented[y] >> 2];
        }
        for (uint64_t x = os[u]; x < os[u + 1]; ++x) mark[t.oriented[x] >> 2] = 0;
    }
    for (uint32_t v : fetchedList) fetched[v] = 0;
    f.seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - began).count();
    return f;
}

// Closed triples (all three pairs linked) of the census's code counts.
uint64_t closedTriples(const velquor::CodeCounts& codes) {
    uint64_t closed = 0;
    for (int c = 0; c < velquor::kCodeCount; ++c)
        if ((c & (128 | 32)) && (c & (64 | 4)) && (c & (8 | 2))) closed += codes[static_cast<size_t>(c)];
    return closed;
}

double mib(uint64_t bytes) { return static_cast<double>(bytes) / (1024.0 * 1024.0); }

}  // namespace

int main(int argc, char** argv) {
    if (argc < 2) {
        std::fprintf(stderr, "usage: velquor_partition_sim FILE [K ...]\n");
        return 2;
    }
    std::vector<int> ks;
    for (int a = 2; a < argc; ++a) ks.push_back(std::atoi(argv[a]));
    if (ks.empty()) ks = {2, 4, 8, 16, 64};
    velquor::EdgeList edges = velquor::readEdgeList(argv[1], {});
    const std::shared_ptr<LinkTable> net = velquor::buildLinkTable(edges.nodeCount, std::move(edges.pairs), 0);
    if (net->orientedStart.empty()) {
        std::fprintf(stderr, "the network has dense bit rows, no degree-ordered lists\n");
        return 1;
    }
    const uint64_t total = closedTriples(velquor::countCodesParallel(*net, 0));
    const uint32_t a = static_cast<uint32_t>(net->activeCount());
    uint64_t wholeBytes = 0;
    for (uint32_t u = 0; u < a; ++u) wholeBytes += 24;
    wholeBytes += 4 * (net->entries.size() + net->oriented.size());
    std::printf("network: %u active nodes, %llu linked pairs, %llu closed triples; all lists %.1f MiB\n", a,
                static_cast<unsigned long long>(net->linkedPairs()), static_cast<unsigned long long>(total),
                mib(wholeBytes));
    std::vector<uint8_t> fetched(a, 0), mark(a, 0);
    for (int k : ks) {
        const std::vector<uint32_t> plan = velquor::planRanges(*net, k);
        uint64_t sum = 0, maxOwned = 0, maxFetched = 0, allFetched = 0;
        double maxSeconds = 0, allSeconds = 0;
        std::printf("\nK = %d\n%5s %10s %10s %12s %12s %14s %8s\n", k, "rank", "nodes", "owned MiB", "lists fetched",
                    "fetched MiB", "closed", "ms");
        for (int p = 0; p < k; ++p) {
            const RankFigures f = simulateRank(*net, plan[static_cast<size_t>(p)], plan[static_cast<size_t>(p) + 1],
                                               fetched, mark);
            sum += f.closed;
            maxOwned = std::max(maxOwned, f.ownedBytes);
            maxFetched = std::max(maxFetched, f.fetchedBytes);
            allFetched += f.fetchedBytes;
            maxSeconds = std::max(maxSeconds, f.seconds);
            allSeconds += f.seconds;
            if (k <= 16 || p < 4 || p >= k - 2)
                std::printf("%5d %10llu %10.1f %12llu %12.1f %14llu %8.0f\n", p,
                            static_cast<unsigned long long>(f.nodes), mib(f.ownedBytes),
                            static_cast<unsigned long long>(f.fetchedLists), mib(f.fetchedBytes),
                            static_cast<unsigned long long>(f.closed), f.seconds * 1e3);
        }
        std::printf("largest owned %.1f MiB, largest fetch %.1f MiB, all fetches %.1f MiB; listing: slowest rank %.0f ms "
                    "of %.0f ms in all; closed triples %s\n",
                    mib(maxOwned), mib(maxFetched), mib(allFetched), maxSeconds * 1e3, allSeconds * 1e3,
                    sum == total ? "add up" : "DIFFER");
        if (sum != total) return 1;
    }
    return 0;
}
