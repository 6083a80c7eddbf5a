// The significance profile as an SVG line chart, for the profile command's --plot (and
// for anything else that shows a triad significance profile).
//
// Layout: the 13 motif classes along the x axis, each drawn under its position as a small
// triad (its three nodes and their links as arrows, a mutual link with a head at each
// end, from the class's smallest triad code) with its class number and type name; the
// profile values (normalised z-scores, within -1 .. 1) on the y axis with grid lines, a
// stronger zero line, axis labels and a title. One line per network, each in its own
// colour; classes whose z is not defined break a network's line and are marked on the zero
// line by an open circle in its colour. Below the axis, a legend: one entry per network
// (its line and name) and the open circle, "z undefined". The canvas is 800 wide and 500
// high plus 20 per legend row (four entries a row).
#pragma once

#include <string>
#include <vector>

namespace velquor {

struct PlotLine {
    std::string name;               // the legend's text
    std::vector<double> profile;    // of the 13 classes, class 1 first
    std::vector<bool> defined;      // false where z is not defined
};

// The SVG document of the profiles. `title` and the names are plain text (escaped here).
// Allocates; does not print.
std::string significancePlotSvg(const std::string& title, const std::vector<PlotLine>& lines);

}  // namespace velquor
