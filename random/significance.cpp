// Samples of the null model on threads and their statistics (see significance.h). Each task
// of runTasks makes one randomised network with its thread's Randomiser and writes its measure
// to the task's own slot, so the samples are the same for any thread count.
#include "random/significance.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <memory>
#include <stdexcept>

#include "parallel/threads.h"

namespace velquor {

std::vector<double> triadMeasure(const Network& net) {
    const ClassCounts classes = classify(countCodes(net));
    return std::vector<double>(classes.begin(), classes.end());
}

namespace {

bool cancelled(const NullOptions& opts) {
    return opts.cancel != nullptr && opts.cancel->load(std::memory_order_relaxed);
}

}  // namespace

std::vector<std::vector<double>> sampleNull(const Network& real, const NullOptions& opts, int first, int count,
                                            const Measure& measure) {
    if (first < 0 || count < 0) throw std::invalid_argument("network indexes must not be negative");
    if (!measure) throw std::invalid_argument("no measure");
    const NullModel model(real);
    model.trialsFor(opts.switchesPerLink);  // refuses a bad count before any thread starts
    int threads = opts.threads > 0 ? opts.threads : availableProcessors();
    if (threads > count) threads = count;
    std::vector<std::vector<double>> samples(static_cast<size_t>(count));
    std::vector<std::unique_ptr<Randomiser>> randomisers(static_cast<size_t>(threads > 0 ? threads : 0));
    std::atomic<int> done{0};
    int reported = 0;
    runTasks(count, threads, [&](int task, int worker) {
        if (cancelled(opts)) throw Cancelled();
        std::unique_ptr<Randomiser>& randomiser = randomisers[static_cast<size_t>(worker)];
        if (!randomiser) randomiser = std::make_unique<Randomiser>(model);
        const auto net = randomiser->run(opts.seed, static_cast<uint64_t>(first) + static_cast<uint64_t>(task),
                                         opts.switchesPerLink, nullptr, opts.cancel);
        samples[static_cast<size_t>(task)] = measure(*net);
        done.fetch_add(1, std::memory_order_relaxed);
        if (worker == 0 && opts.progress) {
            reported = done.load(std::memory_order_relaxed);
            opts.progress(reported, count);
        }
    });
    if (opts.progress && reported < count) opts.progress(count, count);
    return samples;
}

namespace {

struct Moments {
    double mean = 0, sd = 0;
};

Moments moments(const std::vector<std::vector<double>>& samples, size_t c) {
    Moments m;
    const size_t r = samples.size();
    if (r == 0) return m;
    for (const std::vector<double>& s : samples) m.mean += s[c];
    m.mean /= static_cast<double>(r);
    if (r < 2) return m;
    double squares = 0;
    for (const std::vector<double>& s : samples) squares += (s[c] - m.mean) * (s[c] - m.mean);
    m.sd = std::sqrt(squares / static_cast<double>(r - 1));
    return m;
}

double empiricalP(const std::vector<std::vector<double>>& samples, size_t c, double x) {
    size_t atLeast = 0, atMost = 0;
    for (const std::vector<double>& s : samples) {
        atLeast += s[c] >= x ? 1 : 0;
        atMost += s[c] <= x ? 1 : 0;
    }
    const double tail = static_cast<double>(std::min(atLeast, atMost) + 1);
    return std::min(1.0, 2 * tail / static_cast<double>(samples.size() + 1));
}

void fillProfile(Significance& s) {
    double squares = 0;
    for (size_t c = 0; c < s.z.size(); ++c)
        if (s.zDefined[c]) squares += s.z[c] * s.z[c];
    const double norm = std::sqrt(squares);
    for (size_t c = 0; c < s.z.size(); ++c) {
        if (!s.zDefined[c]) s.profile[c] = std::numeric_limits<double>::quiet_NaN();
        else s.profile[c] = norm > 0 ? s.z[c] / norm : 0.0;
    }
}

}  // namespace

Significance summarise(const std::vector<double>& real, const std::vector<std::vector<double>>& samples) {
    for (const std::vector<double>& s : samples)
        if (s.size() != real.size()) throw std::invalid_argument("a sample's length differs from the real one's");
    const size_t classes = real.size();
    Significance s;
    s.real = real;
    s.networks = static_cast<int>(samples.size());
    s.mean.resize(classes);
    s.sd.resize(classes);
    s.z.resize(classes);
    s.p.resize(classes);
    s.profile.resize(classes);
    s.zDefined.resize(classes);
    for (size_t c = 0; c < classes; ++c) {
        const Moments m = moments(samples, c);
        s.mean[c] = m.mean;
        s.sd[c] = m.sd;
        s.zDefined[c] = m.sd > 0;
        s.z[c] = m.sd > 0 ? (real[c] - m.mean) / m.sd : std::numeric_limits<double>::quiet_NaN();
        s.p[c] = empiricalP(samples, c, real[c]);
    }
    fillProfile(s);
    return s;
}

Significance significance(const Network& real, const NullOptions& opts, const Measure& measure) {
    if (!measure) throw std::invalid_argument("no measure");
    const std::vector<double> own = measure(real);
    return summarise(own, sampleNull(real, opts, 0, opts.networks, measure));
}

}  // namespace velquor
