// The popcount block of the closed-triple listing (see closed_triples.h): the one place
// that counts common neighbours over dense bit rows, for the census and the roles alike.
#include "closed_triples.h"

namespace velquor {

// Sanitizer runtimes are not ready when the loader picks a function clone, so sanitized
// builds use the portable popcount only.
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
#define VELQUOR_SANITIZED 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer) || __has_feature(thread_sanitizer)
#define VELQUOR_SANITIZED 1
#endif
#endif
#ifdef VELQUOR_SANITIZED
#define VELQUOR_POPCOUNT_CLONES
#else
#define VELQUOR_POPCOUNT_CLONES __attribute__((target_clones("popcnt", "default")))
#endif

// The first and last words are masked outside the loop, so the words between (nearly all
// of them on the long rows where popcounts pay) cost nine popcounts and nothing else.
VELQUOR_POPCOUNT_CLONES void countCommonBits(const uint64_t* x, const uint64_t* y, uint32_t from, uint32_t to,
                                             uint64_t (&out)[4][4]) {
    if (from >= to) return;
    const uint32_t firstWord = from >> 6, lastWord = (to - 1) >> 6;
    const uint64_t firstKeep = ~uint64_t{0} << (from & 63), lastKeep = ~uint64_t{0} >> (63 - ((to - 1) & 63));
    uint64_t counts[3][3] = {};
    auto add = [&counts, x, y](uint32_t w, uint64_t keep) {
        for (int b = 0; b < 3; ++b) {
            const uint64_t mx = x[3 * w + b] & keep;
            for (int c = 0; c < 3; ++c) counts[b][c] += static_cast<uint64_t>(__builtin_popcountll(mx & y[3 * w + c]));
        }
    };
    if (firstWord == lastWord) {
        add(firstWord, firstKeep & lastKeep);
    } else {
        add(firstWord, firstKeep);
        for (uint32_t w = firstWord + 1; w < lastWord; ++w) {
            const uint64_t* wx = x + 3 * w;
            const uint64_t* wy = y + 3 * w;
            for (int b = 0; b < 3; ++b)
                for (int c = 0; c < 3; ++c) counts[b][c] += static_cast<uint64_t>(__builtin_popcountll(wx[b] & wy[c]));
        }
        add(lastWord, lastKeep);
    }
    for (int b = 0; b < 3; ++b)
        for (int c = 0; c < 3; ++c) out[b + 1][c + 1] += counts[b][c];
}

}  // namespace velquor
