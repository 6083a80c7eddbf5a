// Shares of the counts of a distributed run: what rank r of K counts of the census, of the
// per-node roles and of the randomised networks, so that the shares of ranks 0 .. K-1 add
// up to the counts of one process.
//
// Used by the MPI build of the profile command (mpi/distributed.cpp), which sums the
// shares across ranks; no MPI here, so the tests check the sums in one process.
//
// Census. The plan's ranges (planRanges) hold the closed triples, whose work varies widely
// between nodes: rank r lists those of ranges r * S .. (r + 1) * S - 1 of a plan of K * S
// ranges, S = 4 * threads (1 for one thread). The linear parts (the terms at the middle and
// last node, and at the first node where the closed triples are listed by rank) go by equal
// slices of the links, `threads` slices a rank. Sums of unsigned counts are exact modulo
// 2^64 in any order, and every part of each kind is counted by exactly one rank.
//
// Roles. Contiguous ranges of first nodes (countRolesRange) with about equal predicted
// work of the closed-triple listing in index order, K * threads ranges, `threads` a rank.
//
// Randomised networks. Contiguous blocks of indexes, rank r making R * r / K ..
// R * (r + 1) / K - 1, so that gathering the blocks in rank order gives index order.
#pragma once

#include <cstdint>
#include <vector>

#include "census.h"

namespace velquor {

struct RankShare {
    int rank = 0;     // 0 .. ranks-1
    int ranks = 1;    // K
    int threads = 1;  // threads of this rank (0: all its processors)
};

// The code counts of rank share.rank's part of the census (see the head comment), counted
// on share.threads threads. Throws std::bad_alloc, std::invalid_argument for a rank
// outside 0 .. ranks-1.
CodeCounts countCodesShare(const Network& net, const RankShare& share);

// Role counts (core/roles.h layout, activeCount() * kRoleCount entries) of the triples
// whose first node lies in rank share.rank's ranges. Working memory, per thread: the
// role counts (240 bytes per active node) and countRolesRange's own. Throws
// std::bad_alloc, std::invalid_argument.
std::vector<uint64_t> countRolesShare(const Network& net, const RankShare& share);

// Bounds of `ranges` contiguous ranges of first compact nodes with about equal predicted
// work of countRolesRange. Throws std::bad_alloc.
std::vector<uint32_t> planFirstNodeRanges(const Network& net, int ranges);

// The randomised network indexes rank `rank` of `ranks` makes of `networks`.
struct IndexBlock {
    int first = 0;
    int count = 0;
};
IndexBlock indexBlock(int networks, int rank, int ranks);

}  // namespace velquor
