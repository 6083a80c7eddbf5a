// The significance profile chart (layout in the header). All geometry is in SVG user
// units of a fixed 800 x 500 canvas.
#include "profile/plot_svg.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "core/census.h"
#include "profile/svg_text.h"

namespace velquor {

namespace {

using svg::escaped;
using svg::num;

// The chart's geometry in SVG user units. kSlot is the width of one class: the 690 units between
// the left and right margins, split evenly over kClassCount classes.
constexpr double kWidth = 800, kHeight = 500;
constexpr double kLeft = 80, kRight = 30, kTop = 60, kPlotHeight = 250;
constexpr double kSlot = (kWidth - kLeft - kRight) / kClassCount;
// 60 + 250 + 55 = 365, so the triads sit below the plot area, which ends at y = 310.
constexpr double kTriadY = kTop + kPlotHeight + 55;  // centre of the triad drawings
constexpr double kNodeRadius = 3.5;
// Row r of the legend (from 0) has its baseline at 494 + 20·(r + 1): the first row is at 514. This
// is why significancePlotSvg makes the canvas 20 taller for each row.
constexpr double kLegendTop = kHeight - 6, kLegendRow = 20;  // the legend's first row, below the axis label
constexpr int kLegendColumns = 4;

// The lines' colours, taken in turn (a colour-blind-safe palette).
constexpr const char* kColours[] = {"#1f5fa8", "#d55e00", "#009e73", "#cc79a7", "#e69f00",
                                    "#56b4e9", "#7a5195", "#444444", "#b8860b", "#8c2d04"};
// Ten colours. Network x takes colour x % 10, so the eleventh network repeats the first network's
// colour.
constexpr size_t kColourCount = sizeof kColours / sizeof kColours[0];

// Triad-code bit of each ordered pair (from, to) of positions i = 0, j = 1, k = 2.
constexpr int kPairBit[3][3] = {{0, 128, 64}, {32, 0, 8}, {4, 2, 0}};

// Class c is centred in slot c - 1: class 1 at 80 + kSlot/2, and each next class kSlot further
// right.
double xOfClass(int c) { return kLeft + (c - 0.5) * kSlot; }
// Maps 1 to the plot's top (y 60), 0 to 185 and -1 to 310. For example, 0.5 gives 60 + 0.25·250 =
// 122.5. Values outside -1 .. 1 are clamped to the nearest edge.
double yOfValue(double v) { return kTop + (1 - std::clamp(v, -1.0, 1.0)) / 2 * kPlotHeight; }

// The largest triad code of class c: with node i drawn on top it gives the customary
// pictures (the out-star and the feed-forward loop from the top node, the cycle i j k).
int codeOfClass(int c) {
    // The scan runs downward, so the first match is the largest code of class c. It returns 0 when
    // no code above 0 has that class, and then triadDrawing draws the nodes with no links.
    for (int code = kCodeCount - 1; code > 0; --code)
        if (motifClassOfCode(code) == c) return code;
    return 0;
}

// The content is escaped, but `attributes` is inserted as given, so callers pass well-formed
// attribute text.
std::string text(double x, double y, const std::string& content, const std::string& attributes = "") {
    return "<text x=\"" + num(x) + "\" y=\"" + num(y) + "\" " + attributes + ">" + escaped(content) + "</text>\n";
}

std::string line(double x1, double y1, double x2, double y2, const std::string& attributes) {
    return "<line x1=\"" + num(x1) + "\" y1=\"" + num(y1) + "\" x2=\"" + num(x2) + "\" y2=\"" + num(y2) + "\" " +
           attributes + "/>\n";
}

// Class c's triad: node i on top, j lower left, k lower right; each linked pair one line,
// with a head at the end of each link (both ends for a mutual pair).
std::string triadDrawing(int c) {
    const double cx = xOfClass(c);
    // Node i is 17 units above the row's centre; j and k are 14 below it and 18 to the left and
    // right.
    const double px[3] = {cx, cx - 18, cx + 18}, py[3] = {kTriadY - 17, kTriadY + 14, kTriadY + 14};
    const int code = codeOfClass(c);
    std::string svg;
    for (int a = 0; a < 3; ++a)
        for (int b = a + 1; b < 3; ++b) {
            // kPairBit[a][b] is the bit of a link from position a to position b, and
            // kPairBit[b][a] the bit of the reverse link.
            const bool forward = (code & kPairBit[a][b]) != 0, backward = (code & kPairBit[b][a]) != 0;
            if (!forward && !backward) continue;
            // A link present only backward is drawn from b to a, so that its single head points at
            // its target. A mutual pair is drawn from a to b.
            const int from = forward ? a : b, to = forward ? b : a;
            const double dx = px[to] - px[from], dy = py[to] - py[from], length = std::hypot(dx, dy);
            // Both ends are pulled in by the node radius plus 2 along the link, so the heads stop
            // short of the circles. The three positions are distinct, so `length` is never 0.
            const double gap = kNodeRadius + 2, ux = dx / length * gap, uy = dy / length * gap;
            std::string marks = "marker-end=\"url(#head)\"";
            // The tail marker's path points the other way, so a mutual link shows a head at each
            // end.
            if (forward && backward) marks += " marker-start=\"url(#tail)\"";
            svg += line(px[from] + ux, py[from] + uy, px[to] - ux, py[to] - uy, "class=\"link\" " + marks);
        }
    for (int v = 0; v < 3; ++v)
        svg += "<circle cx=\"" + num(px[v]) + "\" cy=\"" + num(py[v]) + "\" r=\"" + num(kNodeRadius) + "\" class=\"node\"/>\n";
    svg += text(cx, kTriadY + 36, std::to_string(c), "class=\"small\" text-anchor=\"middle\"");
    svg += text(cx, kTriadY + 50, triadTypeName(c), "class=\"small\" text-anchor=\"middle\"");
    return svg;
}

// `height` grows with the legend. Both markers use user-space units, and orient="auto" turns them
// along the line. refX 6 puts the head's tip at the end of the line, and refX 0 puts the tail's
// tip at its start.
std::string header(const std::string& title, double height) {
    return "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"" + num(kWidth) + "\" height=\"" + num(height) +
           "\" viewBox=\"0 0 " + num(kWidth) + " " + num(height) + "\" font-family=\"sans-serif\">\n"
           "<title>" + escaped(title) + "</title>\n"
           "<defs>\n"
           "<marker id=\"head\" viewBox=\"0 0 6 6\" refX=\"6\" refY=\"3\" markerWidth=\"7\" markerHeight=\"7\" "
           "markerUnits=\"userSpaceOnUse\" orient=\"auto\"><path d=\"M0,0 L6,3 L0,6 z\" fill=\"#333\"/></marker>\n"
           "<marker id=\"tail\" viewBox=\"0 0 6 6\" refX=\"0\" refY=\"3\" markerWidth=\"7\" markerHeight=\"7\" "
           "markerUnits=\"userSpaceOnUse\" orient=\"auto\"><path d=\"M6,0 L0,3 L6,6 z\" fill=\"#333\"/></marker>\n"
           "</defs>\n"
           "<style>.link{stroke:#333;stroke-width:1.2}.node{fill:#333}.grid{stroke:#ddd;stroke-width:1}"
           ".zero{stroke:#666;stroke-width:1.5}.profile{fill:none;stroke-width:2.2}"
           ".undefined{fill:white;stroke-width:1.5}.key{fill:white;stroke:#999;stroke-width:1.5}"
           ".small{font-size:11px;fill:#333}.label{font-size:13px;fill:#222}.title{font-size:16px;fill:#111}</style>\n"
           "<rect width=\"100%\" height=\"100%\" fill=\"white\"/>\n";
}

std::string axes() {
    std::string svg;
    // The exact comparison with 0.0 is sound because v takes only these literal values. %g prints
    // the ticks as -1, -0.5, 0, 0.5 and 1.
    for (double v : {-1.0, -0.5, 0.0, 0.5, 1.0}) {
        svg += line(kLeft, yOfValue(v), kWidth - kRight, yOfValue(v), v == 0.0 ? "class=\"zero\"" : "class=\"grid\"");
        char tick[16];
        std::snprintf(tick, sizeof tick, "%g", v);
        svg += text(kLeft - 8, yOfValue(v) + 4, tick, "class=\"small\" text-anchor=\"end\"");
    }
    const double midY = kTop + kPlotHeight / 2;
    // The label is rotated about its own anchor (24, midY), so it reads bottom to top, centred on
    // the plot area.
    svg += text(24, midY, "normalised z-score (SP)",
                "class=\"label\" text-anchor=\"middle\" transform=\"rotate(-90 24 " + num(midY) + ")\"");
    svg += text((kLeft + kWidth - kRight) / 2, kHeight - 12, "motif class (triad type)", "class=\"label\" text-anchor=\"middle\"");
    return svg;
}

// One network's line, its points and its open circles, in `colour`.
std::string profileLine(const PlotLine& network, const std::string& colour) {
    std::string svg, points;
    // `flush` turns the current run of defined classes into one polyline and empties the run. An
    // undefined class therefore splits a network's line into separate pieces.
    auto flush = [&] {
        if (!points.empty()) svg += "<polyline class=\"profile\" stroke=\"" + colour + "\" points=\"" + points + "\"/>\n";
        points.clear();
    };
    for (int c = 1; c <= kClassCount; ++c) {
        const size_t x = static_cast<size_t>(c - 1);
        // The loop indexes defined and profile by class, so both must hold at least kClassCount
        // entries.
        if (!network.defined[x]) {
            flush();
            continue;
        }
        points += (points.empty() ? "" : " ") + num(xOfClass(c)) + "," + num(yOfValue(network.profile[x]));
    }
    flush();
    // The second pass puts a circle on every class, drawn after the lines so that it sits on top.
    // An undefined class gets a white-filled circle on the zero line, outlined in the network's
    // colour.
    for (int c = 1; c <= kClassCount; ++c) {
        const size_t x = static_cast<size_t>(c - 1);
        const bool defined = network.defined[x];
        svg += "<circle cx=\"" + num(xOfClass(c)) + "\" cy=\"" + num(defined ? yOfValue(network.profile[x]) : yOfValue(0)) +
               "\" r=\"4\" " + (defined ? "class=\"point\" fill=\"" : "class=\"undefined\" stroke=\"") + colour + "\"/>\n";
    }
    return svg;
}

// The legend has one entry more than there are networks: the "z undefined" key. The count is
// rounded up to whole rows of four. For example, 3 networks give 4 entries (1 row), and 4 networks
// give 5 entries (2 rows).
int legendRows(size_t lines) { return static_cast<int>((lines + 1 + kLegendColumns - 1) / kLegendColumns); }

// The legend: each network's line and name, then the open circle of an undefined z.
std::string legend(const std::vector<PlotLine>& lines) {
    const double column = (kWidth - kLeft - kRight) / kLegendColumns;
    std::string svg;
    // The loop runs through lines.size() inclusive; the last pass draws the key. Entry x goes in
    // column x % 4 of row x / 4.
    for (size_t x = 0; x <= lines.size(); ++x) {
        const double left = kLeft + static_cast<double>(x % kLegendColumns) * column;
        const double y = kLegendTop + static_cast<double>(x / kLegendColumns + 1) * kLegendRow;
        if (x < lines.size()) {
            svg += line(left, y - 4, left + 24, y - 4, std::string("stroke=\"") + kColours[x % kColourCount] + "\" stroke-width=\"2.2\"");
            std::string name = lines[x].name;
            // A name longer than 24 characters is cut to its first 23 followed by "~", 24
            // characters in all.
            if (name.size() > 24) name = name.substr(0, 23) + "~";
            svg += text(left + 30, y, name, "class=\"small\"");
        } else {
            svg += "<circle cx=\"" + num(left + 12) + "\" cy=\"" + num(y - 4) + "\" r=\"4\" class=\"key\"/>\n";
            svg += text(left + 30, y, "z undefined", "class=\"small\"");
        }
    }
    return svg;
}

}  // namespace

std::string significancePlotSvg(const std::string& title, const std::vector<PlotLine>& lines) {
    // With 2 networks: 1 legend row, so the height is 500 + 20 + 6 = 526.
    const double height = kHeight + kLegendRow * legendRows(lines.size()) + 6;
    std::string svg = header(title, height) + axes();
    svg += text(kWidth / 2, 30, title, "class=\"title\" text-anchor=\"middle\"");
    // The networks are drawn in order, so a later network's line lies over an earlier one's. The
    // triads and the legend come after them.
    for (size_t x = 0; x < lines.size(); ++x) svg += profileLine(lines[x], kColours[x % kColourCount]);
    for (int c = 1; c <= kClassCount; ++c) svg += triadDrawing(c);
    return svg + legend(lines) + "</svg>\n";
}

}  // namespace velquor
