// The switch chain of the degree-preserving null model (see null_model.h): flat arrays of
// one-way links and mutual pairs, a set of linked pairs for the constant-time checks, and a
// link table rebuilt from the arrays at the end over the real network's compact nodes (the
// switches never change which nodes are active, so nothing is renumbered).
//
// The chain works on words of two node numbers: 32-bit words (16 bits a node) when the
// network has fewer than 65,535 active nodes, else 64-bit words; the narrow form halves the
// memory the random accesses of the trials touch. Its node numbers are the compact nodes
// relabelled by decreasing number of neighbours; its set of pairs is a bit set when that is
// small (kBitmapBytes), else a hash set. The pairs a trial will look up are fetched a few
// trials ahead (prefetchPairs), which halves the time of the trials where the set lies
// beyond the processor's caches. Every form makes the same trials: a move's fate
// depends only on which of its nodes are equal and which of its pairs are linked, neither of
// which a relabelling or the set's form changes, and the arrays keep the order of the links.
// The model holds the real links and the set of their pairs once, in the form its chains use,
// and every chain copies both into its own working state at the start of each network (a
// copy of the set is the set the same insertions would give, in a fraction of their time).
#include "random/null_model.h"

#include <algorithm>
#include <cmath>
#include <stdexcept>

#include "core/huge_pages.h"
#include "core/link_table.h"
#include "random/pair_set.h"
#include "random/rng.h"

