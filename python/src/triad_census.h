// The 16-type triad census of a network with isolated nodes: what the Python module
// returns for every entry point.
//
// The census core counts the triples of active nodes only (census/link_table.h); a
// network handed over from Python also has nodes without any link, and every node takes
// part in the census. A triple with one inactive node has the type of the pair of its
// two other nodes (003, 012 or 102); a triple with two or three inactive nodes is 003.
// The 003 count is the remainder of all C(n, 3) triples, so it is exact at any size,
// where the core's own count of code 0 wraps modulo 2^64.
//
// Pure C++: knows nothing of Python, so that it can be reasoned about (and counted) with
// the interpreter's lock released.
#pragma once

#include <array>
#include <cstdint>

#include "census/census.h"
#include "census/uint128.h"

namespace velquor {

// Indexed like kTriadTypeNames (NetworkX's order).
using TriadCensus = std::array<UInt128, kTriadTypeCount>;

// The census of a network of `nodeCount` nodes whose links are those of `net`
// (net.activeCount() <= nodeCount), from the code counts of its active triples.
// Does not throw and does not allocate.
TriadCensus triadCensus(const Network& net, int64_t nodeCount, const CodeCounts& codes);

// The code counts of every triple of active nodes on `threads` threads (0: all
// processors); small networks are counted on the calling thread alone, where starting
// threads would cost more than the count. Throws std::bad_alloc.
CodeCounts countAllCodes(const Network& net, int threads);

// a - b type by type (b counts a subset of a's triples). Does not throw.
TriadCensus difference(const TriadCensus& a, const TriadCensus& b);

}  // namespace velquor
