// The writers of the profile command's results: the census table as TSV, CSV or JSON.
//
// Used by the profile command and by anything else that prints a full census (the MPI
// build). Writers only format: they write to the stream they are given and leave the
// checking of the stream (and the safe replacement of a file) to the caller.
//
// Table layout. One row per triad type in the customary order (003, 012, 102, 021D, ...);
// the columns are class (1 .. 13, empty for the three unconnected types), type and count,
// counts in decimal at any size. With significance against randomised networks the rows
// also have mean, sd, z, p and sp (the significance profile) of the 13 classes: empty for
// the unconnected types, and z and sp empty where sd is 0 (z is not defined). TSV and CSV
// begin with a header row; JSON is one object {"input", "nodes", "links", "size",
// "types": [{"class", "type", "count"}, ...]}, with class null for the unconnected types,
// and with significance a "random" object {"networks", "switchesPerLink", "seed"} and
// mean, sd, z, p, sp in the rows of the 13 classes (z and sp null where not defined).
//
// The 4-node census (--size 4) has one row per class of core/quad_classes.h, 218 rows in
// class-number order, the columns class (1 .. 218), connected (yes or no), skeleton,
// representative (12 characters 0/1) and count; with significance, mean, sd, z, p and sp
// of the 199 connected classes (empty for the 19 disconnected ones, z and sp empty where
// not defined). JSON: {"input", "nodes", "links", "size": 4, "random"?, "classes":
// [{"class", "connected" (true/false), "skeleton", "representative", "count", ...}, ...]},
// the statistics as for 3 nodes.
#pragma once

#include <ostream>
#include <string>

#include "core/full_census.h"
#include "core/quad_census.h"
#include "random/significance.h"

namespace velquor {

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
};

// Writes the report in `format`. Does not check the stream.
void writeCensus(std::ostream& out, const CensusReport& report, OutputFormat format);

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
