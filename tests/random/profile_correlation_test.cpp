// The correlation of significance profiles (classes with z undefined anywhere left out, a
// constant profile giving no r) and the average-linkage order, on hand-made cases.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "random/profile_correlation.h"

namespace velquor {
namespace {

Significance profileOf(const std::vector<double>& values) {  // NaN: z undefined
    Significance s;
    for (double v : values) {
        s.profile.push_back(v);
        s.zDefined.push_back(!std::isnan(v));
    }
    return s;
}

TEST(ProfileCorrelation, ComparesTheClassesDefinedEverywhere) {
    const double u = NAN;
    const Significance a = profileOf({0.5, -0.5, u, 0.1, 0.7}), b = profileOf({1, -1, 0.3, u, 1.4}),
                       c = profileOf({-2, 2, 0.1, 0.2, -2.8});
    const Significance flat = profileOf({0.2, 0.2, 0.2, 0.2, 0.2});  // the mean of 0.2s is not 0.2 in doubles
    const ProfileCorrelation k = correlateProfiles({&a, &b, &c, &flat});
    EXPECT_EQ(k.classes, (std::vector<int>{1, 2, 5}));
    EXPECT_EQ(k.leftOut, (std::vector<int>{3, 4}));
    EXPECT_NEAR(k.r[0][1], 1, 1e-15);   // b = 2 a over classes 1, 2, 5
    EXPECT_NEAR(k.r[0][2], -1, 1e-15);  // c = -4 a there
    EXPECT_EQ(k.r[1][0], k.r[0][1]);
    EXPECT_TRUE(std::isnan(k.r[3][0]) && std::isnan(k.r[3][3]));  // a constant profile has no r
    EXPECT_EQ(k.r[2][2], 1);
}

// Distances d = 1 - r; the expected leaf orders follow the merges by hand.
TEST(ProfileCorrelation, AverageLinkageOrder) {
    auto fromDistances = [](const std::vector<std::vector<double>>& d) {
        std::vector<std::vector<double>> r = d;
        for (auto& row : r)
            for (double& x : row) x = 1 - x;
        return r;
    };
    const double u = NAN;
    struct Case {
        std::vector<std::vector<double>> r;
        std::vector<int> order;
    } cases[] = {
        // {0,1} then {2,3} then both
        {fromDistances({{0, .1, 1.5, 1.5}, {.1, 0, 1.5, 1.5}, {1.5, 1.5, 0, .2}, {1.5, 1.5, .2, 0}}), {0, 1, 2, 3}},
        // {0,2} first, then {1,3}: alike networks side by side
        {fromDistances({{0, 1, .05, 1}, {1, 0, 1, .1}, {.05, 1, 0, 1}, {1, .1, 1, 0}}), {0, 2, 1, 3}},
        // after {0,1}: average distance to 3 is 0.5, to 2 is 0.6 (single linkage would take 2, at 0.2)
        {fromDistances({{0, .1, .2, .5}, {.1, 0, 1, .5}, {.2, 1, 0, .6}, {.5, .5, .6, 0}}), {0, 1, 3, 2}},
        // an undefined r is the distance 1
        {{{1, u, .5}, {u, 1, .9}, {.5, .9, 1}}, {0, 1, 2}},
        {{{1}}, {0}},
    };
    for (const Case& c : cases) EXPECT_EQ(averageLinkageOrder(c.r), c.order);
}

}  // namespace
}  // namespace velquor
