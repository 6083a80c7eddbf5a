// Generated directed networks for the benchmarks, the same for a given seed on every
// machine (mt19937_64 and our own conversions to uniform numbers and indexes).
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace velquor::bench {

// Link pairs source, target, ... on nodes 0 .. nodes-1.
using PairList = std::vector<int32_t>;

// Power-law network of exactly `links` distinct links without self-links, in the manner
// of a directed configuration model with expected degrees: node of rank r has weight
// (r + 1)^(-1 / (exponent - 1)), so that out- and in-degrees both fall off as
// k^-exponent; out-ranks and in-ranks are two independent random orders of the nodes.
// Each link's source is drawn by out-weight and its target by in-weight; self-links and
// repeats are drawn again. Links come out sorted by source, then target.
PairList powerLawNetwork(int32_t nodes, uint64_t links, double exponent, uint64_t seed);

// Erdos-Renyi network: every ordered pair of distinct nodes linked with probability p.
PairList randomNetwork(int32_t nodes, double p, uint64_t seed);

// Writes "source TAB target" lines. False when the file cannot be written.
bool writeLinkList(const std::string& path, const PairList& pairs);

}  // namespace velquor::bench
