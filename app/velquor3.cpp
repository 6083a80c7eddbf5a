// The census object's life: construction, sizing, release, the version, and the literal
// triple walk that every faster count is checked against.
#include "app/velquor3.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <stdexcept>
#include <string>

#include "core/census.h"
#include "velquor_version.h"

namespace velquor {

Velquor3::Velquor3()
    : matrix(nullptr),
      nodeCount(0),
      codeCounts{},
      motifCounts{},
      shareBounds(nullptr),
      activeNodes(nullptr),
      shareCount(0),
      matrixBorrowed(false),
      countFailed(false) {}

Velquor3::~Velquor3() {
    release();
    std::free(shareBounds);
}

double Velquor3::version() const { return kVelquorVersion; }

bool Velquor3::allocate(int n) {
    if (n < 0 || n > kDenseLimit) return false;
    const size_t side = static_cast<size_t>(n);
    // calloc hands out zeroed pages without touching them, so a large sparse network pays
    // only for the rows its links reach.
    uint8_t* m = static_cast<uint8_t*>(std::calloc(side * side > 0 ? side * side : 1, 1));
    uint8_t* flags = static_cast<uint8_t*>(std::calloc(side > 0 ? side : 1, 1));
    if (!m || !flags) {
        std::free(m);
        std::free(flags);
        return false;
    }
    release();
    links.reset();
    nodeCount = n;
    matrix = m;
    activeNodes = flags;
    matrixBorrowed = false;
    return true;
}

void Velquor3::sizeWithoutMatrix(int n) {
    release();
    nodeCount = n;
}

void Velquor3::release() {
    if (matrix && !matrixBorrowed) std::free(matrix);
    matrix = nullptr;
    std::free(activeNodes);
    activeNodes = nullptr;
}

void Velquor3::walkAll() { walkRange(0, nodeCount); }

void Velquor3::walkShare(int share) {
    checkShare(share);
    walkRange(shareBounds[share + 1], shareBounds[share]);
}

void Velquor3::checkShare(int share) const {
    if (!shareBounds || share < 0 || share >= shareCount)
        throw std::out_of_range("work share " + std::to_string(share) + " was not planned");
}

// The triple walk as the census defines it: every triple i < j < k of active nodes whose
// first node lies in lo .. hi-1, one code per triple, read straight from the matrix.
void Velquor3::walkRange(int32_t lo, int32_t hi) {
    if (nodeCount > 0 && (!matrix || !activeNodes))
        throw std::logic_error("the triple walk needs the dense matrix, and this network is held without one");
    const int32_t n = nodeCount;
    const uint8_t* m = matrix;
    std::memset(codeCounts, 0, sizeof codeCounts);
    for (int32_t v = 0; v < n; ++v) {
        activeNodes[v] = 0;
        for (int32_t u = 0; u < n; ++u) {
            if (m[static_cast<size_t>(v) * n + u] || m[static_cast<size_t>(u) * n + v]) {
                activeNodes[v] = 1;
                break;
            }
        }
    }
    auto link = [m, n](int32_t a, int32_t b) { return m[static_cast<size_t>(a) * n + b] != 0; };
    for (int32_t i = lo; i < hi; ++i) {
        if (!activeNodes[i]) continue;
        for (int32_t j = i + 1; j < n; ++j) {
            if (!activeNodes[j]) continue;
            const int pair = (link(i, j) ? 128 : 0) | (link(j, i) ? 32 : 0);
            for (int32_t k = j + 1; k < n; ++k) {
                if (!activeNodes[k]) continue;
                const int code = pair | (link(i, k) ? 64 : 0) | (link(j, k) ? 8 : 0) |
                                 (link(k, i) ? 4 : 0) | (link(k, j) ? 2 : 0);
                ++codeCounts[code];
            }
        }
    }
    classify();
}

std::shared_ptr<const LinkTable> Velquor3::linkTable() const {
    if (links) return links;
    if (matrix && nodeCount > 0) return buildLinkTableFromMatrix(matrix, nodeCount);
    return std::make_shared<LinkTable>();
}

void Velquor3::markActiveNodes() { markActive(*linkTable()); }

void Velquor3::markActive(const LinkTable& table) {
    if (!activeNodes || nodeCount <= 0) return;
    std::memset(activeNodes, 0, static_cast<size_t>(nodeCount));
    for (int32_t id : table.nodeIds) activeNodes[id] = 1;
}

void Velquor3::classify() {
    CodeCounts codes;
    std::copy(std::begin(codeCounts), std::end(codeCounts), codes.begin());
    const ClassCounts classes = velquor::classify(codes);
    std::copy(classes.begin(), classes.end(), motifCounts);
}

void Velquor3::countAll() { countRange(0, nodeCount); }

void Velquor3::countShare(int share) {
    checkShare(share);
    countRange(shareBounds[share + 1], shareBounds[share]);
}

void Velquor3::countRange(int32_t lo, int32_t hi) {
    // Worker counters share one attached table; reading it through the member copies no
    // shared pointer inside the parallel region.
    std::shared_ptr<const LinkTable> built;
    if (!links) built = linkTable();
    const LinkTable& table = links ? *links : *built;
    markActive(table);
    CodeCounts codes{};
    if (lo <= 0 && hi >= nodeCount)
        codes = countCodes(table);  // the whole network: closed triples in degree order
    else if (lo < hi)
        countCodes(table, static_cast<uint32_t>(table.compactIndex(lo)), static_cast<uint32_t>(table.compactIndex(hi)),
                   codes);
    std::copy(codes.begin(), codes.end(), codeCounts);
    classify();
}

}  // namespace velquor
