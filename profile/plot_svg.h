// The significance profile as an SVG line chart, for the profile command's --plot (and
// for anything else that shows a triad significance profile).
//
// Layout: the 13 motif classes along the x axis, each drawn under its position as a small
// triad (its three nodes and their links as arrows, a mutual link with a head at each
// end, from the class's smallest triad code) with its class number and type name; the
// profile values (normalised z-scores, within -1 .. 1) on the y axis with grid lines, a
// stronger zero line, axis labels and a title. Classes whose z is not defined break the
// line and are marked on the axis by an open circle.
#pragma once

#include <string>
#include <vector>

namespace velquor {

// The SVG document of the profile of the 13 classes (class 1 first); `defined[c]` false
// where z is not defined. `title` is plain text (escaped here). Allocates; does not print.
std::string significancePlotSvg(const std::string& title, const std::vector<double>& profile,
                                const std::vector<bool>& defined);

}  // namespace velquor
