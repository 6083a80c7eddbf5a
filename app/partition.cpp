// The work partition: P contiguous shares of first nodes with about equal triple counts.
//
// The triples whose first node lies among the last m nodes number C(m, 3), so each
// forward bound (nodes counted from the end of the node range) is the cube root of six
// times the triples covered so far plus one share's target. The arithmetic is fixed to
// the last rounding, two of them to single precision: the bounds are part of the
// program's observable plan and must come out the same on every machine. This file is
// built without floating-point contraction for that reason.
//
// Layout read by countShare: shareBounds[0] = N, shareBounds[P] = 0, never increasing;
// share s covers first nodes shareBounds[s + 1] <= i < shareBounds[s].
#include <cmath>
#include <cstdlib>

#include "app/velquor3.h"

namespace velquor {

double Velquor3::tripleTotal() const {
    const double n = static_cast<double>(nodeCount);
    return (std::pow(n, 3.0) - n) / 6.0;
}

int Velquor3::nextBound(int prev, double share) const {
    const double p = static_cast<double>(prev);
    double sum = std::pow(p, 3.0);
    sum -= 3.0 * p * p;
    sum += 2.0 * p;
    sum += 6.0 * share;
    const float radicand = static_cast<float>(sum);
    const double third = 0.3333333333333333;
    const float root = radicand < 0.0f
                           ? static_cast<float>(-std::pow(-static_cast<double>(radicand), third))
                           : static_cast<float>(std::pow(static_cast<double>(radicand), third));
    return static_cast<int>(std::floor(root));
}

bool Velquor3::planShares(int P) {
    if (P < 1) return false;
    int32_t* bounds = static_cast<int32_t*>(std::malloc(sizeof(int32_t) * (static_cast<size_t>(P) + 1)));
    if (!bounds) return false;
    std::free(shareBounds);  // a second plan replaces the first
    shareBounds = bounds;
    shareCount = P;
    const double target = tripleTotal() / P;
    bounds[0] = 0;
    for (int s = 0; s < P; ++s) bounds[s + 1] = nextBound(bounds[s], target);
    bounds[P] = nodeCount;
    for (int s = 0; s <= P; ++s) bounds[s] = nodeCount - bounds[s];
    return true;
}

}  // namespace velquor
