// Per-node roles: for every active node, how many connected triples it takes part in at
// each of the 30 structurally distinct node positions of the 13 motif classes.
//
// Used by the profile command, the Python module and the MPI build. Like the census, the
// counts are plain functions of an immutable network (core/census.h), so any number of
// threads may count one network at once.
//
// Positions. A position of a class is an orbit of its nodes under the relabellings that
// keep the class's links (nodes that no relabelling tells apart hold the same position):
// each class has one, two or three, 30 in all. Roles are numbered class by class in class
// order, and within a class in the order of the first node (i, then j, then k) holding
// each position in the class's largest triad code. roleDrawing shows each one.
//
// Layout. roles[v * kRoleCount + r] is the count of compact node v at role r.
#pragma once

#include <cstdint>
#include <vector>

#include "census.h"
#include "parallel_count.h"

namespace velquor {

constexpr int kRoleCount = 30;

struct RoleInfo {
    int motifClass;    // 1 .. 13
    const char* name;  // short: triad type and position, e.g. "030T source"
};

// The class and name of role 0 .. 29; {0, ""} for any other number. Does not throw.
const RoleInfo& roleInfo(int role);

// A one-line drawing of role 0 .. 29 with the node marked, e.g. "[a] → b → c, [a] → c"
// (UTF-8 arrows, the letters of the README's class table); "" for any other number.
const char* roleDrawing(int role);

// How many of a class's three nodes hold the role (1, 2 or 3), 0 for any other number:
// summed over all nodes, a role's counts are its class count times this.
int roleOrbitSize(int role);

// The role of the node at position 0, 1 or 2 (i, j or k) of a triple with triad `code`
// (census.h), or -1 when the triple is not connected or the arguments are out of range.
int roleOfPosition(int code, int position);

// Per active compact node v: roles[v * kRoleCount + r] is the number of connected triples
// in which v holds role r. Counted on `threads` threads (0: all processors), at most
// availableProcessors(); the counts are the same for any thread count. Working memory: 20
// bytes per active node, and 128 bytes per active node and thread, so at most the processor
// count times that. Throws std::bad_alloc when memory cannot be had.
std::vector<uint64_t> countRoles(const Network& net, int threads = 0);

// Role counts (the layout above) of rank share.rank's part of a distributed run
// (core/rank_share.h), on share.threads threads at most availableProcessors(); the
// counts of the ranks 0 .. K-1 add up (modulo 2^64) to countRoles(net), which is share 0
// of 1. Working memory as countRoles's. Throws std::bad_alloc, std::invalid_argument for
// a rank outside 0 .. ranks-1.
std::vector<uint64_t> countRolesShare(const Network& net, const RankShare& share);

// Adds into `roles` the role counts of the triples whose first (smallest) compact node
// lies in lo .. hi-1 (hi clamped to the active count), for all three nodes of each such
// triple; `roles` is grown with zeros to activeCount() * kRoleCount counts when shorter.
// What one call adds is exactly the counts of its own triples, so the counts of ranges
// that split 0 .. activeCount()-1 add up to countRoles(net). Costs a pass over the links
// of the nodes at or above lo besides the closed triples of the range, and 128 bytes of
// working memory per such node. Throws std::bad_alloc.
void countRolesRange(const Network& net, uint32_t lo, uint32_t hi, std::vector<uint64_t>& roles);

}  // namespace velquor
