// The work plan and the parallel census of a share (see parallel_count.h).
//
// Which thread touches what: every task counts one part of the work into its own code
// counts, reading the shared network, which no thread writes; the code counts are added
// on the calling thread once every thread has ended.
//
// The tasks are the parts holding the closed triples over the planned ranges, whose work
// varies widely between nodes, and the other parts over equal slices of the links, whose
// work is one pass over each node's neighbours.
#include "parallel_count.h"

#include <algorithm>
#include <chrono>
#include <stdexcept>

#include "threads.h"
#include "uint128.h"

namespace velquor {

std::vector<uint64_t> firstNodeWork(const Network& net) {
    const uint32_t a = static_cast<uint32_t>(net.activeCount());
    std::vector<uint64_t> work(a, 0);
    const uint32_t* entries = net.entries.data();
    for (uint32_t i = 0; i < a; ++i) {
        const uint64_t begin = net.start[i] + net.lowerCount[i], end = net.start[i + 1];
        uint64_t cost = 1 + (end - begin);
        // Listing the closed triples through (i, j) scans the shorter of the two rests.
        for (uint64_t x = begin; x < end; ++x) {
            const uint32_t j = entries[x] >> 2;
            const uint64_t restI = end - x - 1, restJ = net.start[j + 1] - net.start[j] - net.lowerCount[j];
            cost += std::min(restI, restJ);
        }
        work[i] = cost;
    }
    return work;
}

std::vector<uint32_t> splitByWork(const std::vector<uint64_t>& work, int ranges) {
    if (ranges < 1) ranges = 1;
    const uint32_t a = static_cast<uint32_t>(work.size());
    uint64_t total = 0;
    for (uint64_t w : work) total += w;
    std::vector<uint32_t> bounds(static_cast<size_t>(ranges) + 1, a);
    bounds[0] = 0;
    uint64_t sum = 0;
    uint32_t i = 0;
    for (int r = 1; r < ranges; ++r) {
        const UInt128 target = static_cast<UInt128>(total) * static_cast<unsigned>(r) / static_cast<unsigned>(ranges);
        while (i < a && sum + work[i] / 2 < target) sum += work[i++];
        bounds[static_cast<size_t>(r)] = i;
    }
    return bounds;
}

std::vector<uint64_t> rangeWork(const Network& net, int threads) {
    if (net.orientedStart.empty()) return firstNodeWork(net);
    const uint32_t a = static_cast<uint32_t>(net.activeCount());
    std::vector<uint64_t> work(a, 0);
    // Degree order (ranges of ranks): the closed triples from rank u cost a scan of each
    // oriented neighbour's list, and each pair a wait for the start and bounds of that list,
    // which lie all over the table (kPairWork). The pass reads every pair's bounds: it runs
    // on threads over slices of about equal pairs, 2^16 pairs or more a slice.
    const uint64_t* start = net.orientedStart.data();
    const uint32_t* list = net.oriented.data();
    const uint64_t end = start[a];
    auto weigh = [&](uint32_t lo, uint32_t hi) {
        for (uint32_t u = lo; u < hi; ++u) {
            uint64_t cost = 1 + (start[u + 1] - start[u]) * (1 + kPairWork);
            for (uint64_t x = start[u]; x < start[u + 1]; ++x) {
                if (x + 16 < end) __builtin_prefetch(start + (list[x + 16] >> 2));
                const uint32_t v = list[x] >> 2;
                cost += start[v + 1] - start[v];
            }
            work[u] = cost;
        }
    };
    if (threads <= 0) threads = availableProcessors();
    const int slices = static_cast<int>(std::max<uint64_t>(1, std::min<uint64_t>(static_cast<uint64_t>(threads), end >> 16)));
    if (slices == 1) {
        weigh(0, a);
        return work;
    }
    std::vector<uint32_t> bounds(static_cast<size_t>(slices) + 1, a);
    bounds[0] = 0;
    for (int r = 1; r < slices; ++r)
        bounds[static_cast<size_t>(r)] = static_cast<uint32_t>(
            std::lower_bound(start, start + a, end / static_cast<uint64_t>(slices) * static_cast<uint64_t>(r)) - start);
    runTasks(slices, slices, [&](int task, int) {
        weigh(bounds[static_cast<size_t>(task)], bounds[static_cast<size_t>(task) + 1]);
    });
    return work;
}

std::vector<uint32_t> planRanges(const Network& net, int ranges) { return splitByWork(rangeWork(net), ranges); }

// Equal slices of the neighbour lists, for the parts whose work is one pass over them.
std::vector<uint32_t> linkSlices(const Network& net, int slices) {
    const uint32_t a = static_cast<uint32_t>(net.activeCount());
    std::vector<uint32_t> bounds(static_cast<size_t>(slices) + 1, a);
    bounds[0] = 0;
    const uint64_t total = net.start.empty() ? 0 : net.start[a] + a;
    uint32_t c = 0;
    for (int s = 1; s < slices; ++s) {
        const uint64_t target = total * static_cast<uint64_t>(s) / static_cast<uint64_t>(slices);
        while (c < a && net.start[c] + c < target) ++c;
        bounds[static_cast<size_t>(s)] = c;
    }
    return bounds;
}

std::vector<uint32_t> planFirstNodeRanges(const Network& net, int ranges) {
    return splitByWork(firstNodeWork(net), ranges);
}

void checkShare(const RankShare& share) {
    if (share.ranks < 1 || share.rank < 0 || share.rank >= share.ranks)
        throw std::invalid_argument("rank outside 0 .. ranks-1");
}

namespace {

// The tasks of share `rank` of `ranks`: its ranges of `bounds` (a plan of ranks times as
// many ranges as the share lists) and its slices of the links, on `threads` threads.
CodeCounts countPlannedShare(const Network& net, const std::vector<uint32_t>& bounds, int rank, int ranks,
                             int threads, std::vector<double>* seconds) {
    const int ranges = (static_cast<int>(bounds.size()) - 1) / ranks;
    const size_t firstRange = static_cast<size_t>(rank) * static_cast<size_t>(ranges);
    // The planned ranges hold the closed triples: degree-ordered listing where the network
    // has the lists for it, otherwise the first-node terms that list them in index order.
    const bool ranked = !net.orientedStart.empty();
    const CensusPart heavy = ranked ? CensusPart::ClosedTriples : CensusPart::FirstNodes;
    const int slices = threads;
    const size_t firstSlice = static_cast<size_t>(rank) * static_cast<size_t>(slices);
    const std::vector<uint32_t> linear = linkSlices(net, ranks * slices);
    const int lightKinds = ranked ? 2 : 1;
    std::vector<CodeCounts> partial(static_cast<size_t>(ranges + lightKinds * slices), CodeCounts{});
    if (seconds) seconds->assign(static_cast<size_t>(ranges), 0.0);
    runTasks(ranges + lightKinds * slices, threads, [&](int task, int) {
        CodeCounts& codes = partial[static_cast<size_t>(task)];
        if (task < ranges) {
            const auto began = std::chrono::steady_clock::now();
            const size_t x = firstRange + static_cast<size_t>(task);
            countCodesPart(net, heavy, bounds[x], bounds[x + 1], codes);
            if (seconds)
                (*seconds)[static_cast<size_t>(task)] =
                    std::chrono::duration<double>(std::chrono::steady_clock::now() - began).count();
            return;
        }
        const int light = task - ranges;
        const size_t s = firstSlice + static_cast<size_t>(light % slices);
        const CensusPart part = light < slices ? CensusPart::LaterNodes : CensusPart::FirstNodes;
        countCodesPart(net, part, linear[s], linear[s + 1], codes);
    });
    CodeCounts sum{};
    for (const CodeCounts& codes : partial)
        for (int c = 0; c < kCodeCount; ++c) sum[static_cast<size_t>(c)] += codes[static_cast<size_t>(c)];
    return sum;
}

}  // namespace

int countThreads(uint64_t work, int ranks, int threads) {
    if (threads <= 0) threads = availableProcessors();
    const uint64_t share = work / static_cast<uint64_t>(ranks < 1 ? 1 : ranks);
    return static_cast<int>(std::max<uint64_t>(1, std::min<uint64_t>(static_cast<uint64_t>(threads), share / kCountWorkPerThread)));
}

CodeCounts countCodesShare(const Network& net, const RankShare& share) {
    checkShare(share);
    const std::vector<uint64_t> work = rangeWork(net, share.threads);
    uint64_t total = net.entries.size();  // the linear parts: a pass over every list
    for (uint64_t w : work) total += w;
    const int threads = countThreads(total, share.ranks, share.threads);
    // A few ranges a thread, so that a thread that finishes early takes another.
    const int ranges = threads == 1 ? 1 : 4 * threads;
    return countPlannedShare(net, splitByWork(work, share.ranks * ranges), share.rank, share.ranks, threads, nullptr);
}

CodeCounts countCodesParallel(const Network& net, int threads) { return countCodesShare(net, {0, 1, threads}); }

CodeCounts countCodesParallel(const Network& net, const std::vector<uint32_t>& bounds, int threads,
                              std::vector<double>* seconds) {
    if (bounds.size() < 2) return countCodes(net);
    if (threads <= 0) threads = availableProcessors();
    return countPlannedShare(net, bounds, 0, 1, threads, seconds);
}

}  // namespace velquor
