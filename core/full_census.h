// The full triad census: all 16 triad types of a network, exact at any size.
//
// The core counts the triples of the nodes its link table holds (the active nodes; the
// profile reader leaves self-links out, so those are the nodes linked to another node).
// The other nodes of the network (named only by self-links, or declared) have no links,
// so they take part only in the three unconnected types, derived here in 128 bits:
//     012 = one-link codes of the active triples + (single pairs) * (inactive nodes)
//     102 = mutual-pair codes of the active triples + (mutual pairs) * (inactive nodes)
//     003 = C(n, 3) - all other types
// Counts are indexed by triad type (the order of kTriadTypeNames: 003, 012, 102, 021D,
// ...). Used by the profile command, the Python module and the MPI build.
#pragma once

#include <array>
#include <cstdint>

#include "census.h"
#include "uint128.h"

namespace velquor {

struct FullCensus {
    int64_t nodes = 0;                               // n, the network's nodes
    uint64_t links = 0;                              // distinct links (a mutual pair is two)
    std::array<UInt128, kTriadTypeCount> counts{};   // by triad type
};

// The full census of `net` as a network of nodeCount >= net.activeCount() nodes, from
// the code counts of its active triples (countCodes or countCodesParallel of net).
// Does not throw.
FullCensus fullCensus(const Network& net, int64_t nodeCount, const CodeCounts& codes);

// The same, counting the codes on `threads` threads (0: all processors); the result
// does not depend on the thread count. Throws std::bad_alloc.
FullCensus fullCensus(const Network& net, int64_t nodeCount, int threads);

// The motif class (1 .. 13) of triad type t, or 0 for the unconnected 003, 012, 102.
int motifClassOfType(int type);

// C(n, 3), the number of node triples.
UInt128 tripleCount(int64_t n);

}  // namespace velquor
