// The work plan and the parallel census of a network, and its share of a distributed run.
//
// The plan: the predicted work of the closed-triple listing by node (rangeWork), ranges of
// about equal work (splitByWork, planRanges) and slices of about equal links
// (linkSlices); the census, the roles (core/roles.h) and the rank shares all plan by these.
//
// The count of a share: rank r of K lists the closed triples of the planned ranges
// r * S .. (r + 1) * S - 1 of a plan of K * S ranges, S = 4 * threads (1 for one thread), and
// counts the linear parts (the terms at the middle and last node, and at the first node
// where the closed triples are listed by rank) over the link slices r * T .. (r + 1) * T - 1
// of K * T, T = threads. The single-process parallel count is share 0 of 1. The code
// counts of the shares of ranks 0 .. K-1 add up (modulo 2^64) to exactly those of
// countCodes(net) for any rank, thread and range count: every part of each kind is
// counted by exactly one task, and sums of unsigned counts do not depend on their order.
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
// the cost model the plan balances. In degree order a node's work is its pairs' list
// lengths and kPairWork a pair: the wait for the start of the pair's list, which measures
// as a few dozen list entries. Counted on up to `threads` threads (0: all processors) on a
// large network; the same for any thread count. Throws std::bad_alloc.
constexpr uint64_t kPairWork = 32;
std::vector<uint64_t> rangeWork(const Network& net, int threads = 1);

// Bounds 0 = b[0] <= ... <= b[slices] = active count of slices holding about equal
// numbers of neighbour-list entries: the plan of the parts whose work is one pass over
// each node's list. Throws std::bad_alloc.
std::vector<uint32_t> linkSlices(const Network& net, int slices);

// Bounds of `ranges` contiguous ranges of first compact nodes with about equal predicted
// work of the closed-triple listing in index order (countRolesRange's). Throws std::bad_alloc.
std::vector<uint32_t> planFirstNodeRanges(const Network& net, int ranges);

// One rank's share of a distributed run.
struct RankShare {
    int rank = 0;     // 0 .. ranks-1
    int ranks = 1;    // K
    int threads = 1;  // threads of this rank (0: all its processors)
};

// Throws std::invalid_argument for a rank outside 0 .. ranks-1.
void checkShare(const RankShare& share);

// Predicted work (rangeWork's units and one a list entry) below which a thread costs more
// to wake, or the first time to start, and join than it takes off a count: about two
// milliseconds of counting.
constexpr uint64_t kCountWorkPerThread = uint64_t{1} << 21;

// The threads a share of `work` (the whole network's predicted work, split over `ranks`)
// is counted on: `threads` (0: all processors), fewer where a thread would get less than
// kCountWorkPerThread, and at least 1.
int countThreads(uint64_t work, int ranks, int threads);

// The code counts of rank share.rank's part of the census (see the head comment), counted
// on share.threads threads, or fewer (countThreads) on a small network. Throws
// std::bad_alloc, std::invalid_argument for a rank outside 0 .. ranks-1.
CodeCounts countCodesShare(const Network& net, const RankShare& share);

// The code counts of the whole network counted on `threads` threads (0: all processors),
// or fewer on a small network, down to the calling thread alone. Throws std::bad_alloc
// when working memory cannot be had.
CodeCounts countCodesParallel(const Network& net, int threads = 0);

// The same with an explicit plan of the closed-triple ranges; `seconds`, when not null,
// receives each range's time.
CodeCounts countCodesParallel(const Network& net, const std::vector<uint32_t>& bounds, int threads,
                              std::vector<double>* seconds = nullptr);

}  // namespace velquor
