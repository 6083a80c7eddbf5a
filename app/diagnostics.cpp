// The diagnostics log and the result file (see diagnostics.h).
#include "app/diagnostics.h"

#include <cinttypes>
#include <cstdio>
#include <cstring>
#include <ctime>

namespace velquor {

void logError(const char* message) {
    const std::time_t now = std::time(nullptr);
    char stamp[64] = "";
    if (const char* text = std::ctime(&now)) {
        std::strncpy(stamp, text, sizeof stamp - 1);
        const size_t length = std::strlen(stamp);
        if (length > 0) stamp[length - 1] = '\0';  // ctime's line end
    }
    if (std::FILE* log = std::fopen("error.log", "at")) {
        std::fprintf(log, "%s: %s\n", stamp, message);
        std::fclose(log);
    }
    std::printf("%s: %s\n", stamp, message);
    std::fflush(stdout);
}

std::string resultPath(const std::string& inputPath) {
    const size_t stem = inputPath.size() >= 4 ? inputPath.size() - 4 : 0;
    return inputPath.substr(0, stem) + "_MAT.txt";
}

bool writeMotifFile(const Velquor3& counter, const std::string& inputPath) {
    std::FILE* out = std::fopen(resultPath(inputPath).c_str(), "wt");
    if (!out) return false;
    bool ok = true;
    for (int c = 1; c <= 13; ++c)
        ok = std::fprintf(out, "%d\t%" PRId64 "\n", c, counter.motifCounts[c - 1]) > 0 && ok;
    ok = std::fflush(out) == 0 && !std::ferror(out) && ok;
    return std::fclose(out) == 0 && ok;
}

}  // namespace velquor
