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
#include "core/quad_census.h"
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
    // quadCensus of the network with `nodeCount` nodes. Throws std::bad_alloc.
    std::function<QuadCounts(const Network&, uint64_t nodeCount, int threads)> quads;
    // quadRoles of the network. Throws std::bad_alloc, std::overflow_error.
    std::function<std::vector<uint64_t>(const Network&, int threads)> quadRoles;
    // significance(net, opts, real, measure) with the 199 connected 4-node class counts as
    // the measure, `real` the network's own; throws as significance does.
    std::function<Significance(const Network&, const std::vector<double>& real, const NullOptions&)> quadSignificance;
    // Called when the run is done with a network (a batch frees each network before it
    // reads the next, which may come to the same address): a cache of the network must be
    // dropped here. May be empty.
    std::function<void(const Network&)> release;
    // True when the counts are spread over the ranks of the MPI build.
    bool spreadOverRanks = false;
};

// The 199 connected 4-node class counts (class 1 first) of a network as doubles, the
// measure of the 4-node significance. One thread: the randomised networks are measured on
// several threads at once.
std::vector<double> quadConnectedMeasure(const Network& net);

// The counts of this process: countCodesParallel, countRoles, significance, quadCensus,
// quadRoles and the 4-node significance.
ProfileCounts localCounts();

}  // namespace velquor
