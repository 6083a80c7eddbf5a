// The counts a velquor-profile run makes, as replaceable functions: the census's code
// counts, the per-node roles and the significance against randomised networks.
//
// The run sequence (run_profile.cpp) counts only through a ProfileCounts, so the MPI build
// (mpi/distributed.h) can substitute counts spread over the ranks of a cluster while
// reading, messages and writing stay the command's own. Every implementation must give
// exactly the results of localCounts(): the output does not depend on who counted.
#pragma once

#include <cstdint>
#include <functional>
#include <vector>

#include "core/census.h"
#include "random/significance.h"

namespace velquor {

struct ProfileCounts {
    // countCodes of the network, counted on `threads` threads. Throws std::bad_alloc.
    std::function<CodeCounts(const Network&, int threads)> codes;
    // countRoles of the network. Throws std::bad_alloc.
    std::function<std::vector<uint64_t>(const Network&, int threads)> roles;
    // significance(net, opts, real) with the triad measure, `real` the network's 13 class
    // counts (classMeasure of its codes), which the run has counted for its census and so
    // are never counted again here; throws as significance does.
    std::function<Significance(const Network&, const std::vector<double>& real, const NullOptions&)> significance;
    // True when the counts are spread over the ranks of the MPI build. They cover 3-node
    // motifs only, so the run refuses --size 4 rather than count it on rank 0 alone.
    bool spreadOverRanks = false;
};

// The counts of this process: countCodesParallel, countRoles and significance.
ProfileCounts localCounts();

}  // namespace velquor
