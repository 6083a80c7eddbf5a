// Timing helpers of the benchmarks: a steady clock, repeated samples and their figures.
//
// Every figure is reported as the median of its runs with the spread (min-max) beside it.
#pragma once

#include <chrono>
#include <string>
#include <vector>

namespace velquor::bench {

using Clock = std::chrono::steady_clock;

inline double secondsSince(Clock::time_point start) {
    return std::chrono::duration<double>(Clock::now() - start).count();
}

// Seconds taken by one call of `work`.
template <class Work>
double timeOnce(Work&& work) {
    const Clock::time_point start = Clock::now();
    work();
    return secondsSince(start);
}

// The samples of one figure, in seconds or as plain ratios.
class Samples {
public:
    void add(double value) { values_.push_back(value); }
    bool empty() const { return values_.empty(); }
    size_t size() const { return values_.size(); }
    double median() const;
    double min() const;
    double max() const;
    const std::vector<double>& values() const { return values_; }

private:
    std::vector<double> values_;
};

// A number with three significant digits (at least one decimal below 100).
std::string number(double value);
// "median [min-max]" of seconds samples, in milliseconds.
std::string millis(const Samples& s);
// "median [min-max]" of plain values (ratios, MB/s).
std::string plain(const Samples& s, const char* suffix = "");
// Per-run ratios a[r] / b[r] of two figures measured side by side.
Samples pairedRatios(const Samples& a, const Samples& b);

// How many runs a figure gets: `minimum`, and 5 when one run takes under a second.
int runsFor(double firstRunSeconds, int minimum);

}  // namespace velquor::bench
