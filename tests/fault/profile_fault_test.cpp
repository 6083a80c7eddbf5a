// velquor-profile under injected allocation failures: each allocation of a run made to
// fail in turn by the preloaded library of fault_inject.cpp, alone and with every later
// allocation too, for each kind of run the command makes (census, significance, node
// roles, plot, 4-node census, JSON, gzip input).
//
// Every run must end in one of two ways: status 0 with every output file byte for byte
// the one a run without faults writes and nothing printed, or status 1 with exactly the
// line "velquor-profile: not enough memory" and every output file as it was before the
// run. Never a signal, and no other file left in the scratch folder (no temporary
// ".NAME.tmp-..." file).
#include <gtest/gtest.h>
#include <zlib.h>

#include <algorithm>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "fault_harness.h"
#include "test_networks.h"

namespace velquor {
namespace {

using faulttest::FaultRun;
using faulttest::Problems;
using faulttest::runInjected;

const char* const kNoMemory = "velquor-profile: not enough memory\n";
const char* const kEarlier = "an earlier result\n";  // every output file before each run

struct ProfileCase {
    const char* name;
    std::vector<std::string> flags;    // besides -q -t 1 -o out.txt net.txt
    std::vector<std::string> outputs;  // the files the run writes, out.txt first
    bool gzip = false;                 // net.txt gzip-compressed
};

const ProfileCase kProfileCases[] = {
    {"census", {}, {"out.txt"}},
    {"--random 2", {"--random", "2"}, {"out.txt"}},
    {"--node-roles", {"--node-roles", "roles.tsv"}, {"out.txt", "roles.tsv"}},
    {"--random 2 --plot", {"--random", "2", "--plot", "plot.svg"}, {"out.txt", "plot.svg"}},
    {"--size 4", {"--size", "4"}, {"out.txt"}},
    {"--size 4 --node-roles", {"--size", "4", "--node-roles", "roles.tsv"}, {"out.txt", "roles.tsv"}},
    {"--format json", {"--format", "json"}, {"out.txt"}},
    {"census of gzip input", {}, {"out.txt"}, true},
};

// `text` as a gzip file holds it.
std::string gzipped(const std::string& text) {
    z_stream z{};
    if (deflateInit2(&z, 6, Z_DEFLATED, 16 + MAX_WBITS, 8, Z_DEFAULT_STRATEGY) != Z_OK) return "";
    std::string out(deflateBound(&z, static_cast<uLong>(text.size())) + 32, '\0');
    z.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(text.data()));
    z.avail_in = static_cast<uInt>(text.size());
    z.next_out = reinterpret_cast<Bytef*>(out.data());
    z.avail_out = static_cast<uInt>(out.size());
    const bool done = deflate(&z, Z_FINISH) == Z_STREAM_END;
    out.resize(done ? z.total_out : 0);
    deflateEnd(&z);
    return out;
}

// One thread, so that a run makes the same allocations every time.
std::vector<std::string> argsOf(const ProfileCase& c) {
    std::vector<std::string> args = {"-q", "-t", "1", "-o", "out.txt"};
    args.insert(args.end(), c.flags.begin(), c.flags.end());
    args.push_back("net.txt");
    return args;
}

// A scratch folder holding the input and the earlier content of each output file.
struct Scene {
    testing::TempDir dir;
    Scene(const std::string& input, const ProfileCase& c) {
        testing::writeFile(dir.file("net.txt"), c.gzip ? gzipped(input) : input);
        for (const std::string& out : c.outputs) testing::writeFile(dir.file(out), kEarlier);
    }
    std::map<std::string, std::string> outputs(const ProfileCase& c) const {
        std::map<std::string, std::string> contents;
        for (const std::string& out : c.outputs) contents[out] = testing::readFile(dir.file(out));
        return contents;
    }
};

testing::RunSetup profileSetup() {
    testing::RunSetup setup;
    setup.program = VELQUOR_PROFILE_BINARY;
    return setup;
}

// What is wrong with a run; empty when nothing is.
std::string judge(const Scene& scene, const ProfileCase& c, const testing::RunResult& run,
                  const std::map<std::string, std::string>& expected) {
    std::set<std::string> allowed = {"net.txt"};
    allowed.insert(c.outputs.begin(), c.outputs.end());
    std::ostringstream wrong;
    const std::map<std::string, std::string> outputs = scene.outputs(c);
    if (run.status == 0) {
        for (const auto& [name, content] : outputs)
            if (content != expected.at(name)) wrong << "status 0 with a wrong " << name << ": \"" << content.substr(0, 40) << "\"; ";
        if (!run.output.empty()) wrong << "status 0 printed \"" << run.output.substr(0, 200) << "\"; ";
    } else if (run.status == 1) {
        if (run.output != kNoMemory) wrong << "status 1 printed \"" << run.output.substr(0, 200) << "\"; ";
        for (const auto& [name, content] : outputs)
            if (content != kEarlier) wrong << "status 1 changed " << name << " to \"" << content.substr(0, 40) << "\"; ";
    } else {
        wrong << "status " << run.status << ", output \"" << run.output.substr(0, 200) << "\"; ";
    }
    for (const std::string& file : testing::listing(scene.dir.path()))
        if (!allowed.count(file)) wrong << "left " << file << "; ";
    return wrong.str();
}

// The allocations to fail among `total`: the first 100 each, then about 100 more spread
// evenly over the rest (the same ones every time), and the last.
std::vector<uint64_t> chosenAllocations(uint64_t total) {
    std::vector<uint64_t> chosen;
    for (uint64_t k = 1; k <= std::min<uint64_t>(total, 100); ++k) chosen.push_back(k);
    if (total > 100) {
        const uint64_t stride = std::max<uint64_t>(1, (total - 100) / 100);
        for (uint64_t k = 100 + stride; k < total; k += stride) chosen.push_back(k);
        chosen.push_back(total);
    }
    return chosen;
}

// Each chosen allocation fails alone, and with every later one (which the message must
// survive), in each kind of run.
TEST(ProfileFaultSweep, EveryAllocationFails) {
    SKIP_WITHOUT_INJECTION();
    const std::string input = testing::readFile(testing::testData("ecoli-transcription.txt"));
    Problems problems;
    for (const ProfileCase& c : kProfileCases) {
        Scene cleanScene(input, c);
        const FaultRun clean = runInjected(cleanScene.dir, argsOf(c), {"", ""}, profileSetup());
        ASSERT_EQ(clean.run.status, 0) << c.name << ": " << clean.run.output;
        ASSERT_TRUE(clean.report.returned) << c.name;
        const std::map<std::string, std::string> expected = cleanScene.outputs(c);
        for (const auto& [name, content] : expected) ASSERT_NE(content, kEarlier) << c.name << ": " << name;
        const uint64_t total = clean.report.calls("alloc");
        EXPECT_GT(total, 10u) << c.name;
        for (uint64_t k : chosenAllocations(total)) {
            for (const char* onward : {"", "+"}) {
                Scene scene(input, c);
                const FaultRun run =
                    runInjected(scene.dir, argsOf(c), {"alloc:" + std::to_string(k) + onward, ""}, profileSetup());
                std::string wrong = judge(scene, c, run.run, expected);
                if (run.report.returned && run.report.fired("alloc") == 0) wrong += "no fault fired; ";
                problems.note(std::string(c.name) + ", allocation " + std::to_string(k) + onward + " of " +
                                  std::to_string(total),
                              wrong, run.report);
            }
        }
    }
    EXPECT_TRUE(problems.lines.empty()) << problems.text();
}

}  // namespace
}  // namespace velquor
