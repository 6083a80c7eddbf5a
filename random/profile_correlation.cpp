// The profiles' correlation matrix and the average-linkage order (see the header).
#include "random/profile_correlation.h"

#include <cmath>
#include <limits>
#include <stdexcept>

namespace velquor {

namespace {

// Pearson's r, on the values less the first ones: a constant profile then has deviations of
// exactly 0, and no r (its mean, made in floating point, would leave rounding noise).
double pearson(const std::vector<double>& x, const std::vector<double>& y) {
    // With no classes both loops are skipped, sxx stays 0, and the result is NaN.
    const double n = static_cast<double>(x.size());
    double mx = 0, my = 0;
    for (size_t i = 0; i < x.size(); ++i) mx += x[i] - x[0], my += y[i] - y[0];
    mx /= n;
    my /= n;
    double sxy = 0, sxx = 0, syy = 0;
    for (size_t i = 0; i < x.size(); ++i) {
        const double dx = x[i] - x[0] - mx, dy = y[i] - y[0] - my;
        sxy += dx * dy;
        sxx += dx * dx;
        syy += dy * dy;
    }
    // The negated test also sends a NaN sum to NaN. A constant profile such as {2, 2, 2} has
    // deviations of exactly 0 and lands here.
    if (!(sxx > 0 && syy > 0)) return std::numeric_limits<double>::quiet_NaN();
    // Rounding can carry the ratio a little past ±1, so it is clamped.
    return std::fmax(-1.0, std::fmin(1.0, sxy / std::sqrt(sxx * syy)));
}

}  // namespace

ProfileCorrelation correlateProfiles(const std::vector<const Significance*>& networks) {
    ProfileCorrelation c;
    if (networks.empty()) return c;
    // The first network's length is the one every other must match.
    const size_t classes = networks.front()->profile.size();
    for (const Significance* s : networks)
        if (s->profile.size() != classes || s->zDefined.size() != classes)
            throw std::invalid_argument("significance profiles of different lengths");
    // Classes are numbered from 1, so index x is stored as x + 1 (index 0 is class 1).
    for (size_t x = 0; x < classes; ++x) {
        bool everywhere = true;
        for (const Significance* s : networks) everywhere = everywhere && s->zDefined[x];
        (everywhere ? c.classes : c.leftOut).push_back(static_cast<int>(x) + 1);
    }
    std::vector<std::vector<double>> used;
    for (const Significance* s : networks) {
        used.emplace_back();
        // Each kept class number k is turned back into index k - 1.
        for (int k : c.classes) used.back().push_back(s->profile[static_cast<size_t>(k - 1)]);
    }
    const size_t n = networks.size();
    c.r.assign(n, std::vector<double>(n));
    for (size_t a = 0; a < n; ++a)
        for (size_t b = a; b < n; ++b) c.r[a][b] = c.r[b][a] = pearson(used[a], used[b]);
    return c;
}

std::vector<int> averageLinkageOrder(const std::vector<std::vector<double>>& r) {
    const size_t n = r.size();
    const auto distance = [&r](int a, int b) {
        const double x = r[static_cast<size_t>(a)][static_cast<size_t>(b)];
        // An undefined r counts as distance 1, the same as r = 0.
        return std::isnan(x) ? 1.0 : 1.0 - x;
    };
    std::vector<std::vector<int>> clusters;
    for (size_t a = 0; a < n; ++a) clusters.push_back({static_cast<int>(a)});
    // Each round merges two clusters into one, so n - 1 rounds are run.
    while (clusters.size() > 1) {
        size_t bestA = 0, bestB = 1;
        double best = std::numeric_limits<double>::infinity();
        for (size_t a = 0; a < clusters.size(); ++a)
            for (size_t b = a + 1; b < clusters.size(); ++b) {
                double sum = 0;
                for (int x : clusters[a])
                    for (int y : clusters[b]) sum += distance(x, y);
                const double mean = sum / static_cast<double>(clusters[a].size() * clusters[b].size());
                // The strict < keeps the first pair in scan order on ties.
                if (mean < best) best = mean, bestA = a, bestB = b;
            }
        // bestA is below bestB, so erasing bestB leaves bestA's index unchanged.
        clusters[bestA].insert(clusters[bestA].end(), clusters[bestB].begin(), clusters[bestB].end());
        clusters.erase(clusters.begin() + static_cast<std::ptrdiff_t>(bestB));
    }
    // With n = 0 the list of clusters is empty, so there is no front to return.
    return n == 0 ? std::vector<int>{} : clusters.front();
}

}  // namespace velquor
