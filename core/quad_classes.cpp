// The 4-node class table and containment table, computed from all 4,096 labelled graphs.
//
// Each code is relabelled by the 24 permutations of the nodes and the smallest result is
// its representative; the distinct representatives are the classes, sorted by skeleton
// and representative (see quad_classes.h). The containment table is read off the
// representatives by trying every subset of their skeleton edges.
#include "quad_classes.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <vector>

namespace velquor {

namespace {

// The skeletons in numbering order; connected first.
constexpr int kSkeletonCount = 11;
const char* const kSkeletonNames[kSkeletonCount] = {
    "path",  "star",        "cycle",        "tailed triangle", "diamond", "complete",
    "empty", "single edge", "two disjoint edges", "wedge and isolated node", "triangle and isolated node"};

// igraph's isoclass number of each class, in class-number order (tests/quad/igraph_isoclass.py
// prints this table from igraph; its --check run is a test).
constexpr int kIgraphIsoclass[kQuadClassCount] = {
    41, 13, 96, 29, 31, 98, 12, 45, 43, 100, 16, 40, 46, 121, 125, 76,
    24, 92, 7, 25, 93, 3, 8, 26, 94, 19, 52, 54, 66, 110, 112, 68,
    73, 128, 130, 135, 146, 157, 159, 203, 77, 47, 103, 95, 102, 42, 97, 48,
    104, 35, 105, 17, 37, 49, 107, 123, 79, 138, 119, 124, 139, 14, 56, 30,
    36, 99, 106, 32, 18, 38, 44, 101, 50, 108, 63, 140, 51, 64, 126, 141,
    57, 65, 122, 127, 142, 82, 176, 143, 169, 80, 148, 85, 177, 67, 151, 70,
    145, 152, 181, 199, 78, 58, 115, 20, 60, 117, 109, 155, 175, 114, 81, 161,
    86, 178, 129, 149, 132, 144, 150, 189, 200, 53, 133, 71, 153, 59, 131, 134,
    69, 72, 147, 154, 111, 156, 158, 201, 116, 162, 163, 164, 165, 192, 202, 55,
    113, 21, 61, 118, 74, 136, 166, 75, 137, 160, 167, 204, 205, 83, 184, 171,
    173, 89, 186, 213, 168, 170, 87, 180, 88, 185, 179, 172, 183, 182, 84, 174,
    90, 187, 188, 190, 206, 193, 211, 210, 196, 197, 214, 191, 207, 208, 209, 195,
    194, 212, 91, 198, 215, 216, 217, 0, 1, 4, 11, 39, 120, 9, 5, 22,
    2, 6, 23, 10, 33, 27, 28, 15, 34, 62,
};

// The unordered pairs (lower node first).
constexpr int kPairs[6][2] = {{0, 1}, {0, 2}, {0, 3}, {1, 2}, {1, 3}, {2, 3}};

int pairMask(int pair) {
    return 1 << quadPairBit(kPairs[pair][0], kPairs[pair][1]) | 1 << quadPairBit(kPairs[pair][1], kPairs[pair][0]);
}

// Bit x of the result: pair x of kPairs is linked in `code`.
int skeletonOf(int code) {
    int edges = 0;
    for (int p = 0; p < 6; ++p)
        if (code & pairMask(p)) edges |= 1 << p;
    return edges;
}

// The skeleton kind (index into kSkeletonNames) of a 6-bit edge set, from its edge count
// and the degrees of its nodes.
int skeletonKind(int edges) {
    int degree[4] = {};
    int count = 0;
    for (int p = 0; p < 6; ++p)
        if (edges >> p & 1) {
            ++degree[kPairs[p][0]];
            ++degree[kPairs[p][1]];
            ++count;
        }
    const int maxDegree = *std::max_element(degree, degree + 4);
    const bool isolated = std::count(degree, degree + 4, 0) > 0;
    switch (count) {
        case 0: return 6;
        case 1: return 7;
        case 2: return maxDegree == 1 ? 8 : 9;
        case 3: return isolated ? 10 : maxDegree == 3 ? 1 : 0;
        case 4: return maxDegree == 3 ? 3 : 2;
        case 5: return 4;
        default: return 5;
    }
}

int smallestRelabelling(int code) {
    int to[4] = {0, 1, 2, 3};
    int best = code;
    do best = std::min(best, quadRelabel(code, to));
    while (std::next_permutation(to, to + 4));
    return best;
}

std::string bitsOf(int code) {
    std::string s(12, '0');
    for (int k = 0; k < 12; ++k)
        if (code >> (11 - k) & 1) s[k] = '1';
    return s;
}

struct Tables {
    std::array<QuadClassInfo, kQuadClassCount> classes;
    std::array<int, kQuadClassCount> edges{};
    std::array<int16_t, kQuadCodeCount> classOfCode{};
    std::vector<uint8_t> containment;  // [pattern * kQuadClassCount + container]
};

Tables buildTables() {
    Tables t;
    std::vector<int> smallest(kQuadCodeCount);
    std::vector<int> representatives;
    for (int code = 0; code < kQuadCodeCount; ++code) {
        smallest[code] = smallestRelabelling(code);
        if (smallest[code] == code) representatives.push_back(code);
    }
    // Sort by skeleton kind, then by representative.
    std::sort(representatives.begin(), representatives.end(), [](int a, int b) {
        const int ka = skeletonKind(skeletonOf(a)), kb = skeletonKind(skeletonOf(b));
        return ka != kb ? ka < kb : a < b;
    });
    std::array<int16_t, kQuadCodeCount> indexOfRepresentative{};
    for (size_t x = 0; x < representatives.size() && x < kQuadClassCount; ++x) {
        const int code = representatives[x];
        const int kind = skeletonKind(skeletonOf(code));
        t.classes[x] = QuadClassInfo{static_cast<int>(x) + 1, kind < 6, kSkeletonNames[kind], bitsOf(code), kIgraphIsoclass[x]};
        t.edges[x] = __builtin_popcount(static_cast<unsigned>(skeletonOf(code)));
        indexOfRepresentative[code] = static_cast<int16_t>(x);
    }
    for (int code = 0; code < kQuadCodeCount; ++code) t.classOfCode[code] = indexOfRepresentative[smallest[code]];
    t.containment.assign(static_cast<size_t>(kQuadClassCount) * kQuadClassCount, 0);
    for (int c = 0; c < kQuadClassCount; ++c) {
        const int code = representatives[c], edges = skeletonOf(code);
        for (int subset = 0; subset < 64; ++subset) {
            if ((subset & edges) != subset) continue;
            int keep = 0;
            for (int p = 0; p < 6; ++p)
                if (subset >> p & 1) keep |= pairMask(p);
            ++t.containment[static_cast<size_t>(t.classOfCode[code & keep]) * kQuadClassCount + c];
        }
    }
    return t;
}

const Tables& tables() {
    static const Tables t = buildTables();
    return t;
}

}  // namespace

int quadRelabel(int code, const int (&to)[4]) {
    int out = 0;
    for (int a = 0; a < 4; ++a)
        for (int b = 0; b < 4; ++b)
            if (a != b && (code >> quadPairBit(a, b) & 1)) out |= 1 << quadPairBit(to[a], to[b]);
    return out;
}


int quadPairBit(int from, int to) { return 11 - (from * 3 + (to < from ? to : to - 1)); }

const QuadClassInfo& quadClass(int index) { return tables().classes[index]; }

int quadClassOfCode(int code) { return tables().classOfCode[code]; }

int quadSkeletonEdges(int index) { return tables().edges[index]; }

int quadContainment(int pattern, int container) {
    return tables().containment[static_cast<size_t>(pattern) * kQuadClassCount + container];
}

}  // namespace velquor
