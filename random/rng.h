// The pseudo-random generator of the randomised networks: fully specified, so that a seed
// gives the same networks on every machine, compiler and standard library.
//
// Used by random/null_model.cpp; header-only so that tests and benchmarks can draw the same
// numbers. Nothing here uses <random>'s distributions, whose outputs differ between
// libraries: every number is made by the arithmetic below.
//
//   SplitMix64 (Steele, Lea, Flood 2014): state += 0x9E3779B97F4A7C15, output = mix(state).
//   Xoshiro256** (Blackman, Vigna 2018): the generator of the switch trials, its four state
//   words the first four outputs of a SplitMix64 started at the stream seed.
//   below(n): Lemire's multiply-and-reject method on the 128-bit product of a 64-bit draw
//   and n, exactly uniform on 0 .. n-1.
//   networkStream(seed, index): the stream seed of randomised network `index` of a run with
//   `seed`: SplitMix64 output of (SplitMix64 output of seed) + index.
#pragma once

#include <cstdint>

namespace velquor {

constexpr uint64_t kGoldenGamma = 0x9E3779B97F4A7C15ull;

// The SplitMix64 output function.
constexpr uint64_t mix64(uint64_t z) {
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
    return z ^ (z >> 31);
}

class SplitMix64 {
public:
    explicit constexpr SplitMix64(uint64_t seed) : state_(seed) {}
    constexpr uint64_t next() {
        state_ += kGoldenGamma;
        return mix64(state_);
    }

private:
    uint64_t state_;
};

// The stream seed of randomised network `index` of a run with `seed` (see the head comment).
constexpr uint64_t networkStream(uint64_t seed, uint64_t index) {
    return SplitMix64(SplitMix64(seed).next() + index).next();
}

class Rng {
public:
    explicit Rng(uint64_t streamSeed) {
        SplitMix64 init(streamSeed);
        for (uint64_t& word : s_) word = init.next();
    }

    // A generator in the given state (not all zero), for checks against published outputs.
    Rng(uint64_t s0, uint64_t s1, uint64_t s2, uint64_t s3) : s_{s0, s1, s2, s3} {}

    uint64_t next() {
        const uint64_t result = rotl(s_[1] * 5, 7) * 9;
        const uint64_t t = s_[1] << 17;
        s_[2] ^= s_[0];
        s_[3] ^= s_[1];
        s_[1] ^= s_[2];
        s_[0] ^= s_[3];
        s_[2] ^= t;
        s_[3] = rotl(s_[3], 45);
        return result;
    }

    // Uniform on 0 .. n-1; n must be at least 1.
    uint64_t below(uint64_t n) {
        Wide product = static_cast<Wide>(next()) * n;
        uint64_t low = static_cast<uint64_t>(product);
        if (low < n) {
            const uint64_t threshold = (0 - n) % n;
            while (low < threshold) {
                product = static_cast<Wide>(next()) * n;
                low = static_cast<uint64_t>(product);
            }
        }
        return static_cast<uint64_t>(product >> 64);
    }

    // Uniform on [0, 1) with 53 random bits.
    double unit() { return static_cast<double>(next() >> 11) * 0x1.0p-53; }

private:
    __extension__ typedef unsigned __int128 Wide;
    static uint64_t rotl(uint64_t x, int k) { return (x << k) | (x >> (64 - k)); }
    uint64_t s_[4];
};

}  // namespace velquor