namespace velquor {

namespace {

constexpr uint64_t kCancelPeriod = 65536;
constexpr uint32_t kSwitch = 0, kRotate = 1, kMutual = 2;
// How far ahead of the trial being made links and pairs are fetched (kRing is a power of two
// above kLinkAhead).
constexpr uint64_t kLinkAhead = 16, kPairAhead = 6, kRing = 32;
constexpr int32_t kNarrowNodes = 65535;
// A narrow chain keeps its linked pairs as one bit a pair where the bits take no more room
// than the hash set, and also where they take at most kBitmapBytes and kBitmapRatio times the
// set's room: a lookup in the bits is one load and no probe run, and while they stay within
// the processor's larger caches that beats the smaller set. Measured with velquor_null_bench
// speed (processor time per network, one thread): wiki-vote 3.2 MB of bits against a 2 MB
// set 82 against 123 ms, p2p-gnutella08 2.5 MB against 0.5 MB 11 against 17 ms, random
// networks of 9,000 nodes and 60,000 links (5 MB against 1 MB) 33 against 65 ms and of 13,856
// nodes and 200,000 links (12 MB against 4 MB) 150 against 236 ms; at 24 MB against 8 MB the
// two were even, and cit-hepth (48 MB against 4 MB) and p2p-gnutella24 (42 MB against 1 MB)
// are faster with the set.
constexpr uint64_t kBitmapBytes = uint64_t{16} << 20;
constexpr uint64_t kBitmapRatio = 8;

// One switch trial: its move and the links it picked, drawn before the trial is made so that
// the memory it will touch can be fetched ahead (the draws never depend on the network, so
// drawing ahead leaves the sequence of trials unchanged).
struct Trial {
    uint32_t move;     // kSwitch, kRotate or kMutual
    uint32_t cross;    // kMutual: the second outcome, {a,c}, {b,d}
    uint64_t i, j, k;  // links (kMutual: pairs) picked
};

// The draws of one trial, in this order: the first link or pair (uniform over the L1 + M of
// them, which also picks the kind), then for one-way links the move (a 2-bit draw, 0 for a
// 3-rotation) and the second (and third) link, for mutual pairs the second pair and the
// outcome (the top bit of a draw).
Trial draw(Rng& rng, uint64_t oneWayCount, uint64_t mutualCount) {
    Trial t{kSwitch, 0, rng.below(oneWayCount + mutualCount), 0, 0};
    if (t.i >= oneWayCount) {
        t.move = kMutual;
        t.i -= oneWayCount;
        t.j = rng.below(mutualCount);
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

}  // namespace

namespace {

// The links of `real` as words of two chain nodes (label[v] for compact node v), `half` bits
// each: one-way links as source, target and mutual pairs as lower, higher (by compact node),
// each compact node's in the order of its higher neighbours.
template <class Word>
void collectLinks(const Network& real, int half, std::vector<Word>& oneWay, std::vector<Word>& mutual,
                  const std::vector<uint32_t>& label) {
    auto word = [half](uint32_t high, uint32_t low) { return static_cast<Word>(Word{high} << half | low); };
    const int32_t a = real.activeCount();
    for (int32_t v = 0; v < a; ++v) {
        for (uint64_t x = real.start[v] + real.lowerCount[v]; x < real.start[v + 1]; ++x) {
            const uint32_t u = label[real.entries[x] >> 2], type = real.entries[x] & 3;
            const uint32_t w = label[static_cast<uint32_t>(v)];
            if (type == 3) mutual.push_back(word(w, u));
            else oneWay.push_back(type == 1 ? word(w, u) : word(u, w));
        }
    }
}

// Adds the linked pairs of `oneWay` and `mutual` to the empty `set`, in their order.
template <class Word, class Set>
void fillSet(const std::vector<Word>& oneWay, const std::vector<Word>& mutual, Set& set) {
    constexpr int kHalf = 4 * static_cast<int>(sizeof(Word));
    const Word low = static_cast<Word>((Word{1} << kHalf) - 1);
    for (Word x : oneWay) set.insert(set.key(static_cast<uint32_t>(x >> kHalf), static_cast<uint32_t>(x & low)));
    for (Word x : mutual) set.insert(set.key(static_cast<uint32_t>(x >> kHalf), static_cast<uint32_t>(x & low)));
}

}  // namespace

NullModel::NullModel(const Network& real) : real_(real) {
    const uint32_t a = static_cast<uint32_t>(real.activeCount());
    auto neighbours = [&real](uint32_t v) { return real.start[v + 1] - real.start[v]; };
    nodeOf_.resize(a);
    for (uint32_t v = 0; v < a; ++v) nodeOf_[v] = v;
    std::stable_sort(nodeOf_.begin(), nodeOf_.end(),
                     [&neighbours](uint32_t x, uint32_t y) { return neighbours(x) > neighbours(y); });
    std::vector<uint32_t> label(a);
    for (uint32_t v = 0; v < a; ++v) label[nodeOf_[v]] = v;
    if (real.activeCount() >= kNarrowNodes) {
        collectLinks(real, 32, oneWay_, mutual_, label);
        linked_.reset(oneWay_.size() + mutual_.size());
        fillSet(oneWay_, mutual_, linked_);
        return;
    }
    collectLinks(real, 16, narrowOneWay_, narrowMutual_, label);
    const uint64_t pairs = narrowOneWay_.size() + narrowMutual_.size();
    const uint64_t bits = PairBitmap::bytesFor(a), set = NarrowPairSet::bytesFor(pairs);
    bitmap_ = bits <= set || (bits <= kBitmapBytes && bits <= kBitmapRatio * set);
    if (bitmap_) {
        linkedBits_.reset(a);
        fillSet(narrowOneWay_, narrowMutual_, linkedBits_);
    } else {
        narrowLinked_.reset(pairs);
        fillSet(narrowOneWay_, narrowMutual_, narrowLinked_);
    }
}

uint64_t NullModel::linkCount() const {
    return oneWay_.size() + narrowOneWay_.size() + 2 * (mutual_.size() + narrowMutual_.size());
}

uint64_t NullModel::trialsFor(double switchesPerLink) const {
    if (!std::isfinite(switchesPerLink) || switchesPerLink < 0)
        throw std::invalid_argument("switches per link must be finite and not negative");
    return static_cast<uint64_t>(std::llround(switchesPerLink * static_cast<double>(linkCount())));
}

class Randomiser::Chain {
public:
    virtual ~Chain() = default;
    // Runs `trials` trials from the real network and answers how many were made.
    virtual uint64_t run(Rng& rng, uint64_t trials, const std::atomic<bool>* cancel) = 0;
    // Puts both ends of every current link into the lists of `raw`: compact node v's
    // neighbours, as neighbour << 2 | pairType (link_table.h) in no particular order, from
    // raw[next[v]] on, next[v] advanced past them.
    virtual void scatterLinks(uint64_t* next, uint32_t* raw) const = 0;
};

namespace {

// Word: uint32_t (two 16-bit nodes) or uint64_t (two 32-bit nodes); Set: a pair set of
// pair_set.h.
template <class Word, class Set>
class WordChain final : public Randomiser::Chain {
public:
    using Key = typename Set::Key;
    static constexpr int kHalf = 4 * static_cast<int>(sizeof(Word));

    // The real links and their set, held by the model for as long as this chain runs.
    WordChain(const std::vector<Word>& oneWay, const std::vector<Word>& mutual, const Set& linked,
              const std::vector<uint32_t>& nodeOf)
        : realOneWay_(oneWay), realMutual_(mutual), realLinked_(linked), nodeOf_(nodeOf) {}

    uint64_t run(Rng& rng, uint64_t trials, const std::atomic<bool>* cancel) override {
        copyLarge(realOneWay_, oneWay_);
        copyLarge(realMutual_, mutual_);
        linked_.copyOf(realLinked_);
        if (oneWay_.empty() && mutual_.empty()) return 0;
        // Trial t + kLinkAhead is drawn and its links fetched, trial t + kPairAhead has the
        // pairs it will look up fetched, and trial t is made.
        Trial ring[kRing];
        for (uint64_t t = 0; t < kLinkAhead && t < trials; ++t) ring[t] = drawAndFetch(rng);
        uint64_t accepted = 0;
        for (uint64_t t = 0; t < trials; ++t) {
            if (cancel != nullptr && t % kCancelPeriod == 0 && cancel->load(std::memory_order_relaxed))
                throw Cancelled();
            if (t + kLinkAhead < trials) ring[(t + kLinkAhead) % kRing] = drawAndFetch(rng);
            if (t + kPairAhead < trials) prefetchPairs(ring[(t + kPairAhead) % kRing]);
            accepted += make(ring[t % kRing]) ? 1 : 0;
        }
        return accepted;
    }

    void scatterLinks(uint64_t* next, uint32_t* raw) const override {
        for (Word x : oneWay_) {
            const uint32_t s = node(first(x)), t = node(second(x)), type = s < t ? 1 : 2;
            raw[next[s]++] = t << 2 | type;
            raw[next[t]++] = s << 2 | type;
        }
        for (Word x : mutual_) {
            const uint32_t u = node(first(x)), v = node(second(x));
            raw[next[u]++] = v << 2 | 3;
            raw[next[v]++] = u << 2 | 3;
        }
    }

private:
    static Word pack(uint32_t high, uint32_t low) { return static_cast<Word>(Word{high} << kHalf | low); }
    static uint32_t first(Word x) { return static_cast<uint32_t>(x >> kHalf); }
    static uint32_t second(Word x) { return static_cast<uint32_t>(x & ((Word{1} << kHalf) - 1)); }
    uint32_t node(uint32_t v) const { return nodeOf_[v]; }

    Trial drawAndFetch(Rng& rng) const {
        const Trial t = draw(rng, oneWay_.size(), mutual_.size());
        const std::vector<Word>& links = t.move == kMutual ? mutual_ : oneWay_;
        prefetchLine(&links[t.i]);
        prefetchLine(&links[t.j]);
        if (t.move == kRotate) prefetchLine(&links[t.k]);
        return t;
    }

    // The pairs a trial removes and the ones it adds (a hint: the links may still change
    // before the trial is made).
    void prefetchPairs(const Trial& t) const {
        const std::vector<Word>& links = t.move == kMutual ? mutual_ : oneWay_;
        const Word x = links[t.i], y = links[t.j];
        const uint32_t a = first(x), b = second(x);
        uint32_t c = first(y), d = second(y);
        linked_.prefetch(linked_.key(a, b));
        linked_.prefetch(linked_.key(c, d));
        if (t.move == kRotate) {
            const Word z = links[t.k];
            linked_.prefetch(linked_.key(first(z), second(z)));
            linked_.prefetch(linked_.key(c, second(z)));
            linked_.prefetch(linked_.key(first(z), b));
        } else if (t.move == kMutual && t.cross != 0) {
            std::swap(c, d);
        }
        linked_.prefetch(linked_.key(a, d));
        if (t.move != kRotate) linked_.prefetch(linked_.key(c, b));
    }

    bool make(const Trial& t) {
        if (t.move == kSwitch) return switchOneWay(t.i, t.j);
        if (t.move == kRotate) return rotateOneWay(t.i, t.j, t.k);
        return switchMutual(t.i, t.j, t.cross != 0);
    }

    // Moves the links of pairs old[0..n) to pairs fresh[0..n) in the set.
    void move(const Key* old, const Key* fresh, int n) {
        for (int x = 0; x < n; ++x) linked_.erase(old[x]);
        for (int x = 0; x < n; ++x) linked_.insert(fresh[x]);
    }

    // a->b, c->d => a->d, c->b.
    bool switchOneWay(uint64_t i, uint64_t j) {
        const uint32_t a = first(oneWay_[i]), b = second(oneWay_[i]);
        const uint32_t c = first(oneWay_[j]), d = second(oneWay_[j]);
        // A shared source or target makes a new pair equal to an old one, which the set holds.
        if (a == d || c == b) return false;
        const Key fresh[2] = {linked_.key(a, d), linked_.key(c, b)};
        if (linked_.contains(fresh[0]) || linked_.contains(fresh[1])) return false;
        const Key old[2] = {linked_.key(a, b), linked_.key(c, d)};
        move(old, fresh, 2);
        oneWay_[i] = pack(a, d);
        oneWay_[j] = pack(c, b);
        return true;
    }

    // a->b, c->d, e->f => a->d, c->f, e->b. A new pair may be one of the three old ones (the
    // reversal of a 3-cycle puts every link back on its own pair).
    bool rotateOneWay(uint64_t i, uint64_t j, uint64_t k) {
        if (i == j || j == k || i == k) return false;
        const uint32_t a = first(oneWay_[i]), b = second(oneWay_[i]);
        const uint32_t c = first(oneWay_[j]), d = second(oneWay_[j]);
        const uint32_t e = first(oneWay_[k]), f = second(oneWay_[k]);
        if (a == d || c == f || e == b) return false;
        const Key old[3] = {linked_.key(a, b), linked_.key(c, d), linked_.key(e, f)};
        const Key fresh[3] = {linked_.key(a, d), linked_.key(c, f), linked_.key(e, b)};
        if (fresh[0] == fresh[1] || fresh[1] == fresh[2] || fresh[0] == fresh[2]) return false;
        for (Key p : fresh)
            if (p != old[0] && p != old[1] && p != old[2] && linked_.contains(p)) return false;
        move(old, fresh, 3);
        oneWay_[i] = pack(a, d);
        oneWay_[j] = pack(c, f);
        oneWay_[k] = pack(e, b);
        return true;
    }

    // {a,b}, {c,d} => {a,d}, {c,b} or (cross) {a,c}, {d,b}.
    bool switchMutual(uint64_t i, uint64_t j, bool cross) {
        if (i == j) return false;
        const uint32_t a = first(mutual_[i]), b = second(mutual_[i]);
        uint32_t c = first(mutual_[j]), d = second(mutual_[j]);
        if (cross) std::swap(c, d);
        if (a == d || c == b) return false;
        const Key fresh[2] = {linked_.key(a, d), linked_.key(c, b)};
        if (linked_.contains(fresh[0]) || linked_.contains(fresh[1])) return false;
        const Key old[2] = {linked_.key(a, b), linked_.key(c, d)};
        move(old, fresh, 2);
        mutual_[i] = pack(a, d);
        mutual_[j] = pack(c, b);
        return true;
    }

    const std::vector<Word>& realOneWay_;        // the real network's links and their set, the model's
    const std::vector<Word>& realMutual_;
    const Set& realLinked_;
    const std::vector<uint32_t>& nodeOf_;        // the model's: the compact node of each chain node
    std::vector<Word> oneWay_, mutual_;          // source << kHalf | target; lower << kHalf | higher
    Set linked_;
};

}  // namespace

Randomiser::Randomiser(const NullModel& model) : model_(model) {
    const NullModel& m = model;
    if (m.real().activeCount() >= kNarrowNodes)
        chain_ = std::make_unique<WordChain<uint64_t, PairSet>>(m.oneWay_, m.mutual_, m.linked_, m.nodeOf_);
    else if (m.bitmap_)
        chain_ = std::make_unique<WordChain<uint32_t, PairBitmap>>(m.narrowOneWay_, m.narrowMutual_, m.linkedBits_, m.nodeOf_);
    else
        chain_ = std::make_unique<WordChain<uint32_t, NarrowPairSet>>(m.narrowOneWay_, m.narrowMutual_, m.narrowLinked_,
                                                                       m.nodeOf_);
}

Randomiser::~Randomiser() = default;

std::shared_ptr<const Network> Randomiser::run(uint64_t seed, uint64_t index, double switchesPerLink,
                                               SwitchStats* stats, const std::atomic<bool>* cancel) {
    const uint64_t trials = model_.trialsFor(switchesPerLink);
    Rng rng(networkStream(seed, index));
    const uint64_t accepted = chain_->run(rng, trials, cancel);
    if (stats != nullptr) *stats = SwitchStats{trials, accepted};
    // The table of the last network is refilled when its caller has let it go.
    if (!table_ || table_.use_count() != 1) table_ = std::make_shared<LinkTable>();
    fillTable(*table_);
    return table_;
}

// Every switch keeps each node's one-way links out and in and its mutual pairs, so each node
// has the real network's number of neighbours: the lists take the real network's places
// (start), and neither the links nor the nodes are counted or renumbered. The chain scatters
// the links into unsorted lists in the scratch `raw_`; one pass over those in node order then
// appends each node u to the lists of its neighbours, which so come out sorted, and counts
// their lower neighbours. The rest is the build's (finishLinkTable).
void Randomiser::fillTable(LinkTable& table) {
    const Network& real = model_.real();
    const size_t a = static_cast<size_t>(real.activeCount());
    table.nodeCount = real.nodeCount;
    if (table.nodeIds != real.nodeIds) copyLarge(real.nodeIds, table.nodeIds);
    copyLarge(real.start, table.start);
    reserveLarge(table.entries, real.entries.size());
    table.entries.resize(real.entries.size());
    reserveLarge(table.lowerCount, a);
    table.lowerCount.assign(a, 0);
    reserveLarge(raw_, real.entries.size());
    raw_.resize(real.entries.size());
    next_.assign(real.start.begin(), real.start.end() - 1);
    chain_->scatterLinks(next_.data(), raw_.data());
    std::copy(real.start.begin(), real.start.end() - 1, next_.begin());
    uint64_t* next = next_.data();
    uint32_t* entries = table.entries.data();
    uint32_t* lower = table.lowerCount.data();
    for (uint32_t u = 0; u < a; ++u) {
        for (uint64_t x = real.start[u]; x < real.start[u + 1]; ++x) {
            const uint32_t v = raw_[x] >> 2;
            entries[next[v]++] = u << 2 | (raw_[x] & 3);
            lower[v] += u < v ? 1 : 0;
        }
    }
    finishLinkTable(table, 1);
}

std::shared_ptr<const Network> randomiseNetwork(const Network& real, uint64_t seed, uint64_t index,
                                                double switchesPerLink, SwitchStats* stats) {
    const NullModel model(real);
    Randomiser randomiser(model);
    return randomiser.run(seed, index, switchesPerLink, stats);
}

}  // namespace velquor
