// The run's two outputs: the diagnostics log and the result file.
//
// Called on the main thread only, by the run sequence.
#pragma once

#include <string>

#include "census/velquor3.h"

namespace velquor {

// Appends "<stamp>: <message>" to "error.log" in the current working directory and prints
// the same line on standard output. The stamp is ctime's text without its line end. When
// the log cannot be opened the line is still printed; nothing else is reported.
void logError(const char* message);

// The input path less its last four characters, plus "_MAT.txt". A path of fewer than
// four characters leaves an empty stem.
std::string resultPath(const std::string& inputPath);

// Writes the 13 class counts of `counter` to the result file of `inputPath`, one line
// "class TAB count" each. False when the file cannot be created or written completely.
bool writeMotifFile(const Velquor3& counter, const std::string& inputPath);

}  // namespace velquor
