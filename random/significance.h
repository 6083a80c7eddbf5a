// Significance of a network's counts against its randomised networks: the measures of many
// randomised networks (made on several threads) and, from them, z-scores, empirical p-values
// and the significance profile.
//
// Called by the profile command, the Python module and the MPI build. The statistics are
// folded online (NullFold), one randomised network at a time in index order, so a run's
// memory does not grow with the number of networks: foldNull makes the networks kNullChunk
// at a time on all threads and folds each chunk in index order. The folded numbers depend
// only on the samples and their order, never on the thread count, and a distributed run
// that makes the networks of each chunk on several ranks and folds them on one in index
// order gives the bytes of one process.
//
// Definitions, for a class with real count x, and counts y_1 .. y_R in R randomised networks:
//   mean = sum y_r / R
//   sd   = sqrt(sum (y_r - mean)^2 / (R - 1))   (the sample standard deviation; 0 when R < 2)
//   z    = (x - mean) / sd, defined only when sd > 0 (otherwise NaN, zDefined false)
//   p    = min(1, 2 min(1 + #{y_r >= x}, 1 + #{y_r <= x}) / (R + 1)), the two-sided empirical
//          p-value with the add-one correction; defined for every class and every R >= 0
//   profile_i = z_i / sqrt(sum of z_j^2 over the classes with defined z); NaN where z is not
//          defined, and 0 for every defined z when that sum is 0.
// mean and sd are Welford's running mean and sum of squared deviations of the samples less the
// first one, which agree with the two-pass sums to rounding; p counts, so it is exact whatever
// the order.
#pragma once

#include <atomic>
#include <cstdint>
#include <functional>
#include <vector>

#include "core/census.h"
#include "random/null_model.h"

namespace velquor {

// Switch trials per link of the randomised networks when a caller does not choose: the z-scores
// of the shared real networks move by less than their own sampling noise between 10 and 20
// trials per link (docs/significance.md, "The null model").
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
// triadMeasure of the network whose code counts are `codes`: a caller that has counted the
// real network (the census of a profile run) passes its measure on to significance instead
// of counting the network again. Throws std::bad_alloc.
std::vector<double> classMeasure(const CodeCounts& codes);

// Measures of randomised networks first .. first+count-1 (index order), made and measured on
// opts.threads threads (at most availableProcessors()), all held at once (foldNull holds one
// chunk); the result depends only on (real, seed, indexes, switchesPerLink), never on the
// thread count. opts.networks is not read. progress, when set, is called with the number of
// networks done so far, last with (count, count). Throws std::invalid_argument (negative
// first or count, empty measure, bad switchesPerLink), Cancelled, std::bad_alloc, and
// whatever the measure or progress throws.
std::vector<std::vector<double>> sampleNull(const Network& real, const NullOptions& opts, int first, int count,
                                            const Measure& measure);

struct Significance {   // one entry per class (see the head comment)
    std::vector<double> real, mean, sd, z, p, profile;
    std::vector<bool> zDefined;   // false when sd is 0: z and profile are NaN there
    int networks = 0;
};

// Sets s.profile (sized as s.z) from s.z and s.zDefined, as the head comment defines it.
// Does not throw.
void fillProfile(Significance& s);

// Networks made and measured at once by foldNull (and by a distributed run's round): the
// memory of one chunk's measures, and the only measures held at any time.
constexpr int kNullChunk = 1024;

// The statistics of the head comment, folded one sample at a time: a few numbers per class,
// however many samples. Folding the same samples in the same order gives the same bytes.
class NullFold {
public:
    // Throws std::bad_alloc.
    explicit NullFold(std::vector<double> real);

    // Folds one sample of real().size() values. Throws std::invalid_argument when its length
    // differs.
    void add(const std::vector<double>& sample);
    // Folds one sample of real().size() values at `sample`. Does not throw.
    void add(const double* sample);

    const std::vector<double>& real() const { return real_; }
    int networks() const { return networks_; }
    // The statistics of the samples folded so far. Throws std::bad_alloc.
    Significance result() const;

private:
    std::vector<double> real_;
    std::vector<double> shift_;                   // the first sample: the others are folded less it
    std::vector<double> mean_, squares_;          // of the shifted samples; squares_: of deviations
    std::vector<int64_t> atLeast_, atMost_;       // samples >= real, <= real
    int networks_ = 0;
};

// The statistics of `samples` folded in order. Throws std::invalid_argument when a sample's
// length is not that of `real`.
Significance summarise(const std::vector<double>& real, const std::vector<std::vector<double>>& samples);

// Folds into `fold` the measures of randomised networks first .. first+count-1 in index
// order, made kNullChunk at a time on opts.threads threads (at most availableProcessors():
// each thread holds a randomised network, and more threads than processors add memory, not
// speed). progress, when set, is called from the calling thread with the networks done so
// far and `count`, last with (count, count). The memory is that of one chunk, whatever
// `count`. Throws as sampleNull does, and std::invalid_argument when a measure's length is
// not that of fold.real().
void foldNull(const Network& real, const NullOptions& opts, int first, int count, const Measure& measure,
              NullFold& fold);

// The fold of realMeasure, the measure of `real` as its caller counted it, with the networks
// 0 .. opts.networks-1 (foldNull); the real network itself is never measured here. Throws as
// foldNull does.
Significance significance(const Network& real, const NullOptions& opts, std::vector<double> realMeasure,
                          const Measure& measure = triadMeasure);
// The same with realMeasure = measure(real), for a caller that has not counted the network.
Significance significance(const Network& real, const NullOptions& opts, const Measure& measure = triadMeasure);

}  // namespace velquor
