// The fault-injection harness shared by the sweeps of the velquor binary (fault_test.cpp)
// and of velquor-profile (profile_fault_test.cpp): a run of a binary with the preloaded
// library of fault_inject.cpp, what the library reports of it, and the list of runs that
// went wrong.
//
// Contract: runInjected runs `program` (empty: the velquor binary) in `dir` with the faults
// of `injection`, standard error merged into the output, and returns its result with the
// library's report; the report files lie beside the directory, never in it, so a listing
// of the directory sees only what the program left there.
#pragma once

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "test_networks.h"

namespace velquor::faulttest {

inline bool canInject() { return std::string(VELQUOR_FAULT_LIBRARY).size() > 0; }

#define SKIP_WITHOUT_INJECTION()                                                                           \
    if (!::velquor::faulttest::canInject()) GTEST_SKIP() << "sanitized build: the fault library cannot be " \
                                                            "preloaded beside the sanitizer's allocator"

// The faults of one run (VELQUOR_FAULTS) and the files they are limited to.
struct Injection {
    std::string faults;
    std::string file;  // empty: every file
};

// What the library reports of a run: the calls of each kind and the faults that fired,
// and the call stack of the first fault ("object offset" lines; where() symbolizes it,
// which takes a while, so only for runs that went wrong).
struct Report {
    bool returned = false;  // main returned
    std::map<std::string, std::pair<uint64_t, uint64_t>> kinds;
    std::string frames;
    std::string binary;  // the program run, whose frames are named
    std::string where() const;
    uint64_t calls(const std::string& kind) const { return kinds.count(kind) ? kinds.at(kind).first : 0; }
    uint64_t fired(const std::string& kind) const { return kinds.count(kind) ? kinds.at(kind).second : 0; }
};

struct FaultRun {
    testing::RunResult run;
    Report report;
};

// The function names of the program's frames, innermost first; frames of other objects
// by their object's name.
inline std::string Report::where() const {
    std::istringstream in(frames);
    std::string object, offset, text, offsets;
    while (in >> object >> offset) {
        if (object == binary)
            offsets += " " + offset;
        else if (offsets.empty())
            text += std::filesystem::path(object).filename().string() + " < ";
    }
    if (offsets.empty()) return text;
    const std::string command = "addr2line -f -C -s -e " + binary + offsets + " 2>/dev/null";
    if (std::FILE* pipe = popen(command.c_str(), "r")) {
        char line[4096];
        for (int x = 0; std::fgets(line, sizeof line, pipe); ++x) {
            if (x % 2 != 0) continue;  // file:line lines
            std::string name(line);
            name.resize(name.find_first_of("(\n") == std::string::npos ? name.size() : name.find_first_of("(\n"));
            text += name + " < ";
        }
        pclose(pipe);
    }
    return text;
}

inline Report readReport(const std::string& path, const std::string& binary) {
    Report report;
    std::ifstream in(path);
    std::string kind;
    uint64_t calls = 0, fired = 0;
    while (in >> kind >> calls >> fired) {
        report.returned = true;
        report.kinds[kind] = {calls, fired};
    }
    report.binary = binary;
    if (testing::fileExists(path + ".where")) report.frames = testing::readFile(path + ".where");
    return report;
}

inline FaultRun runInjected(const testing::TempDir& dir, const std::vector<std::string>& args,
                            const Injection& injection, testing::RunSetup setup = {}) {
    namespace fs = std::filesystem;
    const std::string reportPath = dir.path() + ".report";  // beside the directory, not in it
    fs::remove(reportPath);
    fs::remove(reportPath + ".where");
    setup.env.push_back(std::string("LD_PRELOAD=") + VELQUOR_FAULT_LIBRARY);
    setup.env.push_back("VELQUOR_FAULT_REPORT=" + reportPath);
    setup.env.push_back("VELQUOR_FAULTS=" + injection.faults);
    if (!injection.file.empty()) setup.env.push_back("VELQUOR_FAULT_FILE=" + injection.file);
    setup.mergeErrors = true;
    FaultRun result;
    result.run = testing::runVelquor(dir.path(), args, setup);
    result.report = readReport(reportPath, setup.program.empty() ? std::string(VELQUOR_BINARY) : setup.program);
    fs::remove(reportPath);
    fs::remove(reportPath + ".where");
    return result;
}

// The runs of a sweep that went wrong, one line each.
struct Problems {
    std::vector<std::string> lines;
    void note(const std::string& what, const std::string& wrong, const Report& report) {
        if (wrong.empty()) return;
        const std::string where = report.where();
        lines.push_back(what + ": " + wrong + (where.empty() ? "" : "fault at " + where));
    }
    std::string text() const {
        std::string all;
        for (const std::string& line : lines) all += line + "\n";
        return all;
    }
};

}  // namespace velquor::faulttest
