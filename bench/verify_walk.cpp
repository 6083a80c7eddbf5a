// velquor_verify: checks the census engine against a brute-force walk over every triple
// of active nodes, code by code, on networks too large for the literal walk to finish in
// minutes.
//
//   velquor_verify FILE...
//
// The brute force visits the same triples in the same order as the literal walk and forms
// the same code, but reads the links into k from a transposed copy of the matrix, so that
// all four bytes of a triple lie along rows; the first nodes are spread over all
// processors. Exit status 0 when every code count agrees, 2 otherwise.
#include <omp.h>

#include <chrono>
#include <cinttypes>
#include <cstdio>
#include <vector>

#include "app/census_readers.h"
#include "app/velquor3.h"

namespace {

using velquor::Velquor3;

// All 512 code counts of the triples of active nodes, by brute force.
std::vector<uint64_t> bruteForceCodes(const Velquor3& net) {
    const size_t n = static_cast<size_t>(net.nodeCount);
    const uint8_t* m = net.matrix;
    std::vector<uint8_t> t(n * n), active(n, 0);
    for (size_t i = 0; i < n; ++i)
        for (size_t j = 0; j < n; ++j) {
            t[j * n + i] = m[i * n + j] ? 1 : 0;
            if (m[i * n + j]) active[i] = active[j] = 1;
        }
    std::vector<uint8_t> rows(n * n);
    for (size_t x = 0; x < n * n; ++x) rows[x] = m[x] ? 1 : 0;
    std::vector<uint64_t> codes(512, 0);
#pragma omp parallel
    {
        std::vector<uint64_t> local(512, 0);
#pragma omp for schedule(dynamic, 1)
        for (int64_t ii = 0; ii < static_cast<int64_t>(n); ++ii) {
            const size_t i = static_cast<size_t>(ii);
            if (!active[i]) continue;
            const uint8_t* mi = &rows[i * n];
            const uint8_t* ti = &t[i * n];
            for (size_t j = i + 1; j < n; ++j) {
                if (!active[j]) continue;
                const uint8_t* mj = &rows[j * n];
                const uint8_t* tj = &t[j * n];
                const unsigned pair = (mi[j] ? 128u : 0u) | (mj[i] ? 32u : 0u);
                for (size_t k = j + 1; k < n; ++k) {
                    if (!active[k]) continue;
                    ++local[pair | mi[k] * 64u | mj[k] * 8u | ti[k] * 4u | tj[k] * 2u];
                }
            }
        }
#pragma omp critical
        for (size_t c = 0; c < 512; ++c) codes[c] += local[c];
    }
    return codes;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 2) {
        std::fprintf(stderr, "usage: velquor_verify FILE...\n");
        return 1;
    }
    int status = 0;
    for (int a = 1; a < argc; ++a) {
        Velquor3 net;
        if (velquor::readLinkList(net, argv[a]) != velquor::ReadOutcome::Filled || !net.matrix) {
            std::printf("%s: not read into a dense matrix, not checked\n", argv[a]);
            status = 2;
            continue;
        }
        net.countAll();
        const auto start = std::chrono::steady_clock::now();
        const std::vector<uint64_t> brute = bruteForceCodes(net);
        const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        int differing = 0;
        uint64_t triples = 0;
        for (int c = 0; c < 512; ++c) {
            triples += brute[static_cast<size_t>(c)];
            if (brute[static_cast<size_t>(c)] != net.codeCounts[c]) ++differing;
        }
        std::printf("%s: %" PRIu64 " triples walked in %.1f s on %d threads; %s\n", argv[a], triples, seconds,
                    omp_get_max_threads(), differing ? "CODE COUNTS DIFFER" : "all 512 code counts equal");
        if (differing) status = 2;
    }
    return status;
}
