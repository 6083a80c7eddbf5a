// The writers of the profile command's results: the census table as TSV, CSV or JSON.
//
// Used by the profile command and by anything else that prints a full census (the MPI
// build). Writers only format: they write to the stream they are given and leave the
// checking of the stream (and the safe replacement of a file) to the caller.
//
// Table layout. One row per triad type: the unconnected 003, 012, 102, then the 13 connected
// classes in class-number order (kTableTypes); the columns are class (1 .. 13, empty for the
// three unconnected types), type and count, counts in decimal at any size. With significance
// against randomised networks the rows also have mean, sd, z, p and sp (the significance
// profile) of the 13 classes: empty for the unconnected types, and z and sp empty where sd
// is 0 (z is not defined). Against the exact U|MAN null every row has mean, sd and z, p is
// empty (nothing is sampled) and sp is that of the 13 classes. TSV and CSV begin with a
// header row; JSON is one object {"input", "nodes", "links", "size", "types": [{"class",
// "type", "count"}, ...]}, with class null for the unconnected types; with randomised
// networks a "random" object {"networks", "switchesPerLink", "seed", "pFloor"} (pFloor =
// 2/(R+1), the smallest p there can be) and mean, sd, z, p, sp in the rows of the 13
// classes (z and sp null where not defined); with U|MAN a "uman" object {"mutual",
// "asymmetric", "null"} (the dyad census), the statistics in every row (p null) and
// "covariance", the 16 x 16 matrix in the rows' type order.
//
// A batch (several networks): TSV and CSV give the long table, every network's rows with
// a network column first, then a blank line and the matrix section: "classes" and the
// classes compared, "left out" and the others (as "9 030C"), a header "correlation" and
// the networks, and one row per network; an undefined r is empty. JSON is {"networks":
// [the single-run objects], "correlation": {"networks", "classes", "leftOut", "r"}}. Each
// network's rows (without the network column) and object are those of its single run.
//
// The 4-node census (--size 4) has one row per class of core/quad_classes.h, 218 rows in
// class-number order, the columns class (1 .. 218), igraph_isoclass (igraph's number of the
// class, 0 .. 217), connected (yes or no), skeleton, representative (12 characters 0/1) and
// count; with significance, mean, sd, z, p and sp of the 199 connected classes (empty for
// the 19 disconnected ones, z and sp empty where not defined). TSV begins with one comment
// line ("# ...") naming the installed atlas that draws the classes (velquor_paths.h); CSV
// has none. JSON: {"input", "nodes", "links", "size": 4, "atlas" (the atlas's path),
// "random"?, "classes": [{"class", "igraph_isoclass", "connected" (true/false),
// "skeleton", "representative", "count", ...}, ...]}, the statistics as for 3 nodes.
#pragma once

#include <ostream>
#include <string>
#include <vector>

#include "core/full_census.h"
#include "core/quad_census.h"
#include "random/profile_correlation.h"
#include "random/significance.h"
#include "random/uman.h"

namespace velquor {

// The types in the order of the census table's rows: 003, 012, 102, then the type of class
// 1, 2, .. 13.
extern const int kTableTypes[kTriadTypeCount];

enum class OutputFormat { Tsv, Csv, Json };

// How the randomised networks of a significance run were made.
struct NullRun {
    double switchesPerLink = kDefaultSwitchesPerLink;
    uint64_t seed = 1;
};

struct CensusReport {
    std::string input;  // the input's name as the user gave it ("-" for standard input)
    FullCensus census;
    const Significance* significance = nullptr;  // of the 13 classes, class 1 first; or null
    NullRun nullRun;
    const UmanSignificance* uman = nullptr;      // the U|MAN statistics (significance then holds their classes), or null
};

// Writes the report in `format`. Does not check the stream.
void writeCensus(std::ostream& out, const CensusReport& report, OutputFormat format);

// Writes the batch of reports and, when not null (a batch with significance), their
// correlation in `format`. Does not check the stream.
void writeBatch(std::ostream& out, const std::vector<CensusReport>& reports, const ProfileCorrelation* correlation,
                OutputFormat format);

// Writes the U|MAN covariance of each report (uman set) as a table: a header "type" and the 16
// types in row order, then one row per type; with several reports a network column first.
// `sep` separates the fields. Does not check the stream.
void writeCovariance(std::ostream& out, const std::vector<CensusReport>& reports, char sep);

struct QuadCensusReport {
    std::string input;  // as in CensusReport
    int64_t nodes = 0;  // the network's nodes
    uint64_t links = 0; // distinct links (a mutual pair is two)
    QuadCounts counts{};
    const Significance* significance = nullptr;  // of the 199 connected classes, class 1 first; or null
    NullRun nullRun;
};

// Writes the 4-node report in `format`. Does not check the stream.
void writeQuadCensus(std::ostream& out, const QuadCensusReport& report, OutputFormat format);

// `text` as a JSON string literal, quotes included, always valid UTF-8: well-formed UTF-8
// sequences as they are, every other byte (and the controls) as \u00XX of its value.
std::string jsonString(const std::string& text);

}  // namespace velquor
