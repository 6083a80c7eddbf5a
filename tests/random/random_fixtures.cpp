// Fixtures of the null-model tests (see random_fixtures.h).
#include "random_fixtures.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

#include "input/readers.h"

namespace velquor::testing {

// Flattens each (source, target) link into consecutive entries of one pair list, the form
// buildLinkTable reads.
std::shared_ptr<const Network> networkOf(int n, const Links& links) {
    std::vector<int32_t> pairs;
    for (const auto& [s, t] : links) pairs.insert(pairs.end(), {s, t});
    return buildLinkTable(n, std::move(pairs));
}

std::shared_ptr<const Network> dataNetwork(const std::string& name) {
    std::vector<int32_t> pairs;
    int32_t n = 0;
    // A read that is not Filled fails the test, but a network is still built from whatever pairs
    // and count came back.
    const ReadOutcome outcome = readLinkPairs(std::string(VELQUOR_TEST_DATA) + "/" + name, pairs, n);
    EXPECT_EQ(outcome, ReadOutcome::Filled) << name;
    return buildLinkTable(n, std::move(pairs));
}

Links linksOf(const Network& net) {
    Links links;
    for (int32_t v = 0; v < net.activeCount(); ++v) {
        for (uint64_t x = net.start[v]; x < net.start[v + 1]; ++x) {
            // Each entry packs the neighbour's compact index above its two low bits, which hold
            // the pair type.
            const int32_t u = static_cast<int32_t>(net.entries[x] >> 2);
            const uint32_t type = net.entries[x] & 3;
            // The pair type is read from the lower node: bit 1 lower -> higher, bit 2 back.
            const bool vLower = v < u;
            // For example, v = 2, u = 5, type 1: v is lower and bit 1 is set, so the link 2 -> 5
            // is emitted.
            const bool out = vLower ? (type & 1) != 0 : (type & 2) != 0;
            if (out) links.emplace_back(net.nodeIds[v], net.nodeIds[u]);
        }
    }
    std::sort(links.begin(), links.end());
    return links;
}

std::vector<std::array<int, 3>> degreesOf(const Network& net) {
    std::vector<std::array<int, 3>> degrees(static_cast<size_t>(net.activeCount()), {0, 0, 0});
    for (int32_t v = 0; v < net.activeCount(); ++v) {
        for (uint64_t x = net.start[v]; x < net.start[v + 1]; ++x) {
            const int32_t u = static_cast<int32_t>(net.entries[x] >> 2);
            const uint32_t type = net.entries[x] & 3;
            // Type 3 has both directions and counts as mutual; otherwise v is the source exactly
            // when the type's direction starts at v, giving out-degree.
            if (type == 3) ++degrees[v][2];
            else if ((type == 1) == (v < u)) ++degrees[v][1];
            else ++degrees[v][0];
        }
    }
    return degrees;
}

double chiSquareBound(double df) {
    // With df = 9: h ≈ 0.0247 and root ≈ 1.4608, so the bound is 9 * 1.4608^3 ≈ 28.05.
    const double h = 2 / (9 * df), root = 1 - h + 3.0902 * std::sqrt(h);
    return df * root * root * root;
}

}  // namespace velquor::testing
