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
#pragma once

#include <ostream>
#include <string>

#include "profile/full_census.h"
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

// `text` as a JSON string literal, quotes included.
std::string jsonString(const std::string& text);

}  // namespace velquor
