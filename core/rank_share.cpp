// Shares of a distributed run's counts (see rank_share.h).
//
// The census and role shares are counted where their single-process counts are
// (core/parallel_count.cpp, core/roles.cpp); what is left here is the randomised
// networks' blocks.
#include "rank_share.h"

namespace velquor {

IndexBlock indexBlock(int networks, int rank, int ranks) {
    const int64_t r = networks, k = ranks > 0 ? ranks : 1;
    const int64_t first = r * rank / k, next = r * (rank + 1) / k;
    return {static_cast<int>(first), static_cast<int>(next - first)};
}

}  // namespace velquor
