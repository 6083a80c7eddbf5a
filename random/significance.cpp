// Samples of the null model on threads and their statistics (see significance.h). Each task
// of runTasks makes one randomised network with its thread's Randomiser and writes its measure
// to the task's own slot, so the samples are the same for any thread count; the fold then
// reads the slots in index order on the calling thread.
#include "random/significance.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <memory>
#include <stdexcept>
#include <utility>

#include "core/threads.h"

namespace velquor {

std::vector<double> classMeasure(const CodeCounts& codes) {
    const ClassCounts classes = classify(codes);
    return std::vector<double>(classes.begin(), classes.end());
}

std::vector<double> triadMeasure(const Network& net) { return classMeasure(countCodes(net)); }

namespace {

bool cancelled(const NullOptions& opts) {
    return opts.cancel != nullptr && opts.cancel->load(std::memory_order_relaxed);
}

// The randomised networks of one run, made range after range: the null model and each
// thread's Randomiser are made once and kept from one range to the next.
class Sampler {
public:
    Sampler(const Network& real, const NullOptions& opts, const Measure& measure)
        : opts_(opts), measure_(measure), model_(real) {
        model_.trialsFor(opts.switchesPerLink);  // refuses a bad count before any thread starts
        const int processors = availableProcessors();
        threads_ = opts.threads > 0 ? std::min(opts.threads, processors) : processors;
        randomisers_.resize(static_cast<size_t>(threads_));
    }

    // Measures of networks first .. first+count-1 into out[0 .. count). Progress counts the
    // `before` networks of earlier ranges, of `total`.
    void make(uint64_t first, int count, std::vector<std::vector<double>>& out, int before, int total) {
        out.resize(static_cast<size_t>(count));
        std::atomic<int> done{0};
        runTasks(count, threads_, [&](int task, int worker) {
            if (cancelled(opts_)) throw Cancelled();
            std::unique_ptr<Randomiser>& randomiser = randomisers_[static_cast<size_t>(worker)];
            if (!randomiser) randomiser = std::make_unique<Randomiser>(model_);
            const auto net = randomiser->run(opts_.seed, first + static_cast<uint64_t>(task),
                                             opts_.switchesPerLink, nullptr, opts_.cancel);
            out[static_cast<size_t>(task)] = measure_(*net);
            done.fetch_add(1, std::memory_order_relaxed);
            if (worker == 0 && opts_.progress) {
                reported_ = before + done.load(std::memory_order_relaxed);
                opts_.progress(reported_, total);
            }
        });
    }

    // The last progress call, (total, total), unless it was made.
    void finish(int total) {
        if (opts_.progress && reported_ < total) opts_.progress(total, total);
    }

private:
    const NullOptions& opts_;
    const Measure& measure_;
    const NullModel model_;
    int threads_ = 1;
    std::vector<std::unique_ptr<Randomiser>> randomisers_;  // by worker
    int reported_ = 0;
};

void checkRange(int first, int count, const Measure& measure) {
    if (first < 0 || count < 0) throw std::invalid_argument("network indexes must not be negative");
    if (!measure) throw std::invalid_argument("no measure");
}

}  // namespace

std::vector<std::vector<double>> sampleNull(const Network& real, const NullOptions& opts, int first, int count,
                                            const Measure& measure) {
    checkRange(first, count, measure);
    Sampler sampler(real, opts, measure);
    std::vector<std::vector<double>> samples;
    sampler.make(static_cast<uint64_t>(first), count, samples, 0, count);
    sampler.finish(count);
    return samples;
}

NullFold::NullFold(std::vector<double> real)
    : real_(std::move(real)),
      mean_(real_.size(), 0.0),
      squares_(real_.size(), 0.0),
      atLeast_(real_.size(), 0),
      atMost_(real_.size(), 0) {}

void NullFold::add(const std::vector<double>& sample) {
    if (sample.size() != real_.size()) throw std::invalid_argument("a sample's length differs from the real one's");
    add(sample.data());
}

void NullFold::add(const double* sample) {
    if (networks_ == 0) shift_.assign(sample, sample + real_.size());
    ++networks_;
    const double n = static_cast<double>(networks_);
    for (size_t c = 0; c < real_.size(); ++c) {
        const double y = sample[c];
        // Welford on the sample less the first one (exact for counts of one scale, so the
        // mean of counts far from zero keeps the digits of their spread): the deviation from
        // the old mean times that from the new one.
        const double shifted = y - shift_[c];
        const double delta = shifted - mean_[c];
        mean_[c] += delta / n;
        squares_[c] += delta * (shifted - mean_[c]);
        atLeast_[c] += y >= real_[c] ? 1 : 0;
        atMost_[c] += y <= real_[c] ? 1 : 0;
    }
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

Significance NullFold::result() const {
    const size_t classes = real_.size();
    Significance s;
    s.real = real_;
    s.networks = networks_;
    s.mean.resize(classes);
    s.sd.resize(classes);
    s.z.resize(classes);
    s.p.resize(classes);
    s.profile.resize(classes);
    s.zDefined.resize(classes);
    for (size_t c = 0; c < classes; ++c) {
        const double sd = networks_ < 2 ? 0.0 : std::sqrt(squares_[c] / static_cast<double>(networks_ - 1));
        s.sd[c] = sd;
        const double shift = networks_ > 0 ? shift_[c] : 0.0;
        s.mean[c] = shift + mean_[c];
        s.zDefined[c] = sd > 0;
        s.z[c] = sd > 0 ? ((real_[c] - shift) - mean_[c]) / sd : std::numeric_limits<double>::quiet_NaN();
        const double tail = static_cast<double>(std::min(atLeast_[c], atMost_[c]) + 1);
        s.p[c] = std::min(1.0, 2 * tail / (static_cast<double>(networks_) + 1));
    }
    fillProfile(s);
    return s;
}

Significance summarise(const std::vector<double>& real, const std::vector<std::vector<double>>& samples) {
    for (const std::vector<double>& s : samples)
        if (s.size() != real.size()) throw std::invalid_argument("a sample's length differs from the real one's");
    NullFold fold(real);
    for (const std::vector<double>& s : samples) fold.add(s.data());
    return fold.result();
}

void foldNull(const Network& real, const NullOptions& opts, int first, int count, const Measure& measure,
              NullFold& fold) {
    checkRange(first, count, measure);
    Sampler sampler(real, opts, measure);
    std::vector<std::vector<double>> chunk;
    for (int at = 0; at < count;) {
        const int size = std::min(kNullChunk, count - at);
        sampler.make(static_cast<uint64_t>(first) + static_cast<uint64_t>(at), size, chunk, at, count);
        for (const std::vector<double>& s : chunk) fold.add(s);
        at += size;
    }
    sampler.finish(count);
}

Significance significance(const Network& real, const NullOptions& opts, std::vector<double> realMeasure,
                          const Measure& measure) {
    NullFold fold(std::move(realMeasure));
    foldNull(real, opts, 0, opts.networks, measure, fold);
    return fold.result();
}

Significance significance(const Network& real, const NullOptions& opts, const Measure& measure) {
    if (!measure) throw std::invalid_argument("no measure");
    return significance(real, opts, measure(real), measure);
}

}  // namespace velquor
