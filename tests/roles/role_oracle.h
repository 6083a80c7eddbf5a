// The tests' own per-node role census: a walk over every triple of a dense network that
// classifies each triple by trying its six relabellings and credits each of its three
// nodes with its position. It shares no table and no code with census/: the class and
// position numbering is derived here again from the documented rules (classes in the
// order of the smallest triad code each contains, positions in the order of the nodes
// i, j, k of the class's largest code; code bit weights 128 i->j, 64 i->k, 32 j->i,
// 8 j->k, 4 k->i, 2 k->j).
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace velquor::testing {

// A network as the tests build it: n x n bytes, non-zero at i * n + j for a link i -> j.
// Diagonal bytes (self-links) are allowed and take no part in any triple.
struct DenseNet {
    int n = 0;
    std::vector<uint8_t> bytes;
    bool linked(int i, int j) const { return bytes[static_cast<size_t>(i) * n + j] != 0; }
};

// A triad of three labelled nodes 0, 1, 2: link[x][y] for x -> y.
struct Triad {
    bool link[3][3] = {};
};

constexpr int kOracleRoleCount = 30;

// The role of node `x` of the triad, -1 when the triad is not connected (fewer than two
// linked pairs).
int oracleRole(const Triad& triad, int x);
// The motif class (1 .. 13) of a role, and how many of its class's three nodes hold it.
int oracleClassOfRole(int role);
int oracleOrbitSize(int role);
// The number of roles (positions) the walk derived: 30 unless the rules are broken.
int oracleRoleTotal();

// roles[v * 30 + r] for every node v of the network, by the walk over all triples.
std::vector<uint64_t> oracleNodeRoles(const DenseNet& net);

}  // namespace velquor::testing
