// The parallel census (see parallel_census.h).
//
// Which thread touches which worker: worker w counts share w. Thread t of T runs the
// block of shares t * B .. min((t + 1) * B, P) - 1 with B = ceil(P / T), so every worker
// is used by exactly one thread. Workers read the master's matrix and the one shared
// link table, both unchanged during the region, and write only their own flags and
// counters; no lock and no atomic operation is needed. The end of the region joins all
// threads before the merge reads the workers' counts.
#include "parallel/parallel_census.h"

#include <omp.h>

#include <new>

namespace velquor {

void runShares(const LoopRecord& loop) {
    const int threads = omp_get_num_threads();
    const int thread = omp_get_thread_num();
    const int P = loop.shareCount;
    const int block = P / threads + (P % threads != 0 ? 1 : 0);
    const int first = thread * block;
    const int last = first + block < P ? first + block : P;
    for (int w = first; w < last; ++w) {
        Velquor3& worker = *loop.workers->at(static_cast<size_t>(w));
        // An exception must not leave the region: the worker records it for the main thread.
        try {
            worker.countShare(w);
        } catch (const std::bad_alloc&) {
            worker.countFailed = true;
        }
    }
}

void countParallel(Velquor3& master) { countParallel(master, omp_get_num_procs()); }

void countParallel(Velquor3& master, int P) {
    // One link table for all workers: built here, on the main thread, before the region.
    const std::shared_ptr<const LinkTable> table = master.linkTable();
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
    const LoopRecord loop{P, &workers};
#pragma omp parallel
    runShares(loop);
    for (const auto& worker : workers)
        if (worker->countFailed) throw std::bad_alloc();
    for (int64_t& count : master.motifCounts) count = 0;
    for (int w = 0; w < P; ++w)
        for (int c = 0; c < 13; ++c) master.motifCounts[c] += workers.at(static_cast<size_t>(w))->motifCounts[c];
}

}  // namespace velquor
