// The U|MAN moments against exact enumeration: every network on n = 4, 5 and 6 labelled nodes
// is visited, grouped by its dyad census (M, A, N), and the means and covariances of the
// 16-type census over each group are made by brute force, with a triad classifier of the
// test's own (relabellings against one drawn triad per type).
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <map>
#include <utility>
#include <vector>

#include "random/uman.h"

namespace velquor {
namespace {

constexpr int kTypes = kTriadTypeCount;
__extension__ typedef __int128 Int128;

// One triad per type on nodes 0, 1, 2, in the order of kTriadTypeNames.
const std::vector<std::vector<std::pair<int, int>>> kDrawnTypes = {
    {},                                              // 003
    {{0, 1}},                                        // 012
    {{0, 1}, {1, 0}},                                // 102
    {{0, 1}, {0, 2}},                                // 021D
    {{1, 0}, {2, 0}},                                // 021U
    {{0, 1}, {1, 2}},                                // 021C
    {{0, 1}, {1, 0}, {2, 1}},                        // 111D
    {{0, 1}, {1, 0}, {1, 2}},                        // 111U
    {{0, 1}, {1, 2}, {0, 2}},                        // 030T
    {{0, 1}, {1, 2}, {2, 0}},                        // 030C
    {{0, 1}, {1, 0}, {0, 2}, {2, 0}},                // 201
    {{0, 1}, {1, 0}, {2, 0}, {2, 1}},                // 120D
    {{0, 1}, {1, 0}, {0, 2}, {1, 2}},                // 120U
    {{0, 1}, {1, 0}, {0, 2}, {2, 1}},                // 120C
    {{0, 1}, {1, 0}, {0, 2}, {2, 0}, {1, 2}},        // 210
    {{0, 1}, {1, 0}, {0, 2}, {2, 0}, {1, 2}, {2, 1}} // 300
};

using Adjacency = std::array<std::array<bool, 3>, 3>;

// The smallest 6-bit reading of the adjacency over the 6 relabellings.
int canonical(const Adjacency& a) {
    int perm[3] = {0, 1, 2}, best = 64;
    do {
        int bits = 0;
        for (int u = 0; u < 3; ++u)
            for (int v = 0; v < 3; ++v)
                if (u != v) bits = bits * 2 + (a[perm[u]][perm[v]] ? 1 : 0);
        best = std::min(best, bits);
    } while (std::next_permutation(perm, perm + 3));
    return best;
}

// Type of the triple i < j < k whose dyads ij, ik, jk are in states (0 none, 1 lower ->
// higher, 2 higher -> lower, 3 both): typeOf[ij][ik][jk].
using TypeTable = std::array<std::array<std::array<int, 4>, 4>, 4>;

TypeTable makeTypeTable() {
    std::map<int, int> typeOfForm;
    for (int t = 0; t < kTypes; ++t) {
        Adjacency a{};
        for (const auto& link : kDrawnTypes[t]) a[link.first][link.second] = true;
        typeOfForm[canonical(a)] = t;
    }
    EXPECT_EQ(typeOfForm.size(), 16u);
    TypeTable table{};
    const int ends[3][2] = {{0, 1}, {0, 2}, {1, 2}};
    for (int code = 0; code < 64; ++code) {
        Adjacency a{};
        int states[3];
        for (int d = 0; d < 3; ++d) {
            states[d] = (code >> (2 * d)) & 3;
            a[ends[d][0]][ends[d][1]] = (states[d] & 1) != 0;
            a[ends[d][1]][ends[d][0]] = (states[d] & 2) != 0;
        }
        table[states[0]][states[1]][states[2]] = typeOfForm.at(canonical(a));
    }
    return table;
}

const TypeTable& typeTable() {
    static const TypeTable table = makeTypeTable();
    return table;
}

// The sums over the networks of one dyad census, weighted by how many networks each stands for.
struct Sums {
    int64_t networks = 0;
    std::array<Int128, kTypes> first{};
    std::array<std::array<Int128, kTypes>, kTypes> second{};
};

struct Exact {  // mean and covariance of one dyad census, from the sums
    std::array<double, kTypes> mean{};
    std::array<std::array<double, kTypes>, kTypes> covariance{};
};

Exact exactOf(const Sums& s) {
    Exact e;
    const double n = static_cast<double>(s.networks);
    for (int a = 0; a < kTypes; ++a) {
        e.mean[a] = static_cast<double>(s.first[a]) / n;
        for (int b = 0; b < kTypes; ++b) {
            const Int128 numerator = s.second[a][b] * s.networks - s.first[a] * s.first[b];
            e.covariance[a][b] = static_cast<double>(numerator) / (n * n);
        }
    }
    return e;
}

class Dyads {
public:
    explicit Dyads(int n) : n_(n) {
        for (int u = 0; u < n; ++u)
            for (int v = u + 1; v < n; ++v) index_[u][v] = count_++;
    }
    int count() const { return count_; }
    int at(int u, int v) const { return index_[u][v]; }
    int typeOf(const std::vector<int>& states, int i, int j, int k) const {
        return typeTable()[states[at(i, j)]][states[at(i, k)]][states[at(j, k)]];
    }
    int nodes() const { return n_; }

private:
    int n_, count_ = 0;
    int index_[8][8] = {};
};

// Keys of the groups: (M, A).
using Groups = std::map<std::pair<int, int>, Sums>;

// Every network on n nodes with its whole census (n = 4, 5: 4^6 and 4^10 networks).
Groups enumerateWhole(int n) {
    const Dyads dyads(n);
    Groups groups;
    std::vector<int> states(static_cast<size_t>(dyads.count()), 0);
    for (;;) {
        int mutual = 0, oneWay = 0;
        for (int s : states) mutual += s == 3, oneWay += s == 1 || s == 2;
        std::array<int, kTypes> census{};
        for (int i = 0; i < n; ++i)
            for (int j = i + 1; j < n; ++j)
                for (int k = j + 1; k < n; ++k) ++census[dyads.typeOf(states, i, j, k)];
        Sums& g = groups[{mutual, oneWay}];
        ++g.networks;
        for (int a = 0; a < kTypes; ++a) {
            g.first[a] += census[a];
            for (int b = 0; b < kTypes; ++b) g.second[a][b] += census[a] * census[b];
        }
        size_t d = 0;
        while (d < states.size() && ++states[d] == 4) states[d++] = 0;
        if (d == states.size()) break;
    }
    return groups;
}

int64_t factorial(int k) { return k <= 1 ? 1 : k * factorial(k - 1); }

// Every network on 6 nodes (4^15 of them). The census's sums come from four triples: the
// null is the same under every relabelling of the nodes, so each ordered pair of triples
// counts as the pair of {0,1,2} with a triple of the same overlap ({0,1,2} itself; {0,1,3}
// for the 9 sharing two nodes, {0,3,4} for the 9 sharing one, {3,4,5} for the one sharing
// none). The five dyads none of them uses (14, 15, 23, 24, 25) matter only through how
// many of them are mutual, one way or null, so they are visited as those numbers, each
// standing for its 5! / (m! a! o!) 2^a networks.
Groups enumerateSix() {
    const Dyads dyads(6);
    const std::vector<std::pair<int, int>> used = {{0, 1}, {0, 2}, {1, 2}, {0, 3}, {1, 3},
                                                   {0, 4}, {3, 4}, {0, 5}, {3, 5}, {4, 5}};
    Groups groups;
    std::vector<int> states(static_cast<size_t>(dyads.count()), 0), digits(used.size(), 0);
    for (;;) {
        int mutual = 0, oneWay = 0;
        for (size_t d = 0; d < used.size(); ++d) {
            states[dyads.at(used[d].first, used[d].second)] = digits[d];
            mutual += digits[d] == 3, oneWay += digits[d] == 1 || digits[d] == 2;
        }
        const int base = dyads.typeOf(states, 0, 1, 2);
        const int partners[3] = {dyads.typeOf(states, 0, 1, 3), dyads.typeOf(states, 0, 3, 4),
                                 dyads.typeOf(states, 3, 4, 5)};
        const int pairsOf[3] = {9, 9, 1};
        for (int m = 0; m <= 5; ++m)
            for (int a = 0; m + a <= 5; ++a) {
                const int64_t weight = factorial(5) / (factorial(m) * factorial(a) * factorial(5 - m - a)) << a;
                Sums& g = groups[{mutual + m, oneWay + a}];
                g.networks += weight;
                g.first[base] += 20 * weight;
                g.second[base][base] += 20 * weight;
                for (int x = 0; x < 3; ++x) g.second[base][partners[x]] += 20 * pairsOf[x] * weight;
            }
        size_t d = 0;
        while (d < digits.size() && ++digits[d] == 4) digits[d++] = 0;
        if (d == digits.size()) break;
    }
    return groups;
}

void expectNear(double got, double want, const char* what, int a, int b, std::pair<int, int> key) {
    EXPECT_LE(std::fabs(got - want), 1e-12 * std::fabs(want))
        << what << " of " << kTriadTypeNames[a] << (b >= 0 ? std::string(" x ") + kTriadTypeNames[b] : "") << " at M = "
        << key.first << ", A = " << key.second << ": " << got << " against " << want;
}

void compareGroups(int n, const Groups& groups) {
    const int pairs = n * (n - 1) / 2;
    EXPECT_EQ(groups.size(), static_cast<size_t>((pairs + 1) * (pairs + 2) / 2));  // every (M, A, N)
    for (const auto& [key, sums] : groups) {
        const Exact want = exactOf(sums);
        const UmanSignificance got = umanMoments({n, static_cast<uint64_t>(key.first), static_cast<uint64_t>(key.second)});
        for (int a = 0; a < kTypes; ++a) {
            expectNear(got.mean[a], want.mean[a], "mean", a, -1, key);
            expectNear(got.sd[a], std::sqrt(want.covariance[a][a]), "sd", a, -1, key);
            double row = 0, scale = 0;
            for (int b = 0; b < kTypes; ++b) {
                expectNear(got.covariance[a][b], want.covariance[a][b], "covariance", a, b, key);
                row += got.covariance[a][b];
                scale += std::fabs(got.covariance[a][b]);
            }
            EXPECT_LE(std::fabs(row), 1e-12 * scale) << "covariance row " << kTriadTypeNames[a] << " sums to " << row;
        }
    }
}

TEST(Uman, MomentsEqualEnumerationOfEveryNetwork) {
    compareGroups(4, enumerateWhole(4));
    compareGroups(5, enumerateWhole(5));
    compareGroups(6, enumerateSix());
}

// The dyad census read back from a census, and z of a census against the moments: the
// network 0 <-> 1, 1 -> 2, 3 alone (M = 1, A = 1, N = 4).
TEST(Uman, DyadCensusAndZOfACensus) {
    FullCensus census;
    census.nodes = 4;
    census.links = 3;
    census.counts[7] = 1;  // 111U: {0, 1, 2}
    census.counts[2] = 1;  // 102: {0, 1, 3}
    census.counts[1] = 1;  // 012: {1, 2, 3}
    census.counts[0] = 1;  // 003: {0, 2, 3}
    const UmanSignificance u = umanSignificance(census);
    EXPECT_EQ(u.dyads.mutual, 1u);
    EXPECT_EQ(u.dyads.asymmetric, 1u);
    EXPECT_EQ(static_cast<uint64_t>(u.dyads.null()), 4u);
    const Exact want = exactOf(enumerateWhole(4).at({1, 1}));
    for (int t = 0; t < kTypes; ++t) {
        const double real = static_cast<double>(census.counts[t]);
        EXPECT_EQ(u.real[t], real);
        ASSERT_EQ(u.zDefined[t], want.covariance[t][t] > 0) << kTriadTypeNames[t];
        if (u.zDefined[t])
            EXPECT_NEAR(u.z[t], (real - want.mean[t]) / std::sqrt(want.covariance[t][t]), 1e-12) << kTriadTypeNames[t];
        else
            EXPECT_TRUE(std::isnan(u.z[t]));
    }
    const Significance classes = classSignificance(u);
    for (int c = 1; c <= kClassCount; ++c) {
        EXPECT_TRUE(std::isnan(classes.p[c - 1]));
        EXPECT_EQ(classes.zDefined[c - 1], u.zDefined[triadTypeOfClass(c)]);
    }
}

// A census of 10^7 nodes: the mean of 003 is near C(n,3) ~ 1.7e20 while its variance is
// small; made exactly, it is positive and the row of 003 still sums to 0.
TEST(Uman, HugeNetworksKeepTheirVariances) {
    const UmanSignificance u = umanMoments({10000000, 2000000, 30000000});
    for (int t = 0; t < kTypes; ++t) {
        EXPECT_GE(u.covariance[t][t], 0) << kTriadTypeNames[t];
        double row = 0, scale = 0;
        for (int b = 0; b < kTypes; ++b) row += u.covariance[t][b], scale += std::fabs(u.covariance[t][b]);
        EXPECT_LE(std::fabs(row), 1e-12 * scale) << kTriadTypeNames[t];
    }
    EXPECT_GT(u.covariance[0][0], 0);
}

TEST(Uman, RefusesMoreLinkedPairsThanPairs) {
    EXPECT_THROW(umanMoments({4, 4, 3}), std::invalid_argument);
    EXPECT_THROW(umanMoments({-1, 0, 0}), std::invalid_argument);
    EXPECT_NO_THROW(umanMoments({4, 3, 3}));
}

}  // namespace
}  // namespace velquor
