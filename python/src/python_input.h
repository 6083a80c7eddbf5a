// Networks handed over from Python, as the pair lists core/link_table.h builds from.
//
// Called by the module's entry points (module.cpp) with the interpreter's lock held.
// Each reader checks everything it is given and reports a fault as a Python exception
// (pybind11's error types), never by ending the process:
//   - link columns: two buffers (NumPy arrays of any integer dtype and byte order the
//     machine reads natively, array.array, memoryview; any stride) are read in place, with
//     the lock released; anything else is read as a sequence of integers. Negative and
//     out-of-range ids are a ValueError naming the first bad position, non-integers a
//     TypeError, columns of different lengths a ValueError.
//   - successor lists: row v lists the targets of node v's links (igraph's
//     get_adjlist(mode="out")); a target that is not an integer of 0 .. rows-1 is a
//     ValueError naming its row.
//   - adjacency: NetworkX's dict of neighbour mappings (G._adj), nodes numbered in the
//     dict's order; self-links are dropped, repeated links fold in the table.
#pragma once

#include <pybind11/pybind11.h>

#include <cstdint>
#include <optional>
#include <vector>

namespace velquor {

// Largest node id a network may name (node counts fit int32_t).
constexpr int64_t kMaxNodeId = 2147483646;

struct PairList {
    int64_t nodeCount = 0;
    std::vector<int32_t> pairs;   // source, target, source, target, ...
};

// The links sources[x] -> targets[x] of a network of numNodes nodes (default: the
// largest id + 1, 0 without links).
PairList pairsFromColumns(pybind11::handle sources, pybind11::handle targets,
                          std::optional<int64_t> numNodes);

// The links v -> lists[v][x] of a network of len(lists) nodes.
PairList pairsFromSuccessorLists(pybind11::handle lists);

struct AdjacencyPairs {
    PairList whole;
    // With a node list: the network induced by the nodes outside it, over the same node
    // numbers, and how many nodes that is.
    bool restricted = false;
    PairList outside;
};

// The links of NetworkX's adjacency `adj` (a dict from node to a mapping or iterable of
// its successors). With a node list (not None), also the links among the other nodes;
// a node of the list that is not in adj, or named twice, is a ValueError.
AdjacencyPairs pairsFromAdjacency(pybind11::dict adj, pybind11::handle nodelist);

}  // namespace velquor
