// velquor_quad_draw: writes the atlas of the 218 4-node classes and their node positions as
// one SVG file (docs/quad-classes.svg, installed with the docs).
//
//   velquor_quad_draw OUT_FILE
//
// One row block per skeleton in class order; each class is drawn on a square (corners 0
// top left, 1 top right, 2 bottom right, 3 bottom left) in a group <g class="quad"
// id="class-N">: its nodes as circles with the letters a, b, c, d of the representative's
// nodes 0 .. 3, filled by position (nodes of one position share a colour: blue, orange,
// green, purple for the class's first to fourth), and below them the class number with
// igraph's isoclass number, the representative, and the positions as their nodes in order
// ("a / b / cd"). The output depends only on the class and position tables, so the
// committed drawing is checked against a fresh one by a test, and its drawn links against
// the representatives by another (check_atlas.py). Exit status 0, or 2 when the file
// cannot be written.
#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <string>

#include "core/quad_classes.h"
#include "core/quad_roles.h"

namespace {

constexpr int kColumns = 11;
constexpr double kCell = 90, kRowHeight = 124, kTitleHeight = 28, kRadius = 7;
const char* const kPositionColours[4] = {"#36c", "#e67e22", "#2a9d4b", "#8e44ad"};
const double kNodeX[4] = {23, 67, 67, 23};
const double kNodeY[4] = {14, 14, 58, 58};

std::string number(double x) {
    char text[32];
    std::snprintf(text, sizeof text, "%.1f", x);
    return text;
}

// The line of the pair (i, j), shortened by the node radius at both ends, with an arrow
// head at j, and at i too when the pair is mutual.
std::string pairLine(double ox, double oy, int i, int j, bool mutual) {
    const double dx = kNodeX[j] - kNodeX[i], dy = kNodeY[j] - kNodeY[i];
    const double length = std::sqrt(dx * dx + dy * dy), ux = dx / length, uy = dy / length;
    const double gap = kRadius + 1.5;
    return "<line x1=\"" + number(ox + kNodeX[i] + ux * gap) + "\" y1=\"" + number(oy + kNodeY[i] + uy * gap) +
           "\" x2=\"" + number(ox + kNodeX[j] - ux * gap) + "\" y2=\"" + number(oy + kNodeY[j] - uy * gap) +
           "\" marker-end=\"url(#head)\"" + (mutual ? " marker-start=\"url(#head)\"" : "") + "/>\n";
}

using Links = std::array<std::array<bool, 4>, 4>;

// The representative of class k relabelled so that as few linked pairs as possible are
// the square's diagonals (0, 2) and (1, 3), the first such relabelling in permutation
// order: cycles are drawn as squares, paths without crossings. at[i] is the corner of
// the representative's node i.
Links drawnLinks(int k, std::array<int, 4>& at) {
    const std::string& r = velquor::quadClass(k).representative;
    Links a{};
    for (int i = 0; i < 4; ++i)
        for (int j = 0; j < 4; ++j)
            if (i != j) a[i][j] = r[static_cast<size_t>(11 - velquor::quadPairBit(i, j))] == '1';
    std::array<int, 4> p{0, 1, 2, 3};
    Links best{};
    int fewest = 3;
    do {
        Links b{};
        for (int i = 0; i < 4; ++i)
            for (int j = 0; j < 4; ++j) b[p[i]][p[j]] = a[i][j];
        const int diagonals = (b[0][2] || b[2][0]) + (b[1][3] || b[3][1]);
        if (diagonals < fewest) fewest = diagonals, best = b, at = p;
    } while (std::next_permutation(p.begin(), p.end()));
    return best;
}

int representativeCode(int k) {
    int code = 0;
    for (char c : velquor::quadClass(k).representative) code = code << 1 | (c == '1');
    return code;
}

std::string drawClass(int k, double ox, double oy) {
    std::array<int, 4> at{};
    const Links links = drawnLinks(k, at);
    std::string s = "<g class=\"quad\" id=\"class-" + std::to_string(k + 1) + "\">\n";
    for (int i = 0; i < 4; ++i)
        for (int j = i + 1; j < 4; ++j) {
            const bool forward = links[i][j], backward = links[j][i];
            if (forward) s += pairLine(ox, oy, i, j, backward);
            else if (backward) s += pairLine(ox, oy, j, i, false);
        }
    const velquor::QuadClassInfo& info = velquor::quadClass(k);
    const int code = representativeCode(k);
    int first = 0;
    if (info.connected)
        while (velquor::quadPosition(first).classIndex != k) ++first;
    std::string positions;
    for (int node = 0; node < 4; ++node) {
        const double x = ox + kNodeX[at[node]], y = oy + kNodeY[at[node]];
        const int position = info.connected ? velquor::quadPositionOf(code, node) - first : -1;
        s += "<circle cx=\"" + number(x) + "\" cy=\"" + number(y) + "\" r=\"" + number(kRadius) + "\" fill=\"" +
             (position < 0 ? "#888" : kPositionColours[position]) + "\"/>\n";
        s += "<text class=\"node\" x=\"" + number(x) + "\" y=\"" + number(y + 3.5) + "\">" + static_cast<char>('a' + node) +
             "</text>\n";
    }
    if (info.connected)
        for (int p = first; p < velquor::kQuadPositionCount && velquor::quadPosition(p).classIndex == k; ++p)
            positions += (positions.empty() ? "" : " / ") + velquor::quadPosition(p).nodes;
    s += "<text class=\"number\" x=\"" + number(ox + 45) + "\" y=\"" + number(oy + 84) + "\">" + std::to_string(k + 1) +
         " (igraph " + std::to_string(info.igraphIsoclass) + ")</text>\n";
    s += "<text class=\"code\" x=\"" + number(ox + 45) + "\" y=\"" + number(oy + 97) + "\">" + info.representative +
         "</text>\n";
    if (!positions.empty())
        s += "<text class=\"positions\" x=\"" + number(ox + 45) + "\" y=\"" + number(oy + 109) + "\">" + positions +
             "</text>\n";
    return s + "</g>\n";
}

std::string drawing() {
    std::string body;
    double y = 0;
    int k = 0;
    while (k < velquor::kQuadClassCount) {
        const std::string skeleton = velquor::quadClass(k).skeleton;
        body += "<text class=\"title\" x=\"8\" y=\"" + number(y + 20) + "\">" + skeleton +
                (velquor::quadClass(k).connected ? "" : " (disconnected: no positions)") + "</text>\n";
        y += kTitleHeight;
        int column = 0;
        for (; k < velquor::kQuadClassCount && skeleton == velquor::quadClass(k).skeleton; ++k) {
            if (column == kColumns) column = 0, y += kRowHeight;
            body += drawClass(k, column++ * kCell, y);
        }
        y += kRowHeight;
    }
    const std::string width = number(kColumns * kCell), height = number(y);
    return "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"" + width + "\" height=\"" + height +
           "\" viewBox=\"0 0 " + width + " " + height + "\">\n"
           "<defs><marker id=\"head\" viewBox=\"0 0 10 10\" refX=\"9\" refY=\"5\" markerWidth=\"6\" markerHeight=\"6\" "
           "orient=\"auto-start-reverse\"><path d=\"M0,0 L10,5 L0,10 z\"/></marker></defs>\n"
           "<style>line{stroke:#222;stroke-width:1.4} text{font:10px sans-serif;text-anchor:middle}"
           " text.node{font:bold 9px sans-serif;fill:white} text.code{font:9px monospace}"
           " text.positions{font:9px sans-serif;fill:#444} text.title{font:bold 14px sans-serif;text-anchor:start}</style>\n"
           "<rect width=\"100%\" height=\"100%\" fill=\"white\"/>\n" +
           body + "</svg>\n";
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: velquor_quad_draw OUT_FILE\n");
        return 2;
    }
    std::FILE* out = std::fopen(argv[1], "w");
    if (!out) return 2;
    const std::string svg = drawing();
    const bool written = std::fwrite(svg.data(), 1, svg.size(), out) == svg.size();
    return std::fclose(out) == 0 && written ? 0 : 2;
}
