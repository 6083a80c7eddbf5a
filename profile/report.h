// The writers of the profile command's results: the census table as TSV, CSV or JSON.
//
// Used by the profile command and by anything else that prints a full census (the MPI
// build). Writers only format: they write to the stream they are given and leave the
// checking of the stream (and the safe replacement of a file) to the caller.
//
// Table layout. One row per triad type in the customary order (003, 012, 102, 021D, ...);
// the columns are class (1 .. 13, empty for the three unconnected types), type and count,
// counts in decimal at any size. TSV and CSV begin with a header row; JSON is one object
// {"input", "nodes", "links", "size", "types": [{"class", "type", "count"}, ...]} with
// class null for the unconnected types.
#pragma once

#include <ostream>
#include <string>

#include "profile/full_census.h"

namespace velquor {

enum class OutputFormat { Tsv, Csv, Json };

struct CensusReport {
    std::string input;  // the input's name as the user gave it ("-" for standard input)
    FullCensus census;
};

// Writes the report in `format`. Does not check the stream.
void writeCensus(std::ostream& out, const CensusReport& report, OutputFormat format);

// `text` as a JSON string literal, quotes included.
std::string jsonString(const std::string& text);

}  // namespace velquor
