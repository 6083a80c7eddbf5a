// Shares of a distributed run's counts (see rank_share.h).
//
// Which thread touches what: within a rank, every task counts one range into its own
// counts, reading the shared network, which no thread writes; the counts are added on
// the calling thread once every thread has ended.
#include "rank_share.h"

#include <algorithm>
#include <stdexcept>

#include "parallel_count.h"
#include "roles.h"
#include "threads.h"

namespace velquor {

namespace {

void checkShare(const RankShare& share) {
    if (share.ranks < 1 || share.rank < 0 || share.rank >= share.ranks)
        throw std::invalid_argument("rank outside 0 .. ranks-1");
}

int threadsOf(const RankShare& share) { return share.threads > 0 ? share.threads : availableProcessors(); }

}  // namespace

CodeCounts countCodesShare(const Network& net, const RankShare& share) {
    checkShare(share);
    const int threads = threadsOf(share);
    const int sub = threads == 1 ? 1 : 4 * threads;
    const std::vector<uint32_t> plan = planRanges(net, share.ranks * sub);
    const std::vector<uint32_t> linear = linkSlices(net, share.ranks * threads);
    const bool ranked = !net.orientedStart.empty();
    const CensusPart heavy = ranked ? CensusPart::ClosedTriples : CensusPart::FirstNodes;
    const int tasks = sub + (ranked ? 2 : 1) * threads;
    std::vector<CodeCounts> partial(static_cast<size_t>(tasks), CodeCounts{});
    runTasks(tasks, threads, [&](int task, int) {
        CodeCounts& codes = partial[static_cast<size_t>(task)];
        if (task < sub) {
            const size_t x = static_cast<size_t>(share.rank) * static_cast<size_t>(sub) + static_cast<size_t>(task);
            countCodesPart(net, heavy, plan[x], plan[x + 1], codes);
            return;
        }
        const int light = task - sub;
        const size_t s = static_cast<size_t>(share.rank) * static_cast<size_t>(threads) +
                         static_cast<size_t>(light % threads);
        const CensusPart part = light < threads ? CensusPart::LaterNodes : CensusPart::FirstNodes;
        countCodesPart(net, part, linear[s], linear[s + 1], codes);
    });
    CodeCounts sum{};
    for (const CodeCounts& codes : partial)
        for (size_t c = 0; c < sum.size(); ++c) sum[c] += codes[c];
    return sum;
}

std::vector<uint32_t> planFirstNodeRanges(const Network& net, int ranges) {
    return splitByWork(firstNodeWork(net), ranges);
}

std::vector<uint64_t> countRolesShare(const Network& net, const RankShare& share) {
    checkShare(share);
    const int threads = threadsOf(share);
    const std::vector<uint32_t> plan = planFirstNodeRanges(net, share.ranks * threads);
    const size_t first = static_cast<size_t>(share.rank) * static_cast<size_t>(threads);
    std::vector<std::vector<uint64_t>> partial(static_cast<size_t>(threads));
    runTasks(threads, threads, [&](int task, int) {
        const size_t x = first + static_cast<size_t>(task);
        countRolesRange(net, plan[x], plan[x + 1], partial[static_cast<size_t>(task)]);
    });
    std::vector<uint64_t> roles = std::move(partial[0]);
    roles.resize(static_cast<size_t>(net.activeCount()) * kRoleCount, 0);
    for (size_t t = 1; t < partial.size(); ++t)
        for (size_t x = 0; x < partial[t].size(); ++x) roles[x] += partial[t][x];
    return roles;
}

IndexBlock indexBlock(int networks, int rank, int ranks) {
    const int64_t r = networks, k = ranks > 0 ? ranks : 1;
    const int64_t first = r * rank / k, next = r * (rank + 1) / k;
    return {static_cast<int>(first), static_cast<int>(next - first)};
}

}  // namespace velquor
