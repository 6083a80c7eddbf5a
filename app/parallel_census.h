// The parallel census of the census object: the network's work counted on several
// processors at once.
//
// countParallel is called by the run sequence on the sized and filled master counter, on
// the main thread; it returns when every thread has ended, with the master holding the
// state countAll leaves: the 512 code counts, the 13 class counts and its active-node
// flags.
#pragma once

#include <memory>
#include <vector>

#include "app/velquor3.h"

namespace velquor {

// Counts the master counter on `threads` threads (0: all processors) by the core's
// balanced plan (core/parallel_count.h). Reports nothing; throws std::bad_alloc when
// working memory cannot be had.
void countParallel(Velquor3& master, int threads = 0);

// Counts it with P planned work shares (planShares), one worker counter a share, on
// `threads` threads (0: all processors). Exposed so that tests can choose P and the
// thread count; the counts are the same as countAll's for every P and thread count.
void countParallelShares(Velquor3& master, int P, int threads = 0);

// What every thread of a share-based run reads, and none writes.
struct LoopRecord {
    int shareCount;
    int threadCount;
    const std::vector<std::unique_ptr<Velquor3>>* workers;
};

// Thread t's static block of shares: t * B .. min((t + 1) * B, P) - 1 with B = ceil(P / T).
void runShares(const LoopRecord& loop, int thread);

}  // namespace velquor
