// The parallel census: the network's work shares counted on all processors at once.
//
// countParallel is called by the run sequence on the sized and filled master counter, on
// the main thread; it returns when every thread has ended, with the master's motifCounts
// holding the class counts of the whole network (the same as countAll gives).
#pragma once

#include <memory>
#include <vector>

#include "census/velquor3.h"

namespace velquor {

// What every thread of the parallel region reads, and none writes.
struct LoopRecord {
    int shareCount;
    const std::vector<std::unique_ptr<Velquor3>>* workers;
};

// Counts the master counter with one worker counter per processor. Reports nothing;
// throws std::bad_alloc when the worker counters cannot be had.
void countParallel(Velquor3& master);

// Counts it with P shares. Exposed so that tests can choose P.
void countParallel(Velquor3& master, int P);

// The body of the parallel region: this thread's static block of shares.
void runShares(const LoopRecord& loop);

}  // namespace velquor
