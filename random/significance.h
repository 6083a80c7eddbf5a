// Significance of a network's counts against its randomised networks: the measures of many
// randomised networks (made on several threads) and, from them, z-scores, empirical p-values
// and the significance profile.
//
// Called by the profile command, the Python module and the MPI build. sampleNull makes any
// contiguous range of randomised network indexes, so ranks of a distributed run can each make
// a range and gather them in index order; summarise of the gathered samples then gives exactly
// the numbers of one sampleNull over all indexes, for the samples do not depend on who made
// them and summarise reads them in order.
//
// Definitions, for a class with real count x, and counts y_1 .. y_R in R randomised networks:
//   mean = sum y_r / R
//   sd   = sqrt(sum (y_r - mean)^2 / (R - 1))   (the sample standard deviation; 0 when R < 2)
//   z    = (x - mean) / sd, defined only when sd > 0 (otherwise NaN, zDefined false)
//   p    = min(1, 2 min(1 + #{y_r >= x}, 1 + #{y_r <= x}) / (R + 1)), the two-sided empirical
//          p-value with the add-one correction; defined for every class and every R >= 0
//   profile_i = z_i / sqrt(sum of z_j^2 over the classes with defined z); NaN where z is not
//          defined, and 0 for every defined z when that sum is 0.
#pragma once

#include <atomic>
#include <cstdint>
#include <functional>
#include <vector>

#include "census/census.h"
#include "random/null_model.h"

namespace velquor {

// Switch trials per link of the randomised networks when a caller does not choose: the z-scores
// of the shared real networks move by less than their own sampling noise between 10 and 20
// trials per link (README, "Significance against randomised networks").
constexpr double kDefaultSwitchesPerLink = 10.0;

struct NullOptions {
    int networks = 0;                                   // R
    double switchesPerLink = kDefaultSwitchesPerLink;
    uint64_t seed = 1;
    int threads = 0;                                    // 0: all processors
    std::function<void(int done, int total)> progress;  // called from the calling thread only, may be empty
    const std::atomic<bool>* cancel = nullptr;          // when set to true, the run stops promptly (throws Cancelled)
};

// The measure of a network: any vector of counts (the 13 class counts for triads). It is called
// from several threads at once, on different networks.
using Measure = std::function<std::vector<double>(const Network&)>;

// The 13 triad class counts (class 1 first) as a Measure. Throws std::bad_alloc.
std::vector<double> triadMeasure(const Network& net);

// Measures of randomised networks first .. first+count-1 (index order), made and measured on
// opts.threads threads; the result depends only on (real, seed, indexes, switchesPerLink), never
// on the thread count. opts.networks is not read. progress, when set, is called with the number
// of networks done so far, last with (count, count). Throws std::invalid_argument (negative first
// or count, empty measure, bad switchesPerLink), Cancelled, std::bad_alloc, and whatever the
// measure or progress throws.
std::vector<std::vector<double>> sampleNull(const Network& real, const NullOptions& opts, int first, int count,
                                            const Measure& measure);

struct Significance {   // one entry per class (see the head comment)
    std::vector<double> real, mean, sd, z, p, profile;
    std::vector<bool> zDefined;   // false when sd is 0: z and profile are NaN there
    int networks = 0;
};

// The statistics of the head comment. Throws std::invalid_argument when a sample's length is not
// that of `real`.
Significance summarise(const std::vector<double>& real, const std::vector<std::vector<double>>& samples);

// summarise(measure(real), sampleNull(real, opts, 0, opts.networks, measure)).
Significance significance(const Network& real, const NullOptions& opts, const Measure& measure = triadMeasure);

}  // namespace velquor
