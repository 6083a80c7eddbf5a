// The counts of one process (see profile_counts.h).
#include "profile/profile_counts.h"

#include "core/parallel_count.h"
#include "core/quad_roles.h"
#include "core/roles.h"

namespace velquor {

std::vector<double> quadConnectedMeasure(const Network& net) {
    // The result keeps only the first kQuadConnectedClassCount entries of the census, which are
    // the connected classes.
    const QuadCounts counts = quadCensus(net, 0, 1);
    return std::vector<double>(counts.begin(), counts.begin() + kQuadConnectedClassCount);
}

ProfileCounts localCounts() {
    ProfileCounts counts;
    // Each member forwards to this process's own function. The significance members reorder their
    // arguments to (net, opts, real). `release` stays empty and spreadOverRanks stays false.
    counts.codes = [](const Network& net, int threads) { return countCodesParallel(net, threads); };
    counts.roles = [](const Network& net, int threads) { return countRoles(net, threads); };
    counts.significance = [](const Network& net, const std::vector<double>& real, const NullOptions& opts) {
        return significance(net, opts, real);
    };
    counts.quads = [](const Network& net, uint64_t nodeCount, int threads) { return quadCensus(net, nodeCount, threads); };
    counts.quadRoles = [](const Network& net, int threads) { return velquor::quadRoles(net, threads); };
    counts.quadSignificance = [](const Network& net, const std::vector<double>& real, const NullOptions& opts) {
        return significance(net, opts, real, quadConnectedMeasure);
    };
    return counts;
}

}  // namespace velquor
