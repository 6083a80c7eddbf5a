// The exact 4-node census of a directed network: for every set of four nodes, which of
// the 218 classes of core/quad_classes.h the links among them form.
//
// Called by the profile command and the Python module on a network built once by
// buildLinkTable. The count lists no 4-node set: it counts, for each class, the copies of
// its typed skeleton (its linked pairs with their link directions) among the network's
// linked pairs from degrees, per-pair triangle histograms, degree-ordered wedges and a
// listing of 4-cliques, and then turns these copy counts into class counts through the
// containment table. Results are exact unsigned 128-bit integers.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <vector>

#include "census.h"
#include "parallel_count.h"
#include "quad_classes.h"
#include "uint128.h"

namespace velquor {

using QuadCounts = std::array<UInt128, kQuadClassCount>;

// All 218 class counts (indexed by class number minus 1) of the network's 4-node sets.
// nodeCount is the number of nodes of the network, at least net.activeCount() (a smaller
// value is taken as the active count); nodes without links take part in the disconnected
// classes only. `threads` as runTasks takes it (0: every processor); the counts do not
// depend on it. Throws std::bad_alloc when its working memory (8 bytes per linked pair,
// 24 bytes per active node and 20 more while the degree order is built, and 5 bytes per
// active node per thread) cannot be had.
QuadCounts quadCensus(const Network& net, uint64_t nodeCount, int threads = 0);

// The part of a distributed 4-node census (core/rank_share.h) that rank share.rank counts,
// on share.threads threads: the census's copy tallies of its block of top nodes, as
// quadCensusShareWords() 64-bit words for sending. Working memory as quadCensus's.
// Throws std::bad_alloc, std::invalid_argument for a rank outside 0 .. ranks-1.
std::vector<uint64_t> quadCensusShare(const Network& net, const RankShare& share);
size_t quadCensusShareWords();

// The census of the network from the words of its shares 0 .. K-1, one share after the
// other (in any order): exactly quadCensus(net, nodeCount). Throws std::invalid_argument
// when the words are not whole shares.
QuadCounts quadCensusOfShares(const Network& net, uint64_t nodeCount, const std::vector<uint64_t>& words);

}  // namespace velquor
