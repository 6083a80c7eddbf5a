// The brute-force 4-node census of the tests (see quad_oracle.h).
#include "quad_oracle.h"

#include <algorithm>
#include <map>

namespace velquor::testing {

std::string pairString(const Adjacency& a) {
    std::string s;
    for (int i = 0; i < 4; ++i)
        for (int j = 0; j < 4; ++j)
            if (i != j) s += a[i][j] ? '1' : '0';
    return s;
}

// Takes the minimum over all 24 orderings that std::next_permutation visits, starting from the
// sorted 0, 1, 2, 3; node i is relabelled as p[i].
std::string canonicalForm(const Adjacency& a) {
    std::array<int, 4> p{0, 1, 2, 3};
    // Twelve '1's is the largest possible pairString, so the first relabelling always replaces or
    // equals it.
    std::string best(12, '1');
    do {
        Adjacency b{};
        for (int i = 0; i < 4; ++i)
            for (int j = 0; j < 4; ++j) b[p[i]][p[j]] = a[i][j];
        best = std::min(best, pairString(b));
    } while (std::next_permutation(p.begin(), p.end()));
    return best;
}

Adjacency adjacencyOfCode(int code) {
    Adjacency a{};
    // Bits are taken from 11 down in pairString's pair order, so the code's binary digits read
    // left to right equal pairString of the result; for example 0xE00 gives only 0->1, 0->2 and
    // 0->3.
    int bit = 11;
    for (int i = 0; i < 4; ++i)
        for (int j = 0; j < 4; ++j)
            if (i != j) a[i][j] = (code >> bit--) & 1;
    return a;
}

int classIndexOfForm(const std::string& form) {
    // Built once, on the first call. Lookup is an exact string match, so only a canonical form
    // that equals a representative finds its class.
    static const std::map<std::string, int> index = [] {
        std::map<std::string, int> m;
        for (int k = 0; k < kQuadClassCount; ++k) m[quadClass(k).representative] = k;
        return m;
    }();
    const auto it = index.find(form);
    return it == index.end() ? -1 : it->second;
}

QuadCounts walkAllQuads(int n, const std::vector<std::pair<int, int>>& links) {
    // Each of the 4096 labelled codes is mapped to its class once, on the first call; later walks
    // only index this table.
    static const std::vector<int> classOfCode = [] {
        std::vector<int> c(4096);
        for (int code = 0; code < 4096; ++code) c[code] = classIndexOfForm(canonicalForm(adjacencyOfCode(code)));
        return c;
    }();
    // Link ends index the matrix directly, so they must lie in 0 .. n-1. A self-link marks the
    // diagonal, which the code below never reads.
    std::vector<std::vector<bool>> linked(n, std::vector<bool>(n, false));
    for (const auto& [from, to] : links) linked[from][to] = true;
    QuadCounts counts{};
    // Strictly increasing a < b < c < d visits each unordered 4-node set exactly once.
    for (int a = 0; a < n; ++a)
        for (int b = a + 1; b < n; ++b)
            for (int c = b + 1; c < n; ++c)
                for (int d = c + 1; d < n; ++d) {
                    const int v[4] = {a, b, c, d};
                    int code = 0;
                    for (int i = 0; i < 4; ++i)
                        for (int j = 0; j < 4; ++j)
                            if (i != j) code = code << 1 | (linked[v[i]][v[j]] ? 1 : 0);
                    ++counts[classOfCode[code]];
                }
    return counts;
}

std::string positionName(const Adjacency& a, int x) {
    const std::string form = canonicalForm(a);
    // Of the relabellings that give the canonical form, each contributes the letter x is sent to;
    // nodes that are symmetric to x add further letters.
    std::array<int, 4> p{0, 1, 2, 3};
    std::string images;
    do {
        Adjacency b{};
        for (int i = 0; i < 4; ++i)
            for (int j = 0; j < 4; ++j) b[p[i]][p[j]] = a[i][j];
        const char image = static_cast<char>('a' + p[x]);
        if (pairString(b) == form && images.find(image) == std::string::npos) images += image;
    } while (std::next_permutation(p.begin(), p.end()));
    // Sorting makes the name independent of the order in which the permutations are found.
    std::sort(images.begin(), images.end());
    return std::to_string(classIndexOfForm(form) + 1) + ":" + form + ":" + images;
}

namespace {

// Walks outward from node 0 over links in either direction, keeping node sets as 4-bit masks; 15
// means all four nodes were reached.
bool weaklyConnected(const Adjacency& a) {
    int reached = 1, frontier = 1;
    while (frontier) {
        int next = 0;
        for (int i = 0; i < 4; ++i)
            if (frontier >> i & 1)
                for (int j = 0; j < 4; ++j)
                    if ((a[i][j] || a[j][i]) && !(reached >> j & 1)) next |= 1 << j;
        reached |= next;
        frontier = next;
    }
    return reached == 15;
}

}  // namespace

std::vector<std::map<std::string, uint64_t>> walkAllQuadPositions(int n, const std::vector<std::pair<int, int>>& links) {
    std::vector<std::vector<bool>> linked(n, std::vector<bool>(n, false));
    for (const auto& [from, to] : links)
        if (from != to) linked[from][to] = true;
    // Caches the four names per labelled code, since each positionName call tries all 24
    // relabellings.
    std::map<int, std::array<std::string, 4>> namesOfCode;  // by the set's 12 pair bits
    std::vector<std::map<std::string, uint64_t>> counts(n);
    for (int a = 0; a < n; ++a)
        for (int b = a + 1; b < n; ++b)
            for (int c = b + 1; c < n; ++c)
                for (int d = c + 1; d < n; ++d) {
                    const int v[4] = {a, b, c, d};
                    Adjacency adj{};
                    int code = 0;
                    for (int i = 0; i < 4; ++i)
                        for (int j = 0; j < 4; ++j) {
                            adj[i][j] = i != j && linked[v[i]][v[j]];
                            if (i != j) code = code << 1 | adj[i][j];
                        }
                    // Sets that are not weakly connected credit no node.
                    if (!weaklyConnected(adj)) continue;
                    auto it = namesOfCode.find(code);
                    if (it == namesOfCode.end()) {
                        std::array<std::string, 4> names;
                        for (int x = 0; x < 4; ++x) names[x] = positionName(adj, x);
                        it = namesOfCode.emplace(code, names).first;
                    }
                    // Each name is counted under the node's own number v[x], not under its place 0
                    // .. 3 in the set.
                    for (int x = 0; x < 4; ++x) ++counts[v[x]][it->second[x]];
                }
    return counts;
}

}  // namespace velquor::testing
