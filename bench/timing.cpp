// Timing helpers (see timing.h).
#include "timing.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace velquor::bench {

// Sorts a copy so that values_ keeps the order of add, which pairedRatios pairs by. For example,
// {3, 1, 2, 4} sorts to 1 2 3 4 with mid 2, giving (2 + 3) / 2 = 2.5; no samples give 0.
double Samples::median() const {
    if (values_.empty()) return 0.0;
    std::vector<double> sorted = values_;
    std::sort(sorted.begin(), sorted.end());
    const size_t mid = sorted.size() / 2;
    return sorted.size() % 2 ? sorted[mid] : (sorted[mid - 1] + sorted[mid]) / 2.0;
}

double Samples::min() const { return values_.empty() ? 0.0 : *std::min_element(values_.begin(), values_.end()); }

double Samples::max() const { return values_.empty() ? 0.0 : *std::max_element(values_.begin(), values_.end()); }

// For example, 123.4 gives "123", 12.34 gives "12.3", 1.234 gives "1.23" and 0.01234 gives
// "0.0123".
std::string number(double value) {
    char text[64];
    const double magnitude = std::fabs(value);
    if (magnitude >= 100.0 || magnitude == 0.0)
        std::snprintf(text, sizeof text, "%.0f", value);
    else if (magnitude >= 10.0)
        std::snprintf(text, sizeof text, "%.1f", value);
    else if (magnitude >= 1.0)
        std::snprintf(text, sizeof text, "%.2f", value);
    else
        std::snprintf(text, sizeof text, "%.3g", value);
    return text;
}

std::string plain(const Samples& s, const char* suffix) {
    if (s.empty()) return "-";
    return number(s.median()) + suffix + " [" + number(s.min()) + "-" + number(s.max()) + "]";
}

// Each sample is scaled to milliseconds first, so the median and the spread come out in
// milliseconds.
std::string millis(const Samples& s) {
    Samples ms;
    for (double v : s.values()) ms.add(v * 1000.0);
    return plain(ms);
}

// Pairs by index up to the shorter figure and skips runs whose b is not positive, so r can hold
// fewer ratios than runs.
Samples pairedRatios(const Samples& a, const Samples& b) {
    Samples r;
    const size_t n = std::min(a.size(), b.size());
    for (size_t x = 0; x < n; ++x)
        if (b.values()[x] > 0.0) r.add(a.values()[x] / b.values()[x]);
    return r;
}

// For example, a first run of 0.4 s with minimum 3 gives 5 runs, and with minimum 7 gives 7.
int runsFor(double firstRunSeconds, int minimum) { return firstRunSeconds < 1.0 ? std::max(minimum, 5) : minimum; }

}  // namespace velquor::bench
