// Significance against randomised networks: the statistics on hand-computed samples, the
// running fold against two-pass sums, samples and folds that do not depend on the thread
// count or on how the indexes are split, a fold's heap that does not grow with the number of
// networks, progress and cancel, and the feed-forward loop of the E. coli transcription
// network.
#include <gtest/gtest.h>
#include <malloc.h>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstdlib>
#include <functional>
#include <new>
#include <thread>

#include "random/significance.h"
#include "random_fixtures.h"
#include "heap_peak.h"

namespace velquor {
namespace {

struct StatRow {
    std::vector<double> samples;
    double real, mean, sd, z, p;   // z NaN: not defined
};

// R = 5 samples of one class each; p = min(1, 2 min(1 + #{y >= x}, 1 + #{y <= x}) / 6).
const StatRow kStatRows[] = {
    {{1, 2, 3, 4, 5}, 6, 3, std::sqrt(2.5), 3 / std::sqrt(2.5), 2.0 / 6},     // above all
    {{1, 2, 3, 4, 5}, 0, 3, std::sqrt(2.5), -3 / std::sqrt(2.5), 2.0 / 6},    // below all
    {{1, 2, 3, 4, 5}, 4, 3, std::sqrt(2.5), 1 / std::sqrt(2.5), 1.0},          // 2 at or above: 2 * 3 / 6
    {{0, 0, 1, 1, 8}, 8, 2, std::sqrt(11.5), 6 / std::sqrt(11.5), 4.0 / 6},    // a tie at the top
    {{2, 2, 2, 2, 2}, 2, 2, 0, NAN, 1.0},                                      // sd 0: z not defined
    {{2, 2, 2, 2, 2}, 3, 2, 0, NAN, 2.0 / 6},
};

TEST(Significance, StatisticsOfHandComputedSamples) {
    std::vector<double> real;
    std::vector<std::vector<double>> samples(5);
    for (const StatRow& row : kStatRows) {
        real.push_back(row.real);
        for (size_t r = 0; r < 5; ++r) samples[r].push_back(row.samples[r]);
    }
    const Significance s = summarise(real, samples);
    EXPECT_EQ(s.networks, 5);
    double squares = 0;
    for (const StatRow& row : kStatRows) squares += std::isnan(row.z) ? 0 : row.z * row.z;
    for (size_t c = 0; c < std::size(kStatRows); ++c) {
        const StatRow& row = kStatRows[c];
        EXPECT_EQ(s.real[c], row.real);
        EXPECT_DOUBLE_EQ(s.mean[c], row.mean) << c;
        EXPECT_DOUBLE_EQ(s.sd[c], row.sd) << c;
        EXPECT_DOUBLE_EQ(s.p[c], row.p) << c;
        EXPECT_EQ(s.zDefined[c], !std::isnan(row.z)) << c;
        if (std::isnan(row.z)) {
            EXPECT_TRUE(std::isnan(s.z[c]) && std::isnan(s.profile[c])) << c;
        } else {
            EXPECT_DOUBLE_EQ(s.z[c], row.z) << c;
            EXPECT_DOUBLE_EQ(s.profile[c], row.z / std::sqrt(squares)) << c;
        }
    }
}

TEST(Significance, EdgeCasesOfTheStatistics) {
    // Every defined z is 0: the profile is 0 there.
    const Significance zero = summarise({2, 5}, {{1, 5}, {3, 5}});
    EXPECT_EQ(zero.z[0], 0.0);
    EXPECT_EQ(zero.profile[0], 0.0);
    EXPECT_TRUE(std::isnan(zero.profile[1]));
    // No samples: nothing defined but p, which is 1.
    const Significance none = summarise({1, 2}, {});
    EXPECT_EQ(none.networks, 0);
    EXPECT_FALSE(none.zDefined[0]);
    EXPECT_EQ(none.p[0], 1.0);
    // One sample: no standard deviation.
    EXPECT_FALSE(summarise({1}, {{0}}).zDefined[0]);
    EXPECT_THROW(summarise({1, 2}, {{1, 2}, {1}}), std::invalid_argument);
}

// The running fold keeps its precision when the samples sit far from zero (a sum of squares
// less the square of the sum would lose every digit of these), and any split of the samples
// folded in order gives the same bytes as summarise.
TEST(Significance, RunningFoldAgreesWithTwoPassSums) {
    const double offsets[] = {0, 1e9, 1e15};
    for (double offset : offsets) {
        std::vector<std::vector<double>> samples;
        for (double y : {1, 2, 3, 4, 5, 2, 2}) samples.push_back({offset + y});
        double mean = 0, squares = 0;
        for (const auto& y : samples) mean += y[0] - offset;
        mean /= static_cast<double>(samples.size());
        for (const auto& y : samples) squares += (y[0] - offset - mean) * (y[0] - offset - mean);
        const double sd = std::sqrt(squares / static_cast<double>(samples.size() - 1));
        const Significance s = summarise({offset + 6}, samples);
        EXPECT_NEAR(s.mean[0] - offset, mean, 1e-15 * offset + 1e-12) << offset;
        EXPECT_NEAR(s.sd[0], sd, 1e-6 * sd) << offset;
        EXPECT_DOUBLE_EQ(s.p[0], 2.0 / 8) << offset;
        NullFold fold({offset + 6});
        for (const auto& y : samples) fold.add(y);
        const Significance folded = fold.result();
        EXPECT_EQ(folded.mean, s.mean);
        EXPECT_EQ(folded.sd, s.sd);
        EXPECT_EQ(folded.networks, 7);
    }
    NullFold fold({1, 2});
    EXPECT_THROW(fold.add(std::vector<double>{1}), std::invalid_argument);
}

NullOptions options(int threads) {
    NullOptions opts;
    opts.seed = 77;
    opts.switchesPerLink = 3;
    opts.threads = threads;
    return opts;
}

TEST(Significance, SamplesDoNotDependOnThreadsOrOnTheSplit) {
    const auto real = testing::dataNetwork("celegans-neural.txt");
    const auto whole = sampleNull(*real, options(1), 0, 9, triadMeasure);
    ASSERT_EQ(whole.size(), 9u);
    for (int threads : {2, 3}) EXPECT_EQ(sampleNull(*real, options(threads), 0, 9, triadMeasure), whole) << threads;
    auto split = sampleNull(*real, options(2), 0, 4, triadMeasure);
    const auto rest = sampleNull(*real, options(3), 4, 5, triadMeasure);
    split.insert(split.end(), rest.begin(), rest.end());
    EXPECT_EQ(split, whole);
    EXPECT_EQ(whole[6], triadMeasure(*randomiseNetwork(*real, 77, 6, 3)));
    EXPECT_NE(whole[6], whole[7]);
    EXPECT_EQ(summarise(triadMeasure(*real), split).z, summarise(triadMeasure(*real), whole).z);
}

// Over more than one chunk of networks, the fold is the same bytes for any thread count and
// equals summarise of all the samples at once, whose moments agree with two-pass sums.
TEST(Significance, FoldOverChunksDoesNotDependOnThreads) {
    const auto real = testing::dataNetwork("ecoli-transcription.txt");
    NullOptions opts = options(1);
    opts.switchesPerLink = 1;
    opts.networks = kNullChunk + 37;
    const Significance one = significance(*real, opts);
    for (int threads : {2, 3}) {
        opts.threads = threads;
        const Significance many = significance(*real, opts);
        EXPECT_EQ(many.mean, one.mean) << threads;
        EXPECT_EQ(many.sd, one.sd) << threads;
        EXPECT_EQ(many.p, one.p) << threads;
    }
    const auto samples = sampleNull(*real, opts, 0, opts.networks, triadMeasure);
    const Significance whole = summarise(triadMeasure(*real), samples);
    EXPECT_EQ(whole.mean, one.mean);
    EXPECT_EQ(whole.sd, one.sd);
    EXPECT_EQ(one.networks, opts.networks);
    for (size_t c = 0; c < one.mean.size(); ++c) {
        double mean = 0, squares = 0;
        for (const auto& y : samples) mean += y[c];
        mean /= static_cast<double>(samples.size());
        for (const auto& y : samples) squares += (y[c] - mean) * (y[c] - mean);
        const double sd = std::sqrt(squares / static_cast<double>(samples.size() - 1));
        EXPECT_NEAR(one.mean[c], mean, 1e-12 * std::max(1.0, mean)) << c;
        EXPECT_NEAR(one.sd[c], sd, 1e-9 * std::max(1.0, sd)) << c;
    }
    // A fold that starts past the first chunk: the same samples as the range.
    NullFold tail(triadMeasure(*real));
    foldNull(*real, opts, 1000, 40, triadMeasure, tail);
    const std::vector<std::vector<double>> range(samples.begin() + 1000, samples.begin() + 1040);
    EXPECT_EQ(tail.result().sd, summarise(triadMeasure(*real), range).sd);
}

// The fold holds one chunk of measures whatever the number of networks: four chunks need
// no more heap than one. The measure is wide, so that the samples would dominate the heap.
TEST(Significance, FoldHeapDoesNotGrowWithTheNetworks) {
    if (!heapPeakMeasured()) GTEST_SKIP() << "thread-sanitized build: its runtime's allocation functions cannot be replaced";
    const auto real = testing::dataNetwork("ecoli-transcription.txt");
    NullOptions opts = options(2);
    opts.switchesPerLink = 0.5;
    const Measure wide = [](const Network& net) {
        std::vector<double> m = triadMeasure(net);
        m.resize(1000, m[0]);
        return m;
    };
    auto peakOf = [&](int networks) {
        opts.networks = networks;
        return peakHeapOf([&] { EXPECT_EQ(significance(*real, opts, wide).networks, networks); });
    };
    const int64_t one = peakOf(kNullChunk), four = peakOf(4 * kNullChunk);
    EXPECT_GT(one, int64_t{kNullChunk} * 8000) << "a chunk's measures are held at once";
    EXPECT_LT(four, one + one / 4);
}

TEST(Significance, ProgressComesFromTheCallingThreadAndEndsAtTheTotal) {
    const auto real = testing::dataNetwork("ecoli-transcription.txt");
    NullOptions opts = options(3);
    std::vector<std::pair<int, int>> calls;
    bool otherThread = false;
    const auto caller = std::this_thread::get_id();
    opts.progress = [&](int done, int total) {
        otherThread |= std::this_thread::get_id() != caller;
        calls.emplace_back(done, total);
    };
    sampleNull(*real, opts, 10, 12, triadMeasure);
    EXPECT_FALSE(otherThread);
    ASSERT_FALSE(calls.empty());
    EXPECT_EQ(calls.back(), std::make_pair(12, 12));
    EXPECT_TRUE(std::is_sorted(calls.begin(), calls.end()));
    // Across the chunks of a fold: one count of the whole range, never going back.
    calls.clear();
    opts.switchesPerLink = 0.5;
    const int count = kNullChunk + 5;
    NullFold fold(triadMeasure(*real));
    foldNull(*real, opts, 3, count, triadMeasure, fold);
    EXPECT_FALSE(otherThread);
    ASSERT_FALSE(calls.empty());
    EXPECT_EQ(calls.back(), std::make_pair(count, count));
    EXPECT_TRUE(std::is_sorted(calls.begin(), calls.end()));
    EXPECT_GT(std::count_if(calls.begin(), calls.end(), [](const auto& c) { return c.first > kNullChunk; }), 0);
}

TEST(Significance, CancelStopsTheRun) {
    const auto real = testing::dataNetwork("florida-bay-wet.txt");
    std::atomic<bool> cancel{true};
    NullOptions opts = options(2);
    opts.cancel = &cancel;
    EXPECT_THROW(sampleNull(*real, opts, 0, 5, triadMeasure), Cancelled);
    // Set from inside the run (by the second measure, on whichever thread): each thread
    // then finishes at most the network it is making, however the threads are scheduled.
    cancel = false;
    std::atomic<int> measured{0};
    const Measure counting = [&](const Network& net) {
        if (++measured >= 2) cancel = true;
        return triadMeasure(net);
    };
    EXPECT_THROW(sampleNull(*real, opts, 0, 200, counting), Cancelled);
    EXPECT_LE(measured.load(), 2 + opts.threads);
    measured = 0;
    cancel = false;
    NullFold fold(triadMeasure(*real));
    EXPECT_THROW(foldNull(*real, opts, 0, 3 * kNullChunk, counting, fold), Cancelled);
    EXPECT_LE(measured.load(), 2 + opts.threads);
}

// The real network is measured once at most: never when its caller passes its measure in (the
// profile run and the Python module hand over the census they counted), once otherwise; each
// randomised network once. Both give the same bytes.
TEST(Significance, MeasuresTheRealNetworkOnlyWhenItsCallerHasNot) {
    const auto real = testing::dataNetwork("ecoli-transcription.txt");
    std::atomic<int> onReal{0}, onRandomised{0};
    const Measure counting = [&](const Network& net) {
        ++(&net == real.get() ? onReal : onRandomised);
        return triadMeasure(net);
    };
    NullOptions opts = options(2);
    opts.networks = 5;
    const Significance given = significance(*real, opts, classMeasure(countCodes(*real)), counting);
    EXPECT_EQ(onReal.load(), 0);
    EXPECT_EQ(onRandomised.load(), 5);
    onRandomised = 0;
    const Significance counted = significance(*real, opts, counting);
    EXPECT_EQ(onReal.load(), 1);
    EXPECT_EQ(onRandomised.load(), 5);
    EXPECT_EQ(given.real, counted.real);
    EXPECT_EQ(given.mean, counted.mean);
    EXPECT_EQ(given.sd, counted.sd);
    EXPECT_EQ(given.p, counted.p);
    EXPECT_EQ(given.zDefined, counted.zDefined);
    EXPECT_EQ(classMeasure(countCodes(*real)), triadMeasure(*real));
}

TEST(Significance, RefusesBadArguments) {
    const auto real = testing::dataNetwork("ecoli-transcription.txt");
    EXPECT_THROW(sampleNull(*real, options(1), -1, 2, triadMeasure), std::invalid_argument);
    EXPECT_THROW(sampleNull(*real, options(1), 0, -2, triadMeasure), std::invalid_argument);
    EXPECT_THROW(sampleNull(*real, options(1), 0, 2, Measure()), std::invalid_argument);
    NullOptions bad = options(1);
    bad.switchesPerLink = -2;
    EXPECT_THROW(sampleNull(*real, bad, 0, 2, triadMeasure), std::invalid_argument);
    EXPECT_TRUE(sampleNull(*real, options(1), 5, 0, triadMeasure).empty());
}

// The feed-forward loop (030T, class 5) is the most over-represented class of the E. coli
// transcription network (Shen-Orr et al. 2002; Milo et al. 2002), at the default switch count.
TEST(Significance, FeedForwardLoopLeadsEcoli) {
    const auto real = testing::dataNetwork("ecoli-transcription.txt");
    NullOptions opts;
    opts.networks = 100;
    const Significance s = significance(*real, opts);
    ASSERT_TRUE(s.zDefined[4]);
    for (size_t c = 0; c < s.z.size(); ++c) {
        if (c == 4 || !s.zDefined[c]) continue;
        EXPECT_LT(s.z[c], s.z[4]) << "class " << c + 1;
    }
    EXPECT_GT(s.z[4], 3.0);
    EXPECT_DOUBLE_EQ(s.p[4], 2.0 / 101);
    RecordProperty("ecoliFeedForwardZ", std::to_string(s.z[4]));
}

}  // namespace
}  // namespace velquor
