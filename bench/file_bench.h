// The benchmark of one link-list file: read, count (sequential and parallel), write and
// the literal walk, with every count checked against the others before it is reported.
#pragma once

#include <array>
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "timing.h"

namespace velquor::bench {

struct BenchOptions {
    int minRuns = 3;           // runs of every figure; 5 where one run takes under a second
    double walkLimit = 120.0;  // longest predicted walk that is run, in seconds
    bool walk = true;          // false: never run the walk
    std::string scratchDir;    // where the result files of the write phase go
};

struct FileFigures {
    std::string path;
    std::string name;            // file name without directory
    uint64_t bytes = 0;
    uint64_t lines = 0;          // lines of the file (the comparison reader's first pass)
    int32_t nodes = 0;           // N, largest node number + 1
    int32_t active = 0;          // nodes with a link
    uint64_t linkedPairs = 0;    // node pairs with a link either way
    bool dense = false;          // the reader gave the counter a dense matrix
    int threads = 0;             // processors of the parallel census

    Samples read, pairsOnly, baseline, wc, tableBuild;  // reading phase, side by side
    Samples count, parallel;                 // counting phase, side by side
    Samples write;                           // writing the result file
    std::vector<Samples> shares;             // countShare of each share of the parallel plan, one by one
    Samples walk;                            // the literal walk, where it runs

    double walkScan = 0.0;       // the walk's fixed cost (its active-node scan)
    double walkPredicted = 0.0;  // predicted seconds of one whole walk
    double walkChecked = 0.0;    // triples on which the walk's codes were compared (all 512)
    double walkTriples = 0.0;    // A(A-1)(A-2)/6
    std::string walkNote;        // why the walk did not run

    std::array<int64_t, 13> motifs{};
    std::string failure;         // non-empty when counts disagree or a phase failed
};

FileFigures benchFile(const std::string& path, const BenchOptions& options);

// The tables of a set of files: timings, reading throughput and the class counts.
void printTables(const std::vector<FileFigures>& files, std::FILE* out);

}  // namespace velquor::bench
