// The counts of one process (see profile_counts.h).
#include "profile/profile_counts.h"

#include "census/roles.h"
#include "parallel/parallel_count.h"

namespace velquor {

ProfileCounts localCounts() {
    ProfileCounts counts;
    counts.codes = [](const Network& net, int threads) { return countCodesParallel(net, threads); };
    counts.roles = [](const Network& net, int threads) { return countRoles(net, threads); };
    counts.significance = [](const Network& net, const NullOptions& opts) { return significance(net, opts); };
    return counts;
}

}  // namespace velquor
