// The U|MAN null: every network with the network's numbers of nodes n, mutual dyads M,
// asymmetric dyads A and null dyads N equally likely. The mean, standard deviation and the
// full 16 x 16 covariance of the 16-type triad census under it are closed-form in (n, M, A, N),
// so they cost no sampling and nothing that grows with the network.
//
// Used by the profile command (--null uman), its batch form and the Python module.
//
// The moments, with D = C(n, 2), [x]_k the falling factorial x (x-1) .. (x-k+1), and (m, a, o)
// the numbers of mutual, asymmetric and null dyads of type T, which has w_T labelled versions
// among the 64 link patterns of three labelled nodes:
//   P(a given triple is of type T) = w_T [M]_m [A]_a [N]_o / (2^a [D]_3)
//   E[T] = C(n, 3) P_T
//   Cov(S, T) = sum over ordered pairs of triples of P(first is S, second is T) - E[S] E[T];
// a triple with itself gives P_S when S = T (else 0), the C(n,3) 3 (n-3) pairs sharing one
// dyad (two nodes) draw 5 distinct dyads, the shared one in one state for both, and the other
// C(n,3) (C(n,3) - 1 - 3 (n-3)) pairs draw 6 distinct dyads. Every probability is a ratio of
// integers: the sums are made exactly in rationals (GMP) and each result rounded to the
// nearest double once, so a variance near C(n,3)^2 P (1 - P) loses no digit to the
// cancellation of its huge terms. The rows of the covariance sum to 0 (the 16 counts add up
// to C(n,3)).
#pragma once

#include <array>
#include <cstdint>

#include "core/census.h"
#include "core/full_census.h"
#include "random/significance.h"

namespace velquor {

struct DyadCensus {
    int64_t nodes = 0;        // n
    uint64_t mutual = 0;      // M: pairs linked both ways
    uint64_t asymmetric = 0;  // A: pairs linked one way
    // N, the pairs with no link: C(n, 2) - M - A.
    UInt128 null() const;
};

// The dyad census of a network from its full triad census: each dyad lies in n - 2 triples,
// so M = sum over types of (mutual dyads of the type) x count / (n - 2), and A likewise.
// Does not throw.
DyadCensus dyadCensusOf(const FullCensus& census);

using TypeArray = std::array<double, kTriadTypeCount>;

// The U|MAN statistics of a census, by triad type (the order of kTriadTypeNames).
struct UmanSignificance {
    DyadCensus dyads;
    TypeArray real{}, mean{}, sd{};
    TypeArray z{};                          // (count - mean) / sd, made exactly before its one rounding; NaN where sd is 0
    std::array<bool, kTriadTypeCount> zDefined{};
    std::array<TypeArray, kTriadTypeCount> covariance{};
};

// The U|MAN moments of every type for the dyad census, and the z-scores of `census`'s counts.
// Throws std::invalid_argument when M + A exceeds C(n, 2) or n is negative, std::bad_alloc.
UmanSignificance umanSignificance(const FullCensus& census);
// The moments alone (real and z left 0, zDefined false). Throws as above.
UmanSignificance umanMoments(const DyadCensus& dyads);

// The 13 connected classes of `uman` (class 1 first) as a Significance: real, mean, sd, z
// and the significance profile over the classes with defined z; p is NaN (no samples) and
// networks 0. Throws std::bad_alloc.
Significance classSignificance(const UmanSignificance& uman);

}  // namespace velquor
