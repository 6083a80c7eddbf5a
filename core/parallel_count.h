// The parallel census of a network: ranges of first nodes planned by the engine's work,
// counted on several threads, their code counts added.
//
// The code counts are exactly those of countCodes(net) for any thread and range count:
// every triple is counted in the one range that holds its first node, and sums of
// unsigned counts do not depend on their order.
#pragma once

#include <cstdint>
#include <vector>

#include "census.h"

namespace velquor {

// Bounds b[0] = 0 <= b[1] <= ... <= b[ranges] = active count of `ranges` contiguous
// ranges of the nodes whose triples hold the closed-triple listing (ranks where the
// network has degree-ordered lists, first compact nodes otherwise), with about equal
// predicted work. Throws std::bad_alloc.
std::vector<uint32_t> planRanges(const Network& net, int ranges);

// The predicted work of the triples whose first compact node is i, for every i, when the
// closed triples are listed in index order (the share method of countCodes(net, lo, hi)).
std::vector<uint64_t> firstNodeWork(const Network& net);

// Bounds 0 = b[0] <= ... <= b[ranges] = work.size() of contiguous ranges of about equal
// total work, each bound placed where the running sum passes its target by no more than
// half the bounding node's work.
std::vector<uint32_t> splitByWork(const std::vector<uint64_t>& work, int ranges);

// The predicted work of each node of that listing (by rank or by first compact node):
// the cost model the plan balances.
std::vector<uint64_t> rangeWork(const Network& net);

// Bounds 0 = b[0] <= ... <= b[slices] = active count of slices holding about equal
// numbers of neighbour-list entries: the plan of the parts whose work is one pass over
// each node's list. Throws std::bad_alloc.
std::vector<uint32_t> linkSlices(const Network& net, int slices);

// The code counts of the whole network counted on `threads` threads (0: all
// processors). Throws std::bad_alloc when working memory cannot be had.
CodeCounts countCodesParallel(const Network& net, int threads = 0);

// The same with an explicit plan; `seconds`, when not null, receives each range's time.
CodeCounts countCodesParallel(const Network& net, const std::vector<uint32_t>& bounds, int threads,
                              std::vector<double>* seconds = nullptr);

}  // namespace velquor
