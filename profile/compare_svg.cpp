// The correlation heatmap (layout in the header). Geometry in SVG user units.
#include "profile/compare_svg.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "core/census.h"
#include "profile/svg_text.h"

namespace velquor {

namespace {

using svg::escaped;
using svg::num;

// kTop leaves room above the grid for the title, the classes line and the column names turned
// upwards, and kLeft leaves room for the row names; the key is kKeyWidth by kKeyHeight units.
constexpr double kCell = 40, kTop = 190, kLeft = 200, kKeyWidth = 16, kKeyHeight = 200;
constexpr size_t kNameLength = 28;

// Keeps the part after the last '/'; with no '/', rfind gives npos and npos + 1 wraps to 0, so the
// whole path is kept. A base over 28 characters becomes its first 27 plus "~", so every label is
// at most 28 characters long.
std::string shortName(const std::string& path) {
    const std::string base = path.substr(path.rfind('/') + 1);
    return base.size() > kNameLength ? base.substr(0, kNameLength - 1) + "~" : base;
}

// White at 0, blue towards -1, red towards 1.
std::string colourOf(double r) {
    // Grey for an undefined r; otherwise each channel moves linearly from 255 towards the far
    // colour by |r|. For r = 0.5 the red end gives 216, 139 and 149, that is "#d88b95". The clamp
    // keeps every channel in 0..255, so the text always fits the 8-byte buffer.
    if (std::isnan(r)) return "#eeeeee";
    const double t = std::clamp(std::fabs(r), 0.0, 1.0);
    const int far[3] = {r < 0 ? 33 : 178, r < 0 ? 102 : 24, r < 0 ? 172 : 43};
    char text[8];
    std::snprintf(text, sizeof text, "#%02x%02x%02x", static_cast<int>(255 + (far[0] - 255) * t),
                  static_cast<int>(255 + (far[1] - 255) * t), static_cast<int>(255 + (far[2] - 255) * t));
    return text;
}

// The content is escaped but the attributes go in as given, so callers pass only fixed attribute
// text and numbers made by num.
std::string text(double x, double y, const std::string& content, const std::string& attributes) {
    return "<text x=\"" + num(x) + "\" y=\"" + num(y) + "\" " + attributes + ">" + escaped(content) + "</text>\n";
}

// The fill goes in as given and comes from colourOf, so it is always a "#rrggbb" value.
std::string rect(double x, double y, double w, double h, const std::string& fill) {
    return "<rect x=\"" + num(x) + "\" y=\"" + num(y) + "\" width=\"" + num(w) + "\" height=\"" + num(h) +
           "\" fill=\"" + fill + "\"/>\n";
}

// Twenty bands from top to bottom whose centres run from r = 0.95 (s = 0) to r = -0.95 (s = 19).
// Each band is half a unit taller than its step, so it overlaps the next band. The labels sit at y
// + (1 - r) / 2 * 200: 1 at the top, 0 at 100 and -1 at 200, each shifted 4 units down to its
// baseline.
std::string key(double x, double y) {
    std::string svg;
    const int steps = 20;
    for (int s = 0; s < steps; ++s) {
        const double r = 1 - 2.0 * (s + 0.5) / steps;
        svg += rect(x, y + s * kKeyHeight / steps, kKeyWidth, kKeyHeight / steps + 0.5, colourOf(r));
    }
    for (double r : {1.0, 0.0, -1.0})
        svg += text(x + kKeyWidth + 6, y + (1 - r) / 2 * kKeyHeight + 4, r == 1.0 ? "1" : r == 0.0 ? "0" : "-1",
                    "class=\"small\"");
    svg += text(x, y - 10, "r", "class=\"label\"");
    return svg;
}

// Lists the classes compared, then the left-out classes with their triad names, and does so only
// when there are any left out.
std::string classesLine(const ProfileCorrelation& k) {
    std::string line = "over classes";
    for (int c : k.classes) line += " " + std::to_string(c);
    if (!k.leftOut.empty()) {
        line += "; left out (z undefined):";
        for (int c : k.leftOut) line += " " + std::to_string(c) + " (" + triadTypeName(c) + ")";
    }
    return line;
}

}  // namespace

// The canvas is at least 640 units wide and at least tall enough for the key. For 3 networks the
// width is max(200 + 120 + 90, 640) = 640 and the height is max(190 + 120 + 50, 440) = 440.
std::string correlationHeatmapSvg(const std::string& title, const std::vector<std::string>& names,
                                  const ProfileCorrelation& correlation, const std::vector<int>& order) {
    const double n = static_cast<double>(order.size());
    const double width = std::max(kLeft + n * kCell + 90, 640.0), height = std::max(kTop + n * kCell + 50, kTop + kKeyHeight + 50);
    std::string svg = "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"" + num(width) + "\" height=\"" + num(height) +
                      "\" viewBox=\"0 0 " + num(width) + " " + num(height) + "\" font-family=\"sans-serif\">\n<title>" +
                      escaped(title) + "</title>\n<style>.small{font-size:11px;fill:#333}.label{font-size:13px;fill:#222}"
                      ".title{font-size:16px;fill:#111}.value{font-size:11px;text-anchor:middle}</style>\n"
                      "<rect width=\"100%\" height=\"100%\" fill=\"white\"/>\n";
    svg += text(width / 2, 28, title, "class=\"title\" text-anchor=\"middle\"");
    svg += text(width / 2, 48, classesLine(correlation), "class=\"small\" text-anchor=\"middle\"");
    // Rows and columns share `order`, so each pass draws row `row`'s name at the left and column
    // `row`'s turned name at the top.
    for (size_t row = 0; row < order.size(); ++row) {
        // `a` is the network at position `row`; names and correlation.r are indexed by network,
        // not by position.
        const size_t a = static_cast<size_t>(order[row]);
        const double y = kTop + static_cast<double>(row) * kCell;
        svg += text(kLeft - 8, y + kCell / 2 + 4, shortName(names[a]), "class=\"label\" text-anchor=\"end\"");
        // The column name is centred on its column and rotated -60 degrees about its own anchor,
        // so it rises up and to the right from just above the grid.
        const double x = kLeft + static_cast<double>(row) * kCell + kCell / 2;
        svg += text(x, kTop - 8, shortName(names[a]),
                    "class=\"label\" transform=\"rotate(-60 " + num(x) + " " + num(kTop - 8) + ")\"");
        for (size_t col = 0; col < order.size(); ++col) {
            // Cell (row, col) shows r between the networks at those two positions, which keeps the
            // matrix symmetric on screen when r is symmetric.
            const double r = correlation.r[a][static_cast<size_t>(order[col])];
            const double cx = kLeft + static_cast<double>(col) * kCell;
            svg += rect(cx, y, kCell - 1, kCell - 1, colourOf(r));
            char value[16];
            // "%.2f" of a value in [-1, 1] fits in 16 bytes; a NaN is printed but replaced by
            // "n/a" on the next line.
            std::snprintf(value, sizeof value, "%.2f", r);
            // Cells with |r| above 0.6 get white digits, since colourOf makes them dark there.
            svg += text(cx + kCell / 2, y + kCell / 2 + 4, std::isnan(r) ? "n/a" : value,
                        std::string("class=\"value\" fill=\"") + (!std::isnan(r) && std::fabs(r) > 0.6 ? "white" : "#222") + "\"");
        }
    }
    // The key stands 30 units right of the last column, with its top level with the grid's top.
    svg += key(kLeft + n * kCell + 30, kTop);
    return svg + "</svg>\n";
}

}  // namespace velquor
