// The 218 isomorphism classes of directed graphs on four nodes, and the containment table
// between them that the 4-node census back-substitutes through.
//
// Both are computed once, at first use, from all 4,096 labelled graphs on four nodes; no
// entry is typed by hand. Reading them is thread-safe and never throws after the first
// call (which allocates a few hundred kilobytes).
//
// Labelled code. A directed graph on the nodes 0 .. 3 is a 12-bit code over the ordered
// pairs, most significant first:
//     (0,1) (0,2) (0,3) (1,0) (1,2) (1,3) (2,0) (2,1) (2,3) (3,0) (3,1) (3,2)
// so (0,1) is bit 11 and (3,2) bit 0. A class's representative is the smallest code of
// all relabellings of its graphs, written as these 12 bits ('0'/'1').
//
// igraph's isoclass numbers were read off igraph by tests/quad/igraph_isoclass.py, which a
// test reruns against igraph (the one table here not derived from the 4,096 graphs).
//
// Numbering (index = number - 1): the 199 weakly connected classes first, by skeleton (the
// undirected graph of the linked pairs) in the order path, star, cycle, tailed triangle,
// diamond, complete, then by representative; then the 19 disconnected ones by skeleton
// (empty, single edge, two disjoint edges, wedge and isolated node, triangle and isolated
// node), then by representative. Skeletons with more edges never come before fewer
// within the connected or within the disconnected block.
#pragma once

#include <string>

namespace velquor {

constexpr int kQuadClassCount = 218;
constexpr int kQuadConnectedClassCount = 199;
constexpr int kQuadCodeCount = 4096;

struct QuadClassInfo {
    int number;                  // 1 .. 218
    bool connected;              // weakly connected
    const char* skeleton;        // "path", "star", "cycle", "tailed triangle", "diamond", "complete",
                                 // "empty", "single edge", "two disjoint edges", "wedge and isolated
                                 // node", "triangle and isolated node"
    std::string representative;  // 12 characters '0'/'1', the smallest labelled code of the class
    int igraphIsoclass;          // igraph's number of the class, 0 .. 217: Graph.isoclass() of a
                                 // directed graph on four nodes, the index of motifs_randesu(size=4)
};

// The class of index 0 .. 217. Does not throw after the first call.
const QuadClassInfo& quadClass(int index);

// The class index 0 .. 217 of a labelled code 0 .. 4095.
int quadClassOfCode(int code);

// The number of linked pairs (skeleton edges) of a class index.
int quadSkeletonEdges(int index);

// How many subsets of the skeleton edges of class `container` (each kept pair with both
// of its links, the other pairs unlinked) form a graph of class `pattern`; both indexes.
// Every subset forms one class, so the entries of a container sum to 2^edges; an entry is
// 1 on the diagonal and 0 unless `pattern` has fewer edges than `container`.
int quadContainment(int pattern, int container);

// The bit (0 .. 11) of the ordered pair from -> to in a labelled code, from != to.
int quadPairBit(int from, int to);

// The labelled code of `code` with node a renamed to[a] (to: a permutation of 0 .. 3).
int quadRelabel(int code, const int (&to)[4]);

}  // namespace velquor
