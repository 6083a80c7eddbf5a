// velquor-profile's outputs as a user meets them: a device or a FIFO named as an output is
// written in place and stays what it was; an output that is the input or another output
// is refused before any work; a symbolic link keeps being a link; a run that fails (a
// late write, a file size limit, memory running out, a signal) leaves every earlier file
// byte for byte as it was and no temporary file; a temporary of a run killed outright is
// removed by the next run; JSON is valid UTF-8 whatever bytes a name holds.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstring>
#include <map>
#include <fstream>
#include <functional>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "fixtures.h"
#include "profile/report.h"

extern char** environ;

namespace velquor {
namespace {

using profiletest::CommandResult;
using profiletest::readFile;
using profiletest::runProfileCommand;
using profiletest::runShell;
using profiletest::TempDir;
using profiletest::writeFile;

// 60 nodes, 10% of the ordered pairs linked: a role table of some kilobytes.
std::string randomLinks() {
    std::mt19937_64 rng(5);
    std::bernoulli_distribution link(0.1);
    std::string text;
    for (int i = 0; i < 60; ++i)
        for (int j = 0; j < 60; ++j)
            if (i != j && link(rng)) text += std::to_string(i) + " " + std::to_string(j) + "\n";
    return text;
}

std::string quoted(const std::string& arg) {
    std::string q = "'";
    for (char c : arg) q += c == '\'' ? std::string("'\\''") : std::string(1, c);
    return q + "'";
}

std::string commandLine(const std::vector<std::string>& args) {
    std::string line = quoted(VELQUOR_PROFILE_BINARY);
    for (const std::string& a : args) line += " " + quoted(a);
    return line + " </dev/null";
}

// The temporary files in `dir` (".NAME.tmp-...").
std::vector<std::string> temporaries(const TempDir& dir) {
    std::vector<std::string> found;
    for (const std::string& name : dir.entries())
        if (name.find(".tmp-") != std::string::npos) found.push_back(name);
    return found;
}

// An output option of the command: the arguments with `target` as that output (the
// census, when it is not the output tested, goes to census.tsv in `dir`).
struct OutputCase {
    const char* name;
    std::function<std::vector<std::string>(const std::string& target, const TempDir& dir)> args;
};

const std::vector<OutputCase>& outputCases() {
    static const std::vector<OutputCase> cases = {
        {"-o", [](const std::string& t, const TempDir& d) { return std::vector<std::string>{"-q", "-o", t, d.file("net.txt")}; }},
        {"--node-roles",
         [](const std::string& t, const TempDir& d) {
             return std::vector<std::string>{"-q", "--node-roles", t, "-o", d.file("census.tsv"), d.file("net.txt")};
         }},
        {"--plot",
         [](const std::string& t, const TempDir& d) {
             return std::vector<std::string>{"-q", "-r", "2", "--plot", t, "-o", d.file("census.tsv"), d.file("net.txt")};
         }},
        {"--size 4 -o",
         [](const std::string& t, const TempDir& d) {
             return std::vector<std::string>{"-q", "--size", "4", "-o", t, d.file("net.txt")};
         }},
    };
    return cases;
}

// What the case writes to a regular file.
std::string expectedOutput(const OutputCase& c, const TempDir& dir) {
    const CommandResult r = runProfileCommand(c.args(dir.file("expected"), dir));
    EXPECT_EQ(r.status, 0) << c.name << ": " << r.err;
    const std::string text = readFile(dir.file("expected"));
    std::remove(dir.file("expected").c_str());
    EXPECT_FALSE(text.empty()) << c.name;
    return text;
}

TEST(ProfileOutputs, CharacterDeviceIsWrittenInPlaceNeverReplaced) {
    for (const OutputCase& c : outputCases()) {
        TempDir dir;
        writeFile(dir.file("net.txt"), randomLinks());
        const std::string device = dir.file("null");
        if (mknod(device.c_str(), S_IFCHR | 0666, makedev(1, 3)) != 0)
            GTEST_SKIP() << "cannot make a device node here (" << std::strerror(errno) << "): needs root";
        const int probe = open(device.c_str(), O_WRONLY);
        if (probe < 0) GTEST_SKIP() << "device nodes cannot be opened on this file system (nodev)";
        close(probe);
        const CommandResult r = runProfileCommand(c.args(device, dir));
        EXPECT_EQ(r.status, 0) << c.name << ": " << r.err;
        struct stat info;
        ASSERT_EQ(lstat(device.c_str(), &info), 0) << c.name;
        EXPECT_TRUE(S_ISCHR(info.st_mode)) << c.name << ": the device was replaced";
        EXPECT_EQ(info.st_rdev, makedev(1, 3)) << c.name;
        EXPECT_EQ(temporaries(dir), std::vector<std::string>{}) << c.name;
    }
}

TEST(ProfileOutputs, FifoReaderGetsTheWholeOutput) {
    for (const OutputCase& c : outputCases()) {
        TempDir dir;
        writeFile(dir.file("net.txt"), randomLinks());
        const std::string expected = expectedOutput(c, dir);
        const std::string fifo = dir.file("fifo");
        ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
        std::string got;
        std::thread reader([&] {
            const int fd = open(fifo.c_str(), O_RDONLY);
            char buffer[4096];
            for (ssize_t n; fd >= 0 && (n = read(fd, buffer, sizeof buffer)) > 0;) got.append(buffer, static_cast<size_t>(n));
            if (fd >= 0) close(fd);
        });
        const CommandResult r = runProfileCommand(c.args(fifo, dir));
        // A run that never opened the FIFO would leave the reader waiting: a writer that
        // opens and closes at once ends it (the open fails when the reader is done).
        const int wake = open(fifo.c_str(), O_WRONLY | O_NONBLOCK);
        if (wake >= 0) close(wake);
        reader.join();
        EXPECT_EQ(r.status, 0) << c.name << ": " << r.err;
        EXPECT_EQ(got, expected) << c.name;
        struct stat info;
        ASSERT_EQ(lstat(fifo.c_str(), &info), 0);
        EXPECT_TRUE(S_ISFIFO(info.st_mode)) << c.name << ": the FIFO was replaced";
        EXPECT_EQ(temporaries(dir), std::vector<std::string>{}) << c.name;
    }
}

// An output that is the input, or the same file as another output, by any name: a usage
// error before the input is read, naming both options; nothing written or created.
TEST(ProfileOutputs, OutputThatIsTheInputOrAnotherOutputIsRefused) {
    struct Case {
        const char* what;
        std::vector<std::string> args;  // in the scratch folder
        const char* first;              // the options the message names
        const char* second;
    };
    const std::vector<Case> cases = {
        {"-o the input", {"-o", "net.txt", "net.txt"}, "--output", "input"},
        {"-o a link to the input", {"-o", "link", "net.txt"}, "--output", "input"},
        {"-o a hard link of the input", {"-o", "hard", "net.txt"}, "--output", "input"},
        {"--node-roles the input by a link", {"--node-roles", "link", "-o", "out.tsv", "net.txt"}, "--node-roles", "input"},
        {"--plot the input", {"-r", "2", "--plot", "hard", "-o", "out.tsv", "net.txt"}, "--plot", "input"},
        {"roles and census one new file", {"--node-roles", "x.tsv", "-o", "x.tsv", "net.txt"}, "--output", "--node-roles"},
        {"one new file by two spellings", {"--node-roles", "sub/../x.tsv", "-o", "./x.tsv", "net.txt"}, "--output", "--node-roles"},
        {"plot and roles one file", {"-r", "2", "--plot", "old.txt", "--node-roles", "old-link", "-o", "out.tsv", "net.txt"},
         "--node-roles", "--plot"},
        {"roles on standard output by name", {"--node-roles", "/dev/stdout", "net.txt"}, "--output", "--node-roles"},
    };
    for (const Case& c : cases) {
        TempDir dir;
        writeFile(dir.file("net.txt"), randomLinks());
        writeFile(dir.file("old.txt"), "old\n");
        ASSERT_EQ(symlink("net.txt", dir.file("link").c_str()), 0);
        ASSERT_EQ(link(dir.file("net.txt").c_str(), dir.file("hard").c_str()), 0);
        ASSERT_EQ(symlink("old.txt", dir.file("old-link").c_str()), 0);
        ASSERT_EQ(mkdir(dir.file("sub").c_str(), 0755), 0);
        const std::vector<std::string> before = dir.entries();
        std::string line = "cd " + quoted(dir.file("")) + " && " + commandLine(c.args);
        const CommandResult r = runShell(line + " >" + quoted(dir.file("stdout")));
        EXPECT_EQ(r.status, 2) << c.what << ": " << r.err;
        const std::string said = r.err.substr(0, r.err.find('\n'));
        EXPECT_NE(said.find(c.first), std::string::npos) << c.what << ": " << said;
        EXPECT_NE(said.find(c.second), std::string::npos) << c.what << ": " << said;
        EXPECT_EQ(readFile(dir.file("net.txt")), randomLinks()) << c.what;
        EXPECT_EQ(readFile(dir.file("old.txt")), "old\n") << c.what;
        EXPECT_EQ(readFile(dir.file("stdout")), "") << c.what;
        std::remove(dir.file("stdout").c_str());
        EXPECT_EQ(dir.entries(), before) << c.what;
        rmdir(dir.file("sub").c_str());
    }
}

// A symbolic link as an output: the file it leads to is replaced, beside itself (in its
// own directory), and the link stays; a dangling link makes the file it names.
TEST(ProfileOutputs, SymbolicLinkStaysTheFileItNamesIsReplaced) {
    TempDir dir;
    writeFile(dir.file("net.txt"), randomLinks());
    const std::string expected = runProfileCommand({"-q", dir.file("net.txt")}).out;
    ASSERT_EQ(mkdir(dir.file("sub").c_str(), 0755), 0);
    writeFile(dir.file("sub/real.tsv"), "old\n");
    ASSERT_EQ(symlink("sub/real.tsv", dir.file("link.tsv").c_str()), 0);
    ASSERT_EQ(symlink("sub/new.tsv", dir.file("dangling.tsv").c_str()), 0);
    for (const char* name : {"link.tsv", "dangling.tsv"}) {
        const CommandResult r = runProfileCommand({"-q", "-o", dir.file(name), dir.file("net.txt")});
        EXPECT_EQ(r.status, 0) << name << ": " << r.err;
        struct stat info;
        ASSERT_EQ(lstat(dir.file(name).c_str(), &info), 0);
        EXPECT_TRUE(S_ISLNK(info.st_mode)) << name << " is no longer a link";
        EXPECT_EQ(readFile(dir.file(name)), expected) << name;
    }
    EXPECT_EQ(readFile(dir.file("sub/real.tsv")), expected);
    EXPECT_EQ(runShell("ls -A " + quoted(dir.file("sub"))).out, "new.tsv\nreal.tsv\n");
    EXPECT_EQ(dir.entries(), (std::vector<std::string>{"dangling.tsv", "link.tsv", "net.txt", "sub"}));
    std::remove(dir.file("sub/real.tsv").c_str());
    std::remove(dir.file("sub/new.tsv").c_str());
}

// A run whose writing fails (at the last output, or from the first) ends with status 1
// and a message, and every output file is what it was before: the failure of one output
// keeps the others from being put in place.
TEST(ProfileOutputs, FailedWriteKeepsEveryEarlierOutput) {
    struct Case {
        const char* what;
        std::string prefix;  // shell words before the command
        const char* census;  // the -o target ("-": standard output, to `suffix`)
        std::string suffix;
        const char* message;
    };
    const std::vector<Case> cases = {
        {"census under a regular file", "", "net.txt/census.tsv", "", "net.txt/census.tsv: cannot create a file: Not a directory"},
        {"census on a full standard output", "", "-", " >/dev/full", "standard output: write failed"},
        {"a file size limit", "ulimit -f 4; ", "census.tsv", "", "write failed: File too large"},
    };
    for (const Case& c : cases) {
        TempDir dir;
        writeFile(dir.file("net.txt"), randomLinks());
        for (const char* name : {"roles.tsv", "plot.svg", "census.tsv"}) writeFile(dir.file(name), std::string("old ") + name);
        const std::vector<std::string> args = {"-q", "-r", "2", "--node-roles", dir.file("roles.tsv"), "--plot",
                                               dir.file("plot.svg"), "-o", c.census[0] == '-' ? "-" : dir.file(c.census),
                                               dir.file("net.txt")};
        const CommandResult r = runShell(c.prefix + commandLine(args) + c.suffix);
        EXPECT_EQ(r.status, 1) << c.what;
        EXPECT_EQ(r.err.rfind("velquor-profile: ", 0), 0u) << c.what << ": " << r.err;
        EXPECT_NE(r.err.find(c.message), std::string::npos) << c.what << ": " << r.err;
        for (const char* name : {"roles.tsv", "plot.svg", "census.tsv"})
            EXPECT_EQ(readFile(dir.file(name)), std::string("old ") + name) << c.what;
        EXPECT_EQ(dir.entries(), (std::vector<std::string>{"census.tsv", "net.txt", "plot.svg", "roles.tsv"})) << c.what;
    }
}

// velquor-profile started with `args` in the background, its output streams into `log`,
// the signals it handles at their default action whatever the test was started with.
pid_t startProfile(const std::vector<std::string>& args, const std::string& log) {
    std::vector<std::string> words = {VELQUOR_PROFILE_BINARY};
    words.insert(words.end(), args.begin(), args.end());
    std::vector<char*> argv;
    for (std::string& w : words) argv.push_back(w.data());
    argv.push_back(nullptr);
    posix_spawn_file_actions_t files;
    posix_spawn_file_actions_init(&files);
    posix_spawn_file_actions_addopen(&files, 0, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_addopen(&files, 1, log.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    posix_spawn_file_actions_adddup2(&files, 1, 2);
    posix_spawnattr_t attributes;
    posix_spawnattr_init(&attributes);
    sigset_t defaults;
    sigemptyset(&defaults);
    for (int s : {SIGINT, SIGTERM, SIGHUP}) sigaddset(&defaults, s);
    posix_spawnattr_setsigdefault(&attributes, &defaults);
    posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSIGDEF);
    pid_t pid = -1;
    if (posix_spawn(&pid, argv[0], &files, &attributes, argv.data(), environ) != 0) pid = -1;
    posix_spawn_file_actions_destroy(&files);
    posix_spawnattr_destroy(&attributes);
    return pid;
}

// A signal during a long run of randomised networks, the role table's temporary file
// already written: a handled signal removes it and ends the run with that signal; after
// SIGKILL the one temporary left is removed by the next run at that path, while one of
// a live process (this test's) is left alone.
TEST(ProfileOutputs, SignalDuringARunLeavesNoTemporary) {
    for (int signal : {SIGTERM, SIGINT, SIGHUP, SIGKILL}) {
        TempDir dir, logs;
        writeFile(dir.file("net.txt"), randomLinks());
        const pid_t pid = startProfile({"-q", "-t", "1", "-r", "200000", "--node-roles", dir.file("roles.tsv"), "-o",
                                        dir.file("census.tsv"), dir.file("net.txt")},
                                       logs.file("log"));
        ASSERT_GT(pid, 0);
        for (int wait = 0; wait < 3000 && temporaries(dir).size() < 2; ++wait)
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        const std::vector<std::string> during = temporaries(dir);
        kill(pid, signal);
        int status = 0;
        ASSERT_EQ(waitpid(pid, &status, 0), pid);
        // every output's temporary is made before the count starts
        ASSERT_EQ(during.size(), 2u) << strsignal(signal) << ": " << readFile(logs.file("log"));
        EXPECT_EQ(during[0].rfind(".census.tsv.tmp-" + std::to_string(pid) + "-", 0), 0u) << during[0];
        EXPECT_EQ(during[1].rfind(".roles.tsv.tmp-" + std::to_string(pid) + "-", 0), 0u) << during[1];
        EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == signal) << strsignal(signal) << ": status " << status;
        if (signal != SIGKILL) {
            EXPECT_EQ(dir.entries(), std::vector<std::string>{"net.txt"}) << strsignal(signal);
            continue;
        }
        EXPECT_EQ(temporaries(dir), during);
        const std::string live = ".roles.tsv.tmp-" + std::to_string(getpid()) + "-abcdef";
        writeFile(dir.file(live), "a run still going\n");
        const CommandResult next = runProfileCommand(
            {"-q", "--node-roles", dir.file("roles.tsv"), "-o", dir.file("census.tsv"), dir.file("net.txt")});
        EXPECT_EQ(next.status, 0) << next.err;
        EXPECT_EQ(temporaries(dir), std::vector<std::string>{live});
    }
}

// Memory running out from some allocation on, with the results kept in memory until the
// end (standard output): either the whole result or the memory message alone, status 1,
// no partial output and no abort.
TEST(ProfileOutputs, MemoryRunningOutNeverGivesAShorterResult) {
    if (std::string(VELQUOR_FAULT_LIBRARY).empty()) GTEST_SKIP() << "sanitized build: no allocation faults";
    struct Case {
        const char* what;
        std::vector<std::string> args;  // in the scratch folder, -t 1: the same allocations each run
    };
    const std::vector<Case> cases = {
        {"census JSON with significance", {"-q", "-t", "1", "-r", "2", "-f", "json", "net.txt"}},
        {"roles on standard output", {"-q", "-t", "1", "-f", "csv", "--node-roles", "-", "-o", "census.csv", "net.txt"}},
        {"plot on standard output", {"-q", "-t", "1", "-r", "2", "--plot", "-", "-o", "census.tsv", "net.txt"}},
        {"4-node census", {"-q", "-t", "1", "--size", "4", "net.txt"}},
    };
    for (const Case& c : cases) {
        TempDir dir;
        writeFile(dir.file("net.txt"), randomLinks());
        const std::string run = "cd " + quoted(dir.file("")) + " && LD_PRELOAD=" + quoted(VELQUOR_FAULT_LIBRARY) + " ";
        const std::string report = dir.file("report");
        const CommandResult clean = runShell(run + "VELQUOR_FAULT_REPORT=" + quoted(report) + " " + commandLine(c.args));
        ASSERT_EQ(clean.status, 0) << c.what << ": " << clean.err;
        long total = 0;
        std::ifstream in(report);
        for (std::string kind; in >> kind && kind != "alloc";) in.ignore(1 << 20, '\n');
        in >> total;
        std::remove(report.c_str());
        ASSERT_GT(total, 10) << c.what;
        std::map<std::string, std::string> files;  // every file of the folder, as the clean run left it
        for (const std::string& name : dir.entries()) files[name] = readFile(dir.file(name));
        for (long k = 1; k <= total; k += 1 + total / 60) {
            const CommandResult r = runShell(run + "VELQUOR_FAULTS=alloc:" + std::to_string(k) + "+ " + commandLine(c.args));
            if (r.status == 0) {
                EXPECT_EQ(r.out, clean.out) << c.what << ", allocation " << k << " on";
            } else {
                EXPECT_EQ(r.status, 1) << c.what << ", allocation " << k << " on: " << r.err;
                EXPECT_EQ(r.err, "velquor-profile: not enough memory\n") << c.what << ", allocation " << k << " on";
                EXPECT_EQ(r.out, "") << c.what << ", allocation " << k << " on";
            }
            std::map<std::string, std::string> after;
            for (const std::string& name : dir.entries()) after[name] = readFile(dir.file(name));
            EXPECT_EQ(after, files) << c.what << ", allocation " << k << " on";
        }
    }
}

// Whether `text` is well-formed UTF-8 (no overlong forms, surrogates or code points above
// U+10FFFF).
bool validUtf8(const std::string& text) {
    for (size_t i = 0; i < text.size();) {
        const auto b = [&](size_t k) { return k < text.size() ? static_cast<unsigned char>(text[k]) : 0u; };
        const unsigned c = b(i);
        size_t n = c < 0x80 ? 1 : c >= 0xc2 && c <= 0xdf ? 2 : c >= 0xe0 && c <= 0xef ? 3 : c >= 0xf0 && c <= 0xf4 ? 4 : 0;
        if (n == 0) return false;
        uint32_t point = n == 1 ? c : c & (0x7fu >> n);
        for (size_t k = 1; k < n; ++k) {
            if ((b(i + k) & 0xc0u) != 0x80u) return false;
            point = point << 6 | (b(i + k) & 0x3fu);
        }
        const uint32_t least[] = {0, 0, 0x80, 0x800, 0x10000};
        if (point < least[n] || point > 0x10ffff || (point >= 0xd800 && point <= 0xdfff)) return false;
        i += n;
    }
    return true;
}

TEST(ProfileOutputs, JsonStringsAreValidUtf8) {
    // well-formed sequences as they are, every other byte as \u00XX of its value
    const std::vector<std::pair<std::string, std::string>> cases = {
        {"plain", "\"plain\""},
        {"a\xff", "\"a\\u00ff\""},
        {"caf\xc3\xa9 \xe2\x82\xac \xf0\x9f\x98\x80", "\"caf\xc3\xa9 \xe2\x82\xac \xf0\x9f\x98\x80\""},
        {"\xc0\xaf", "\"\\u00c0\\u00af\""},                  // overlong '/'
        {"\xed\xa0\x80", "\"\\u00ed\\u00a0\\u0080\""},       // a surrogate
        {"\xf4\x90\x80\x80", "\"\\u00f4\\u0090\\u0080\\u0080\""},  // above U+10FFFF
        {"\xe2\x82", "\"\\u00e2\\u0082\""},                  // cut short
        {"\x80x", "\"\\u0080x\""},                           // a stray continuation byte
        {"q\"\\\n", "\"q\\\"\\\\\\u000a\""},
    };
    for (const auto& [text, json] : cases) {
        EXPECT_EQ(jsonString(text), json);
        EXPECT_TRUE(validUtf8(jsonString(text))) << json;
    }
    // the input's name in the command's JSON, 3-node and 4-node
    TempDir dir;
    const std::string input = dir.file("net\xff\xc3\xa9.txt");
    writeFile(input, randomLinks());
    for (const std::vector<std::string>& args :
         {std::vector<std::string>{"-q", "-r", "2", "-f", "json", input}, {"-q", "--size", "4", "-f", "json", input}}) {
        const CommandResult r = runProfileCommand(args);
        ASSERT_EQ(r.status, 0) << r.err;
        EXPECT_TRUE(validUtf8(r.out));
        EXPECT_NE(r.out.find("\"input\": " + jsonString(input)), std::string::npos) << r.out.substr(0, 200);
        EXPECT_NE(r.out.find("net\\u00ff\xc3\xa9.txt"), std::string::npos) << r.out.substr(0, 200);
    }
}

}  // namespace
}  // namespace velquor
