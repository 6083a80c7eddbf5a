// The comparison of several networks by their triad significance profiles: the Pearson
// correlation matrix over the connected classes, and an order of the networks that puts
// alike ones side by side.
//
// Used by the profile command's batch form (two or more FILEs) and its heatmap. A class is
// used only when its z is defined in every network; the others are left out and listed,
// so every entry of the matrix compares the same classes.
#pragma once

#include <vector>

#include "random/significance.h"

namespace velquor {

struct ProfileCorrelation {
    std::vector<int> classes;   // the classes compared (1 .. 13), in increasing order
    std::vector<int> leftOut;   // the classes whose z is undefined in some network
    std::vector<std::vector<double>> r;  // r[a][b], symmetric; NaN where a profile is constant over `classes`
};

// The Pearson correlation of the profiles (Significance::profile, class 1 first) over the
// classes with z defined in every network. Throws std::invalid_argument when the profiles'
// lengths differ; std::bad_alloc.
ProfileCorrelation correlateProfiles(const std::vector<const Significance*>& networks);

// The leaf order of average-linkage clustering on the distances 1 - r (an undefined r is
// the distance 1): the two closest clusters are merged, the earlier-listed one on the left,
// until one remains. Ties go to the pair that comes first (by the smaller first member,
// then the smaller second). Throws std::bad_alloc.
std::vector<int> averageLinkageOrder(const std::vector<std::vector<double>>& r);

}  // namespace velquor
