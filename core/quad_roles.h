// Four-node roles: for every active node, how many connected 4-node sets it takes part in
// at each of the 697 node positions of the 199 connected 4-node classes (core/quad_classes.h).
//
// Used by the profile command (--size 4 --node-roles), the Python module and the MPI
// build. Like the census, the counts are plain functions of an immutable network.
//
// Positions. A position of a class is an orbit of its nodes under the relabellings that
// keep the class's links (nodes that no relabelling tells apart hold the same position).
// The nodes of a class's representative are a, b, c, d (nodes 0 .. 3 of its 12-character
// code); positions are numbered class by class in class-number order, and within a class
// in the order of the first node holding each. A position is named by its class number,
// the representative and the representative's nodes that hold it, e.g. "16:000000000111:d"
// (class 16, node d: the centre of the star d -> a, b, c) or "16:000000000111:abc" (its
// leaves). The atlas docs/quad-classes.svg draws every class with its positions.
//
// Layout. roles[v * kQuadPositionCount + p] is the count of compact node v at position p.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "census.h"

namespace velquor {

constexpr int kQuadPositionCount = 697;

struct QuadPositionInfo {
    int classIndex;    // 0 .. 198 (class number minus 1)
    int position;      // 1 .. the class's position count
    std::string nodes; // the representative's nodes holding it: "a", "bc", "abcd", ...
    std::string name;  // "<class number>:<representative>:<nodes>"
};

// Position 0 .. 696. Does not throw after the first call of any function here.
const QuadPositionInfo& quadPosition(int position);

// The position of node 0 .. 3 of the graph of a labelled code 0 .. 4095 (as in
// quad_classes.h), or -1 when the graph is not weakly connected.
int quadPositionOf(int code, int node);

// How many of a class's four nodes hold the position (1 .. 4): summed over all nodes, a
// position's counts are its class count times this.
int quadPositionOrbitSize(int position);

// Per active compact node v: roles[v * kQuadPositionCount + p] is the number of
// connected 4-node sets in which v holds position p, exact in 64 bits. A count is at
// most the connected 4-node sets holding its node, fewer than both C(A - 1, 3) (A active
// nodes) and 6 D^3 (D the most neighbours of a node); when both bounds reach 2^64 the
// count could overflow and std::overflow_error is thrown before anything is counted.
// Counted on `threads` threads (0: every processor); the counts do not depend on it.
// Memory: the result (5,576 bytes per active node), the degree order of the 4-node census
// (8 bytes per linked pair, 28 per active node) and per thread 5 bytes per active node;
// nothing else grows with the network. Throws std::bad_alloc.
std::vector<uint64_t> quadRoles(const Network& net, int threads = 0);

}  // namespace velquor
