// The parallel census of the census object (see parallel_census.h).
//
// Which thread touches which worker (share-based runs): worker w counts share w. Thread
// t of T runs the block of shares t * B .. min((t + 1) * B, P) - 1 with B = ceil(P / T),
// so every worker is used by exactly one thread. Workers read the master's matrix and the
// one shared link table, both unchanged while they count, and write only their own flags
// and counters; no lock is needed. runTasks joins every thread before the merge reads the
// workers' counts.
#include "app/parallel_census.h"

#include <algorithm>
#include <new>

#include "core/parallel_count.h"
#include "core/threads.h"

namespace velquor {

namespace {

// The master takes the merged code counts, its active-node flags and its class counts.
void settle(Velquor3& master, const CodeCounts& codes) {
    std::copy(codes.begin(), codes.end(), master.codeCounts);
    master.markActiveNodes();
    master.classify();
}

}  // namespace

void runShares(const LoopRecord& loop, int thread) {
    const int threads = loop.threadCount;
    const int P = loop.shareCount;
    const int block = P / threads + (P % threads != 0 ? 1 : 0);
    const int first = thread * block;
    const int last = first + block < P ? first + block : P;
    for (int w = first; w < last; ++w) loop.workers->at(static_cast<size_t>(w))->countShare(w);
}

void countParallel(Velquor3& master, int threads) {
    const std::shared_ptr<const LinkTable> table = master.linkTable();
    master.links = table;
    settle(master, countCodesParallel(*table, threads));
}

void countParallelShares(Velquor3& master, int P, int threads) {
    if (threads <= 0) threads = availableProcessors();
    // One link table for all workers: built here, on the main thread, before the threads.
    const std::shared_ptr<const LinkTable> table = master.linkTable();
    master.links = table;
    std::vector<std::unique_ptr<Velquor3>> workers;
    workers.reserve(static_cast<size_t>(P));
    for (int w = 0; w < P; ++w) {
        auto worker = std::make_unique<Velquor3>();
        worker->nodeCount = master.nodeCount;
        worker->matrix = master.matrix;
        worker->matrixBorrowed = true;
        worker->links = table;
        if (!worker->planShares(P)) throw std::bad_alloc();
        workers.push_back(std::move(worker));
    }
    const LoopRecord loop{P, threads, &workers};
    runTasks(threads, threads, [&loop](int thread, int) { runShares(loop, thread); });
    CodeCounts codes{};
    for (const auto& worker : workers)
        for (int c = 0; c < kCodeCount; ++c) codes[static_cast<size_t>(c)] += worker->codeCounts[c];
    settle(master, codes);
}

}  // namespace velquor
