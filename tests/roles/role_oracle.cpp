// The tests' per-node role walk (see role_oracle.h). Slow on purpose: every triple of
// the network is classified from scratch by its relabellings.
#include "role_oracle.h"

#include <algorithm>
#include <array>
#include <map>
#include <set>

namespace velquor::testing {

namespace {

// Bit weight of the link from→to between nodes 0, 1, 2. For example, 0→1 is 128 and 2→1 is 2. The
// diagonal is 0, so a self-link never adds to a code.
int weightOf(int from, int to) {
    static const int weight[3][3] = {{0, 128, 64}, {32, 0, 8}, {4, 2, 0}};
    return weight[from][to];
}

// Sums the weights of the present links, so each of the 64 link patterns gets its own code in
// 0..238.
int codeOf(const Triad& t) {
    int code = 0;
    for (int x = 0; x < 3; ++x)
        for (int y = 0; y < 3; ++y)
            if (x != y && t.link[x][y]) code += weightOf(x, y);
    return code;
}

// The triad with node x renamed perm[x].
Triad relabelled(const Triad& t, const std::array<int, 3>& perm) {
    Triad out;
    for (int x = 0; x < 3; ++x)
        for (int y = 0; y < 3; ++y) out.link[perm[x]][perm[y]] = t.link[x][y];
    return out;
}

// Starts from the sorted array, so next_permutation yields all six relabellings, the identity
// first.
std::vector<std::array<int, 3>> allRelabellings() {
    std::vector<std::array<int, 3>> perms;
    std::array<int, 3> perm = {0, 1, 2};
    do perms.push_back(perm);
    while (std::next_permutation(perm.begin(), perm.end()));
    return perms;
}

// Counts unordered pairs linked in either direction. A triad is connected when at least two of its
// three pairs are linked.
bool connected(const Triad& t) {
    int pairs = 0;
    for (int x = 0; x < 3; ++x)
        for (int y = x + 1; y < 3; ++y) pairs += t.link[x][y] || t.link[y][x];
    return pairs >= 2;
}

// Inverse of codeOf: each weight is a distinct bit, so masking recovers each link.
Triad triadOfCode(int code) {
    Triad t;
    for (int x = 0; x < 3; ++x)
        for (int y = 0; y < 3; ++y)
            if (x != y) t.link[x][y] = (code & weightOf(x, y)) != 0;
    return t;
}

// The numbering, derived from the rules once.
struct Numbering {
    std::map<int, int> classOfSmallest;  // smallest code of a class -> class number
    std::vector<int> firstRole;          // [class] first role number; [14] the total
    std::vector<int> roleClass, orbitSize;
};

// The minimum over all six relabellings is shared by every triad of a class, so it names the
// class. 1 << 30 exceeds any code.
int smallestCode(const Triad& t) {
    int best = 1 << 30;
    for (const auto& p : allRelabellings()) best = std::min(best, codeOf(relabelled(t, p)));
    return best;
}

int largestCode(const Triad& t) {
    int best = -1;
    for (const auto& p : allRelabellings()) best = std::max(best, codeOf(relabelled(t, p)));
    return best;
}

// For each node of the triad of `code`, the lowest node that a relabelling keeping the
// links maps it to: equal values, equal positions.
std::array<int, 3> orbitKeys(int code) {
    const Triad t = triadOfCode(code);
    std::array<int, 3> key = {0, 1, 2};
    for (const auto& p : allRelabellings())
        if (codeOf(relabelled(t, p)) == code)
            for (int x = 0; x < 3; ++x) key[x] = std::min(key[x], p[x]);
    return key;
}

const Numbering& numbering() {
    // The table is built once, on first use, by a function-local static.
    static const Numbering n = [] {
        Numbering out;
        std::set<int> smallest;
        for (int bits = 0; bits < 64; ++bits) {
            Triad t;
            const int from[6] = {0, 0, 1, 1, 2, 2}, to[6] = {1, 2, 0, 2, 0, 1};
            for (int b = 0; b < 6; ++b) t.link[from[b]][to[b]] = (bits >> b & 1) != 0;
            if (connected(t)) smallest.insert(smallestCode(t));
        }
        int number = 0;
        out.firstRole.assign(1, 0);
        // std::set iterates in ascending order, so class numbers start at 1 in order of each
        // class's smallest code.
        for (int code : smallest) {
            out.classOfSmallest[code] = ++number;
            // One role per orbit, taken where key[x] == x, in node order. orbitSize counts the
            // nodes sharing that key. Key {0, 0, 2} gives two roles, of sizes 2 and 1.
            const std::array<int, 3> key = orbitKeys(largestCode(triadOfCode(code)));
            for (int x = 0; x < 3; ++x) {
                if (key[x] != x) continue;
                out.roleClass.push_back(number);
                out.orbitSize.push_back(static_cast<int>(std::count(key.begin(), key.end(), x)));
            }
            // After class c, firstRole has c + 1 entries, so firstRole[c - 1] is the first role of
            // class c.
            out.firstRole.push_back(static_cast<int>(out.roleClass.size()));
        }
        return out;
    }();
    return n;
}

// The roles of the three nodes of a connected triad.
std::array<int, 3> rolesOf(const Triad& triad) {
    const Numbering& n = numbering();
    // Only connected triads are in the map. For any other triad, at() throws, so callers check
    // first.
    const int motifClass = n.classOfSmallest.at(smallestCode(triad));
    const int top = largestCode(triad);
    const std::array<int, 3> key = orbitKeys(top);
    std::array<int, 3> roles = {-1, -1, -1};
    for (const auto& p : allRelabellings()) {
        // p[x] is node x's position in the largest-code triad. Any relabelling reaching that code
        // gives the same ranks, because two such relabellings differ by one that keeps the code,
        // and that one keeps the keys.
        if (codeOf(relabelled(triad, p)) != top) continue;
        // The rank of each node's position among the positions of the largest code.
        for (int x = 0; x < 3; ++x) {
            int rank = 0;
            // Counts the orbit leaders below this node's leader. With key {0, 0, 2}, position 2
            // gets rank 1.
            for (int y = 0; y < key[static_cast<size_t>(p[x])]; ++y) rank += key[static_cast<size_t>(y)] == y;
            roles[static_cast<size_t>(x)] = n.firstRole[static_cast<size_t>(motifClass - 1)] + rank;
        }
        break;
    }
    return roles;
}

}  // namespace

// Disconnected triads are rejected before rolesOf, whose lookup would throw.
int oracleRole(const Triad& triad, int x) { return connected(triad) ? rolesOf(triad)[static_cast<size_t>(x)] : -1; }

int oracleClassOfRole(int role) { return numbering().roleClass.at(static_cast<size_t>(role)); }

int oracleOrbitSize(int role) { return numbering().orbitSize.at(static_cast<size_t>(role)); }

int oracleRoleTotal() { return static_cast<int>(numbering().roleClass.size()); }

std::vector<uint64_t> oracleNodeRoles(const DenseNet& net) {
    // Indexed as node * kOracleRoleCount + role. This assumes the derived numbering yields exactly
    // kOracleRoleCount roles.
    std::vector<uint64_t> roles(static_cast<size_t>(net.n) * kOracleRoleCount, 0);
    for (int a = 0; a < net.n; ++a)
        for (int b = a + 1; b < net.n; ++b)
            for (int c = b + 1; c < net.n; ++c) {
                const bool ab = net.linked(a, b) || net.linked(b, a);
                const bool ac = net.linked(a, c) || net.linked(c, a);
                const bool bc = net.linked(b, c) || net.linked(c, b);
                // Since a < b < c, each unordered triple is visited once. Triples failing the same
                // two-pair test as connected() are skipped.
                if (ab + ac + bc < 2) continue;
                const int v[3] = {a, b, c};
                Triad t;
                // The diagonal is never copied, so self-links do not affect roles.
                for (int x = 0; x < 3; ++x)
                    for (int y = 0; y < 3; ++y)
                        if (x != y) t.link[x][y] = net.linked(v[x], v[y]);
                const std::array<int, 3> position = rolesOf(t);
                for (int x = 0; x < 3; ++x)
                    ++roles[static_cast<size_t>(v[x]) * kOracleRoleCount +
                            static_cast<size_t>(position[static_cast<size_t>(x)])];
            }
    return roles;
}

}  // namespace velquor::testing
