// The census core: the triad census as plain functions of an immutable network.
//
// Every entry point (the velquor command and its census object, the profile command, the
// Python module, the MPI build) counts through these functions; none of them needs a
// census object. A network is the compact adjacency of core/link_table.h, built once by
// buildLinkTable and then only read, so any number of threads may count it at once.
//
// Triad code. For three active nodes i < j < k (compact indexes, which keep the order of
// the original node numbers) the code is their 3x3 adjacency matrix read row by row into
// 9 bits, the first entry most significant:
//     128 i->j   64 i->k   32 j->i   8 j->k   4 k->i   2 k->j
// The diagonal bits are never set. CodeCounts is indexed by the code; ClassCounts by the
// motif class number minus 1.
#pragma once

#include <array>
#include <cstdint>

#include "link_table.h"

namespace velquor {

using Network = LinkTable;
using CodeCounts = std::array<uint64_t, 512>;
using ClassCounts = std::array<int64_t, 13>;

constexpr int kCodeCount = 512;
constexpr int kClassCount = 13;

// A triple's code term by slot and pair type (0 none, 1 lower -> higher, 2 higher ->
// lower, 3 both): the code of i < j < k with pair types t_ij, t_ik, t_jk is
// kCodeIJ[t_ij] + kCodeIK[t_ik] + kCodeJK[t_jk].
constexpr uint32_t kCodeIJ[4] = {0, 128, 32, 160};
constexpr uint32_t kCodeIK[4] = {0, 64, 4, 68};
constexpr uint32_t kCodeJK[4] = {0, 8, 2, 10};

// Adds to `codes` the code counts of the triples of active nodes whose first (smallest)
// compact node lies in lo .. hi-1 (hi is clamped to the active count). The count of
// code 0 wraps modulo 2^64 on huge networks, as unsigned arithmetic defines.
// Throws std::bad_alloc when its working memory (one byte per active node) cannot be had.
void countCodes(const Network& net, uint32_t lo, uint32_t hi, CodeCounts& codes);

// The code counts of every triple of active nodes of the network. Throws std::bad_alloc.
CodeCounts countCodes(const Network& net);

// The work of a whole-network count in three kinds of independent parts, for parallel
// and distributed counts: FirstNodes parts count the terms taken at the first node of a
// triple for first nodes lo .. hi-1; LaterNodes parts the terms taken at its middle or
// last node c, for c in lo .. hi-1; ClosedTriples parts the closed triples listed in
// degree order from their lowest-ranked node, of rank lo .. hi-1 (LinkTable::rankedNode). On a network without
// degree-ordered lists (one with dense bit rows) the FirstNodes parts list the closed
// triples themselves and ClosedTriples parts are empty. Code counts of the parts of each
// kind over any partition of the active nodes add up (modulo 2^64) to countCodes(net);
// a single part's own counts are not meaningful. Throws std::bad_alloc.
enum class CensusPart { FirstNodes, LaterNodes, ClosedTriples };
void countCodesPart(const Network& net, CensusPart part, uint32_t lo, uint32_t hi, CodeCounts& codes);

// The 13 motif class counts of 512 code counts. Does not throw and does not allocate.
ClassCounts classify(const CodeCounts& codes);

// The motif class (1 .. 13) a triad code belongs to, or 0 for the codes of unconnected
// triples (no link, one link, one mutual pair) and for codes with a diagonal bit set.
int motifClassOfCode(int code);

// The 16 triad types in their customary order (the order NetworkX's triadic_census
// uses): the three unconnected ones (003 no link, 012 one single link, 102 one mutual
// pair) and then the 13 connected ones.
constexpr int kTriadTypeCount = 16;
extern const char* const kTriadTypeNames[kTriadTypeCount];
// The type (index into kTriadTypeNames) of a motif class 1 .. 13.
int triadTypeOfClass(int motifClass);
// The common type name of a motif class 1 .. 13, e.g. "030T" for class 5.
const char* triadTypeName(int motifClass);

}  // namespace velquor
