// The run's two outputs: the diagnostics log and the result file.
//
// Called on the main thread only, by the run sequence. Neither output allocates memory
// once the result path is known, so both still work when memory has run out, and neither
// leaves a partial file behind: the result file is replaced whole or not at all, and a
// log line is appended whole or not at all.
#pragma once

#include <string>

#include "app/velquor3.h"

namespace velquor {

// Appends "<stamp>: <message>\n" to "error.log" in the current working directory and
// writes the same line to standard output. The stamp is ctime's text without its line
// end. When the log cannot be opened or the line cannot be appended whole (a full disk, a
// file-size limit) the line is still printed, the log is left as it was (one the call
// created is removed again), and nothing else is reported. Does not allocate or throw.
void logError(const char* message);

// The input path less its last four characters, plus "_MAT.txt". A path of fewer than
// four characters leaves an empty stem. Throws std::bad_alloc.
std::string resultPath(const std::string& inputPath);

enum class WriteOutcome {
    Written,   // the result file holds the new counts
    Failed,    // it could not be written; any earlier result file is unchanged
    NoMemory,  // the same, because memory (or kernel memory for a file) ran out
};

// Writes the 13 class counts of `counter` to the result file of `inputPath`, one line
// "class TAB count" each, by writing a temporary file in the result's directory, flushing
// it to the device, closing it and renaming it over the result path. A reader of the
// result path sees the earlier file or the new one, never a part; on any failure the
// temporary file is removed. An existing regular result file keeps its permission bits.
// A write beyond the process's file-size limit fails (EFBIG) only when SIGXFSZ is
// ignored, as the run sequence does. Does not throw.
WriteOutcome replaceResultFile(const Velquor3& counter, const std::string& inputPath);

// replaceResultFile, answering whether the file was written.
bool writeMotifFile(const Velquor3& counter, const std::string& inputPath);

}  // namespace velquor
