// Compact adjacency of a directed network: the form the fast census reads.
//
// Built once per count from the pairs a reader collected or from a dense matrix, and then
// only read, so worker counters of a parallel run share one table.
//
// Only active nodes (a node with any link, a self-link included) are held, renumbered
// 0 .. A-1 in the order of their original indexes. Renumbering in order keeps every triad
// code: the codes depend only on which node of a triple is smallest, middle and largest.
//
// Each node's neighbours are sorted by compact index, one entry per linked pair:
//     entry = neighbour << 2 | pairType
// where pairType describes the pair (lower, higher) of the two nodes, the same value in
// both nodes' lists: 1 lower -> higher only, 2 higher -> lower only, 3 both ways.
// Self-links make a node active and are held nowhere else.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

namespace velquor {

struct LinkTable {
    int32_t nodeCount = 0;              // N of the network the table was built from
    std::vector<int32_t> nodeIds;       // original index of each compact node, increasing
    std::vector<uint64_t> start;        // node v's entries are start[v] .. start[v + 1] - 1
    std::vector<uint32_t> lowerCount;   // how many of v's neighbours come before v
    std::vector<uint32_t> entries;      // neighbour << 2 | pairType
    // Dense networks only: for each node v and each pair type t, a bit row over all nodes
    // with bit k set when the pair (v, k) has type t; words are laid out [v][word][t - 1].
    // Empty (bitWords 0) when the rows would cost more than they save.
    uint32_t bitWords = 0;
    std::vector<uint64_t> bitRows;
    // Sparse networks with hubs: for the nodes with the most higher neighbours, a row of
    // two bits per node holding the pair type to every node, so that a closed triple
    // through a hub is found by one lookup instead of a search in the hub's long list.
    // hubOf[v] is v's row number, or -1; rows are hubWords words long.
    std::vector<int32_t> hubOf;
    uint32_t hubWords = 0;
    std::vector<uint64_t> hubRows;

    // Closed triples of whole-network counts are listed in degree order. Rank r is the
    // r-th node in the order of (number of neighbours, index); rankedNode[r] is its
    // compact index. The oriented list of rank r (orientedStart[r] .. orientedStart[r + 1]
    // - 1 of `oriented`) holds its neighbours of higher rank, as rank << 2 | pairType in
    // increasing rank, pairType as above (relative to the index order of the pair). Every
    // linked pair appears once, in the list of its lower-ranked node, so each closed
    // triple is found once, from its lowest-ranked node, by work bounded by the sum over
    // linked pairs of the higher node's oriented list; lists are short (at most about
    // the square root of twice the linked pairs) and those read most are the high ranks,
    // which sit together in memory. Empty on networks with bit rows, whose closed triples
    // are counted faster by popcounts.
    std::vector<uint32_t> rankedNode;
    std::vector<uint64_t> orientedStart;
    std::vector<uint32_t> oriented;

    int32_t activeCount() const { return static_cast<int32_t>(nodeIds.size()); }
    // The first compact node whose original index is at least `original`.
    int32_t compactIndex(int64_t original) const;
    // Number of linked node pairs (each mutual pair once).
    uint64_t linkedPairs() const { return entries.size() / 2; }
};

// The table's members, for whoever copies or sends a table member by member (the MPI
// broadcast): scalar(x) for each of the three sizes, nodeCount, bitWords and hubWords,
// then array(v) for each of the ten arrays, always in this order. `table` may be const.
// Every member of LinkTable is visited; a member added to the struct must be added here,
// which tests/link_table_fields_test.cpp checks by counting the struct's members.
template <class Table, class Scalar, class Array>
void forEachField(Table& table, Scalar&& scalar, Array&& array) {
    scalar(table.nodeCount);
    scalar(table.bitWords);
    scalar(table.hubWords);
    array(table.nodeIds);
    array(table.start);
    array(table.lowerCount);
    array(table.entries);
    array(table.bitRows);
    array(table.hubOf);
    array(table.hubRows);
    array(table.rankedNode);
    array(table.orientedStart);
    array(table.oriented);
}

// Largest number of active nodes a table can hold (the neighbour field has 30 bits).
constexpr int64_t kMaxActiveNodes = (int64_t{1} << 30) - 1;

// Builds the table of the links pairs[2x] -> pairs[2x + 1], x < pairCount, every node
// number in 0 .. n-1. Throws std::bad_alloc when memory runs out; throws
// std::length_error when more than kMaxActiveNodes nodes are active.
std::shared_ptr<LinkTable> buildLinkTable(int32_t n, const int32_t* pairs, size_t pairCount);
// The same from a pair list that the build uses up, built on `threads` threads (0: all
// processors; a pass over fewer links than pay for a thread stays on fewer); the table is
// the same for any thread count.
std::shared_ptr<LinkTable> buildLinkTable(int32_t n, std::vector<int32_t>&& pairs, int threads = 1);

// The table of links between nodes 0 .. n-1 that are all active, their numbering the table's
// (nodeIds 0 .. n-1): buildLinkTable without its renumbering, for a reader whose numbering
// is already compact (velquor-profile's, when every node it numbered is in a link). It is
// buildLinkTable's table when every node has a link; a node without one is held active as a
// self-link holds it. Throws as buildLinkTable does.
std::shared_ptr<LinkTable> buildLinkTableCompact(int32_t n, std::vector<int32_t>&& pairs, int threads = 1);

// The table of the links compactPairs[2x] -> compactPairs[2x + 1] between the compact nodes
// of `shape` (each in 0 .. shape.activeCount()-1), over shape's nodes and active nodes: the
// randomised networks of the null model, whose active nodes never change, are rebuilt so
// without renumbering. It is the table buildLinkTable gives for the same links in original
// numbers (shape.nodeIds) when they leave the same nodes active (a self-link keeps a node
// active that has no other link; one is not needed here). Self-links in compactPairs are
// skipped. Throws std::bad_alloc.
std::shared_ptr<LinkTable> rebuildLinkTable(const LinkTable& shape, std::vector<int32_t>&& compactPairs,
                                            int threads = 1);

// Completes a table whose nodeCount, nodeIds, start, lowerCount and entries are filled (each
// list sorted, as the builds leave them): its bit rows or hub rows and its degree-ordered
// lists, as the builds make them, in the room its arrays already have where it is enough
// (the null model refills one table per thread from network to network). Throws
// std::bad_alloc.
void finishLinkTable(LinkTable& table, int threads = 1);

// Builds the table of a dense n x n byte matrix (non-zero at i * n + j is a link i -> j).
std::shared_ptr<LinkTable> buildLinkTableFromMatrix(const uint8_t* matrix, int32_t n);

}  // namespace velquor
