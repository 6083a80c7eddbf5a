// Test oracle of the 4-node census: a canonical form found by trying every relabelling of
// a 4 x 4 adjacency matrix, and a walk over every 4-node set of a small network. Shares
// nothing with core/ but the class numbering, which it reads by representative.
#pragma once

#include <array>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "core/quad_census.h"

namespace velquor::testing {

using Adjacency = std::array<std::array<bool, 4>, 4>;

// The 12 characters of adjacency a over the ordered pairs (0,1) (0,2) (0,3) (1,0) ... (3,2).
std::string pairString(const Adjacency& a);

// The smallest pairString of all 24 relabellings of a.
std::string canonicalForm(const Adjacency& a);

// The adjacency of a 12-bit labelled code, bit 11 the pair (0,1) and bit 0 the pair (3,2).
Adjacency adjacencyOfCode(int code);

// The class index 0 .. 217 whose representative is `form`, or -1.
int classIndexOfForm(const std::string& form);

// The class counts of every 4-node set of the network of `links` on nodes 0 .. n-1.
QuadCounts walkAllQuads(int n, const std::vector<std::pair<int, int>>& links);

// The name of the position of node x of adjacency a: "<class number>:<canonical form>:<the
// nodes of the canonical form that x is taken to by the relabellings giving the form>",
// nodes as letters a .. d.
std::string positionName(const Adjacency& a, int x);

// Per node 0 .. n-1, its count at each position name over every weakly connected 4-node set.
std::vector<std::map<std::string, uint64_t>> walkAllQuadPositions(int n, const std::vector<std::pair<int, int>>& links);

}  // namespace velquor::testing
