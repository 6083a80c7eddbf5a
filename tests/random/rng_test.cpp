// The generator of the randomised networks: its outputs pinned to the published ones, so a
// change of arithmetic (or of compiler) that would change every randomised network fails here.
#include <gtest/gtest.h>

#include <array>
#include <cstdint>

#include "random/rng.h"
#include "random_fixtures.h"

namespace velquor {
namespace {

TEST(Rng, SplitMixAndXoshiroGiveThePublishedOutputs) {
    EXPECT_EQ(SplitMix64(0).next(), 0xE220A8397B1DCDAFull);
    Rng rng(1, 2, 3, 4);
    const uint64_t expected[4] = {11520, 0, 1509978240, 1215971899390074240ull};
    for (uint64_t x : expected) EXPECT_EQ(rng.next(), x);
}

// Values of an independent reimplementation of the head comment's definitions.
TEST(Rng, NetworkStreamsAndBoundedDrawsArePinned) {
    EXPECT_EQ(networkStream(1, 0), 0x5E41AB087439611Eull);
    EXPECT_EQ(networkStream(1, 1), 0x86D6FD953217AE03ull);
    EXPECT_EQ(networkStream(2, 0), 0x64684C4F0FD784B4ull);
    Rng a(networkStream(1, 0));
    for (uint64_t x : {376, 912, 23, 91, 392, 165}) EXPECT_EQ(a.below(1000), x);
    Rng b(networkStream(7, 3));
    for (uint64_t x : {0, 2, 1, 0, 0, 1, 1, 2}) EXPECT_EQ(b.below(3), x);
    EXPECT_EQ(b.below((uint64_t{1} << 63) + 1), 8867081291984282759ull);
}

// below(n) is uniform: chi-square over n cells, 0.001 level (Wilson-Hilferty bound for n-1
// degrees of freedom), for bounds that make the rejection step matter.
TEST(Rng, BelowIsUniformAndInRange) {
    Rng rng(networkStream(5, 5));
    for (uint64_t n : {1, 2, 3, 7, 10, 1000}) {
        std::array<double, 1000> seen{};
        const int draws = 200 * static_cast<int>(n);
        for (int d = 0; d < draws; ++d) {
            const uint64_t x = rng.below(n);
            ASSERT_LT(x, n);
            seen[x] += 1;
        }
        if (n == 1) continue;
        double chi = 0;
        for (uint64_t c = 0; c < n; ++c) chi += (seen[c] - 200) * (seen[c] - 200) / 200;
        // + 2: the approximate bound is low for 1 or 2 degrees of freedom.
        EXPECT_LT(chi, testing::chiSquareBound(static_cast<double>(n - 1)) + 2) << "n " << n;
    }
}

}  // namespace
}  // namespace velquor
