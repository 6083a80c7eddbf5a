// The network's lists in degree order, shared by the 4-node counts (core/quad_census.h and
// core/quad_roles.h).
//
// Active nodes are ranked by (number of neighbours, compact index); every rank's list
// holds its neighbours' ranks in increasing order, each with the pair's local type from
// the list's own node: 1 it links to the neighbour only, 2 the neighbour links to it only,
// 3 both ways. The neighbours ranked below come first (`lower` of them).
#pragma once

#include <array>
#include <cstdint>
#include <vector>

#include "link_table.h"

namespace velquor {

// The reverse of a local pair type (the type seen from the other node).
inline uint32_t flipType(uint32_t t) { return t == 3 ? 3 : 3 - t; }

struct Ranked {
    std::vector<uint64_t> start;                  // rank r's entries: start[r] .. start[r + 1] - 1
    std::vector<uint32_t> entries;                // neighbour rank << 2 | local type
    std::vector<uint32_t> lower;                  // neighbours ranked below, which come first
    std::vector<std::array<uint32_t, 3>> degree;  // neighbours by local type
    std::vector<uint32_t> node;                   // the compact node of each rank
    Ranked() = default;
    Ranked(const Ranked&) = delete;  // too much data to copy
    Ranked& operator=(const Ranked&) = delete;
};

// Ranks the active nodes of `t` into `r` and fills each rank's list in increasing rank by
// scattering the lists of the nodes in rank order. Memory: 8 bytes per linked pair and 28
// bytes per active node, and 20 more per active node while it runs. Throws std::bad_alloc.
void buildRanked(const LinkTable& t, Ranked& r);

// The work of each rank as the top node of the 4-node counts: its list plus the lists of
// its lower neighbours, which the counts scan (splitByWork balances it).
std::vector<uint64_t> topNodeWork(const Ranked& r);

}  // namespace velquor
