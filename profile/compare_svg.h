// The correlation matrix of a batch's significance profiles as an SVG heatmap, for the
// profile command's --compare.
//
// Layout: one square cell per pair of networks, rows and columns in `order` (the
// average-linkage order, so alike networks sit side by side), coloured from blue (r = -1)
// through white (0) to red (1), with r to two decimals on the cell (grey "n/a" where r is
// undefined); the networks' names to the left of the rows and above the columns (turned),
// a colour key, the classes compared and a title. The canvas grows with the networks:
// 40 units a cell.
#pragma once

#include <string>
#include <vector>

#include "random/profile_correlation.h"

namespace velquor {

// The heatmap of `correlation` over the networks named `names` (plain text, escaped here),
// drawn in `order` (a permutation of 0 .. n-1). Allocates; does not print.
std::string correlationHeatmapSvg(const std::string& title, const std::vector<std::string>& names,
                                  const ProfileCorrelation& correlation, const std::vector<int>& order);

}  // namespace velquor
