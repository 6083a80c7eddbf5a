// The degree-preserving null model: randomised networks that keep every node's in-degree,
// out-degree and number of mutual links.
//
// Called by random/significance.cpp (and through it the profile command, the Python module
// and the MPI build), which makes and measures many randomised networks of one real network.
//
// A network's linked pairs are of two kinds: one-way links and mutual pairs. Each switch
// trial picks one kind, one-way links with probability L1 / (L1 + M) for L1 one-way links
// and M mutual pairs, and then one move:
//   - one-way, 3 trials in 4: a 2-switch of two one-way links picked uniformly,
//     a->b, c->d  =>  a->d, c->b;
//   - one-way, 1 trial in 4: a 3-rotation of three one-way links picked uniformly,
//     a->b, c->d, e->f  =>  a->d, c->f, e->b; on a directed 3-cycle (a->b, b->c, c->a, its
//     three pairs one-way) this is the cycle's reversal, on a path a->b->c->d it gives
//     a->c->b->d: moves that no sequence of 2-switches can make;
//   - mutual: a switch of two mutual pairs picked uniformly, {a,b}, {c,d} => {a,d}, {c,b}
//     or {a,c}, {b,d} (one of the two, with probability 1/2 each).
// A move that would make a self-link, pick one link twice, or put a link on a pair that is
// still linked afterwards (in either direction) is rejected and counts as a trial. Each move
// kind is its own inverse with the same probability, so the chain is symmetric and its
// stationary distribution is uniform over the networks it can reach from the real one.
// It cannot always reach every network with the same degrees: when nearly every pair is
// linked, changing which pairs are mutual can need a one-way link and a mutual pair to trade
// places at once, which no move does (see docs/significance.md, "The null model").
//
// The number of trials is switchesPerLink times the number of links, a mutual pair counting as
// two links. The trials of network `index` of a run with `seed` draw from the generator of
// random/rng.h seeded with networkStream(seed, index), so a randomised network depends only on
// (real network, seed, index, switchesPerLink).
#pragma once

#include <atomic>
#include <cstdint>
#include <exception>
#include <memory>
#include <vector>

#include "core/census.h"
#include "random/pair_set.h"

namespace velquor {

// What the switch trials of one randomised network did.
struct SwitchStats {
    uint64_t trials = 0, accepted = 0;
};

// Thrown when a run's cancel flag is set.
struct Cancelled : std::exception {
    const char* what() const noexcept override { return "cancelled"; }
};

// The real network's links in the form the switches work on, made once per run and then
// only read, so every thread of a run shares one.
class NullModel {
public:
    // Throws std::bad_alloc.
    explicit NullModel(const Network& real);
    NullModel(const NullModel&) = delete;  // holds a copy of every link, which its randomisers read
    NullModel& operator=(const NullModel&) = delete;

    const Network& real() const { return real_; }
    // Links, a mutual pair counting as two.
    uint64_t linkCount() const;
    // The number of switch trials for `switchesPerLink`: its product with linkCount(),
    // rounded to nearest. Throws std::invalid_argument unless switchesPerLink is finite and
    // not negative.
    uint64_t trialsFor(double switchesPerLink) const;

private:
    friend class Randomiser;
    const Network& real_;
    // The chain's node numbers: the compact nodes in order of decreasing number of neighbours
    // (ties in index order), so that the pairs of the busiest nodes, which the trials look up
    // most, lie together in the bit set of the pairs. nodeOf_[x] is chain node x's compact node.
    std::vector<uint32_t> nodeOf_;
    // The links at the width of the switch chain (null_model.cpp), in chain node numbers: with
    // fewer than 65,535 active nodes 16 bits a node (the wide arrays empty), else 32 (the narrow
    // ones).
    std::vector<uint32_t> narrowOneWay_, narrowMutual_;
    std::vector<uint64_t> oneWay_;    // source << 32 | target
    std::vector<uint64_t> mutual_;    // lower << 32 | higher (by compact node)
    // The set of the real network's linked pairs in the form the chains use, which every chain
    // copies at the start of each network instead of filling its own: the bits of every pair
    // (bitmap_) or the hash set of the narrow width, the hash set of the wide width.
    bool bitmap_ = false;
    PairBitmap linkedBits_;
    NarrowPairSet narrowLinked_;
    PairSet linked_;
};

// One thread's working state for randomising networks of one model: its buffers are kept from
// one network to the next. Not shareable between threads.
class Randomiser {
public:
    // Throws std::bad_alloc.
    explicit Randomiser(const NullModel& model);
    ~Randomiser();
    Randomiser(const Randomiser&) = delete;
    Randomiser& operator=(const Randomiser&) = delete;

    // Randomised network `index` of a run with `seed` (see the head comment); it has the real
    // network's node count and active nodes. Throws std::bad_alloc, std::invalid_argument
    // (switchesPerLink, see trialsFor), and Cancelled when *cancel becomes true (it is read
    // every 65,536 trials).
    std::shared_ptr<const Network> run(uint64_t seed, uint64_t index, double switchesPerLink,
                                       SwitchStats* stats = nullptr, const std::atomic<bool>* cancel = nullptr);

    class Chain;  // the switch chain at the key width the network's size allows (null_model.cpp)

private:
    // Fills `table` with the chain's current links over the real network's nodes.
    void fillTable(LinkTable& table);

    const NullModel& model_;
    std::unique_ptr<Chain> chain_;
    std::shared_ptr<LinkTable> table_;       // the last network's, refilled when no one else holds it
    std::vector<uint32_t> raw_;              // its lists before they are sorted
    std::vector<uint64_t> next_;             // the next free place of each node's list
};

// The randomised network number `index` of a significance run with `seed`: the real network
// after switchesPerLink * (number of links) switch trials. Keeps every node's in-degree,
// out-degree and number of mutual links. Deterministic in (real, seed, index, switchesPerLink)
// only. Throws as Randomiser::run does.
std::shared_ptr<const Network> randomiseNetwork(const Network& real, uint64_t seed, uint64_t index,
                                                double switchesPerLink, SwitchStats* stats = nullptr);

}  // namespace velquor
