// Fixtures of the null-model tests: small networks from link lists, the real networks of
// tests/data, and views of a network computed straight from its link table (degrees, the link
// list) that share nothing with random/.
#pragma once

#include <array>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "core/census.h"

namespace velquor::testing {

using Links = std::vector<std::pair<int, int>>;

// The network of `links` (source, target) on nodes 0 .. n-1.
std::shared_ptr<const Network> networkOf(int n, const Links& links);

// A network of tests/data (e.g. "ecoli-transcription.txt"); a failed read is a test failure.
std::shared_ptr<const Network> dataNetwork(const std::string& name);

// Every ordered link of the network, by original node numbers, sorted.
Links linksOf(const Network& net);

// In-degree, out-degree and mutual degree of every active node (one-way links for the first
// two, mutual pairs for the third), indexed by compact node.
std::vector<std::array<int, 3>> degreesOf(const Network& net);

// The chi-square value above which a uniformity test with `df` degrees of freedom fails at the
// 0.001 level (Wilson-Hilferty).
double chiSquareBound(double df);

}  // namespace velquor::testing
