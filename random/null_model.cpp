// The switch chain of the degree-preserving null model (see null_model.h): flat arrays of
// one-way links and mutual pairs, a hash set of linked pairs for the constant-time checks,
// and a link table rebuilt from the arrays at the end.
#include "random/null_model.h"

#include <cmath>
#include <stdexcept>

namespace velquor {

namespace {

uint64_t pack(uint32_t high, uint32_t low) { return uint64_t{high} << 32 | low; }
uint32_t first(uint64_t x) { return static_cast<uint32_t>(x >> 32); }
uint32_t second(uint64_t x) { return static_cast<uint32_t>(x); }

constexpr uint64_t kCancelPeriod = 65536;
constexpr uint32_t kSwitch = 0, kRotate = 1, kMutual = 2;
// How far ahead of the trial being made links and pairs are fetched (kRing is a power of two
// above kLinkAhead).
constexpr uint64_t kLinkAhead = 16, kPairAhead = 6, kRing = 32;

}  // namespace

NullModel::NullModel(const Network& real) : real_(real) {
    const int32_t a = real.activeCount();
    for (int32_t v = 0; v < a; ++v) {
        const uint64_t begin = real.start[v], end = real.start[v + 1];
        if (begin == end) unlinked_.push_back(v);
        for (uint64_t x = begin + real.lowerCount[v]; x < end; ++x) {
            const uint32_t u = real.entries[x] >> 2, type = real.entries[x] & 3;
            const uint32_t w = static_cast<uint32_t>(v);
            if (type == 3) mutual_.push_back(pack(w, u));
            else oneWay_.push_back(type == 1 ? pack(w, u) : pack(u, w));
        }
    }
}

uint64_t NullModel::trialsFor(double switchesPerLink) const {
    if (!std::isfinite(switchesPerLink) || switchesPerLink < 0)
        throw std::invalid_argument("switches per link must be finite and not negative");
    return static_cast<uint64_t>(std::llround(switchesPerLink * static_cast<double>(linkCount())));
}

// The draws of one trial, in this order: the first link or pair (uniform over the L1 + M of
// them, which also picks the kind), then for one-way links the move (a 2-bit draw, 0 for a
// 3-rotation) and the second (and third) link, for mutual pairs the second pair and the
// outcome (the top bit of a draw).
Randomiser::Trial Randomiser::draw(Rng& rng) const {
    const uint64_t oneWayCount = oneWay_.size();
    Trial t{kSwitch, 0, rng.below(oneWayCount + mutual_.size()), 0, 0};
    if (t.i >= oneWayCount) {
        t.move = kMutual;
        t.i -= oneWayCount;
        t.j = rng.below(mutual_.size());
        t.cross = static_cast<uint32_t>(rng.next() >> 63);
    } else if ((rng.next() >> 62) == 0) {
        t.move = kRotate;
        t.j = rng.below(oneWayCount);
        t.k = rng.below(oneWayCount);
    } else {
        t.j = rng.below(oneWayCount);
    }
    return t;
}

void Randomiser::prefetchLinks(const Trial& t) const {
    const std::vector<uint64_t>& links = t.move == kMutual ? mutual_ : oneWay_;
    __builtin_prefetch(&links[t.i]);
    __builtin_prefetch(&links[t.j]);
    if (t.move == kRotate) __builtin_prefetch(&links[t.k]);
}

// The pairs a trial removes and the ones a 2-switch adds (a hint: the links may still change
// before the trial is made).
void Randomiser::prefetchPairs(const Trial& t) const {
    const std::vector<uint64_t>& links = t.move == kMutual ? mutual_ : oneWay_;
    const uint64_t x = links[t.i], y = links[t.j];
    linked_.prefetch(PairSet::key(first(x), second(x)));
    linked_.prefetch(PairSet::key(first(y), second(y)));
    if (t.move == kSwitch) {
        linked_.prefetch(PairSet::key(first(x), second(y)));
        linked_.prefetch(PairSet::key(first(y), second(x)));
    }
}

bool Randomiser::make(const Trial& t) {
    if (t.move == kSwitch) return switchOneWay(t.i, t.j);
    if (t.move == kRotate) return rotateOneWay(t.i, t.j, t.k);
    return switchMutual(t.i, t.j, t.cross != 0);
}

// a->b, c->d => a->d, c->b.
bool Randomiser::switchOneWay(uint64_t i, uint64_t j) {
    const uint32_t a = first(oneWay_[i]), b = second(oneWay_[i]);
    const uint32_t c = first(oneWay_[j]), d = second(oneWay_[j]);
    // A shared source or target makes a new pair equal to an old one, which the set holds.
    if (a == d || c == b) return false;
    const uint64_t ad = PairSet::key(a, d), cb = PairSet::key(c, b);
    if (linked_.contains(ad) || linked_.contains(cb)) return false;
    linked_.erase(PairSet::key(a, b));
    linked_.erase(PairSet::key(c, d));
    linked_.insert(ad);
    linked_.insert(cb);
    oneWay_[i] = pack(a, d);
    oneWay_[j] = pack(c, b);
    return true;
}

// a->b, c->d, e->f => a->d, c->f, e->b. A new pair may be one of the three old ones (the
// reversal of a 3-cycle puts every link back on its own pair).
bool Randomiser::rotateOneWay(uint64_t i, uint64_t j, uint64_t k) {
    if (i == j || j == k || i == k) return false;
    const uint32_t a = first(oneWay_[i]), b = second(oneWay_[i]);
    const uint32_t c = first(oneWay_[j]), d = second(oneWay_[j]);
    const uint32_t e = first(oneWay_[k]), f = second(oneWay_[k]);
    if (a == d || c == f || e == b) return false;
    const uint64_t old[3] = {PairSet::key(a, b), PairSet::key(c, d), PairSet::key(e, f)};
    const uint64_t fresh[3] = {PairSet::key(a, d), PairSet::key(c, f), PairSet::key(e, b)};
    if (fresh[0] == fresh[1] || fresh[1] == fresh[2] || fresh[0] == fresh[2]) return false;
    for (uint64_t p : fresh)
        if (p != old[0] && p != old[1] && p != old[2] && linked_.contains(p)) return false;
    for (uint64_t p : old) linked_.erase(p);
    for (uint64_t p : fresh) linked_.insert(p);
    oneWay_[i] = pack(a, d);
    oneWay_[j] = pack(c, f);
    oneWay_[k] = pack(e, b);
    return true;
}

// {a,b}, {c,d} => {a,d}, {c,b} or {a,c}, {b,d}.
bool Randomiser::switchMutual(uint64_t i, uint64_t j, bool cross) {
    if (i == j) return false;
    const uint32_t a = first(mutual_[i]), b = second(mutual_[i]);
    uint32_t c = first(mutual_[j]), d = second(mutual_[j]);
    if (cross) std::swap(c, d);
    if (a == d || c == b) return false;
    const uint64_t ad = PairSet::key(a, d), cb = PairSet::key(c, b);
    if (linked_.contains(ad) || linked_.contains(cb)) return false;
    linked_.erase(PairSet::key(a, b));
    linked_.erase(PairSet::key(c, d));
    linked_.insert(ad);
    linked_.insert(cb);
    mutual_[i] = pack(a, d);
    mutual_[j] = pack(c, b);
    return true;
}

std::shared_ptr<const Network> Randomiser::build() const {
    const std::vector<int32_t>& ids = model_.real().nodeIds;
    std::vector<int32_t> pairs;
    pairs.reserve(2 * (oneWay_.size() + 2 * mutual_.size() + model_.unlinked_.size()));
    for (uint64_t x : oneWay_) {
        pairs.push_back(ids[first(x)]);
        pairs.push_back(ids[second(x)]);
    }
    for (uint64_t x : mutual_) {
        const int32_t u = ids[first(x)], v = ids[second(x)];
        pairs.insert(pairs.end(), {u, v, v, u});
    }
    // A node active by a self-link alone stays active by one.
    for (int32_t v : model_.unlinked_) pairs.insert(pairs.end(), {ids[v], ids[v]});
    return buildLinkTable(model_.real().nodeCount, std::move(pairs));
}

std::shared_ptr<const Network> Randomiser::run(uint64_t seed, uint64_t index, double switchesPerLink,
                                               SwitchStats* stats, const std::atomic<bool>* cancel) {
    const uint64_t trials = model_.trialsFor(switchesPerLink);
    oneWay_ = model_.oneWay_;
    mutual_ = model_.mutual_;
    linked_.reset(oneWay_.size() + mutual_.size());
    for (uint64_t x : oneWay_) linked_.insert(PairSet::key(first(x), second(x)));
    for (uint64_t x : mutual_) linked_.insert(PairSet::key(first(x), second(x)));

    Rng rng(networkStream(seed, index));
    uint64_t accepted = 0;
    if (!oneWay_.empty() || !mutual_.empty()) {
        // Trial t + kLinkAhead is drawn and its links fetched, trial t + kPairAhead has the
        // pairs it will look up fetched, and trial t is made.
        Trial ring[kRing];
        for (uint64_t t = 0; t < kLinkAhead && t < trials; ++t) {
            ring[t] = draw(rng);
            prefetchLinks(ring[t]);
        }
        for (uint64_t t = 0; t < trials; ++t) {
            if (cancel != nullptr && t % kCancelPeriod == 0 && cancel->load(std::memory_order_relaxed))
                throw Cancelled();
            if (t + kLinkAhead < trials) {
                Trial& ahead = ring[(t + kLinkAhead) % kRing];
                ahead = draw(rng);
                prefetchLinks(ahead);
            }
            if (t + kPairAhead < trials) prefetchPairs(ring[(t + kPairAhead) % kRing]);
            accepted += make(ring[t % kRing]) ? 1 : 0;
        }
    }
    if (stats != nullptr) *stats = SwitchStats{trials, accepted};
    return build();
}

std::shared_ptr<const Network> randomiseNetwork(const Network& real, uint64_t seed, uint64_t index,
                                                double switchesPerLink, SwitchStats* stats) {
    const NullModel model(real);
    Randomiser randomiser(model);
    return randomiser.run(seed, index, switchesPerLink, stats);
}

}  // namespace velquor
