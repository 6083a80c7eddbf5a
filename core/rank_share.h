// Shares of the counts of a distributed run: what rank r of K counts of the census, of the
// per-node roles and of the randomised networks, so that the shares of ranks 0 .. K-1 add
// up to the counts of one process.
//
// Used by the MPI build of the profile command (mpi/distributed.cpp), which sums the
// shares across ranks; no MPI here, so the tests check the sums in one process.
//
// Census (countCodesShare, core/parallel_count.h): the share's closed-triple ranges of the
// plan and its slices of the links, the layout the single-process parallel count uses as
// share 0 of 1.
//
// Roles (countRolesShare, core/roles.h): the same closed-triple ranges, each credited to
// the three nodes of its triples, and the open roles of the nodes of the share's link
// slices; every rank takes its own closed counts out of the open roles of all nodes, so
// only the sum over the ranks is a count (modulo 2^64).
//
// Randomised networks. Contiguous blocks of indexes, rank r making R * r / K ..
// R * (r + 1) / K - 1, so that gathering the blocks in rank order gives index order.
#pragma once

#include <cstdint>
#include <vector>

#include "census.h"
#include "parallel_count.h"
#include "roles.h"

namespace velquor {

// The randomised network indexes rank `rank` of `ranks` makes of `networks`.
struct IndexBlock {
    int first = 0;
    int count = 0;
};
IndexBlock indexBlock(int networks, int rank, int ranks);

}  // namespace velquor
