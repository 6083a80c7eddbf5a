// The counts of one process (see profile_counts.h).
#include "profile/profile_counts.h"

#include "core/parallel_count.h"
#include "core/roles.h"

namespace velquor {

ProfileCounts localCounts() {
    ProfileCounts counts;
    counts.codes = [](const Network& net, int threads) { return countCodesParallel(net, threads); };
    counts.roles = [](const Network& net, int threads) { return countRoles(net, threads); };
    counts.significance = [](const Network& net, const std::vector<double>& real, const NullOptions& opts) {
        return significance(net, opts, real);
    };
    return counts;
}

}  // namespace velquor
