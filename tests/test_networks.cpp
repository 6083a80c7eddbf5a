// Shared test fixtures (see test_networks.h).
#include "test_networks.h"

#include <sched.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>

namespace velquor::testing {

// Every cell, diagonal included, draws one coin in row-major order, and a byte is drawn only for a
// made link, so the same seed and arguments always give the same network. The diagonal uses selfP
// and every other cell uses p. Link bytes are never zero, so a drawn link always reads as present.
Net randomNet(std::mt19937_64& rng, int n, double p, double selfP, bool oddBytes) {
    Net net;
    net.n = n;
    net.bytes.assign(static_cast<size_t>(n) * n, 0);
    std::uniform_real_distribution<double> coin(0.0, 1.0);
    std::uniform_int_distribution<int> byte(1, 255);
    for (int i = 0; i < n; ++i)
        for (int j = 0; j < n; ++j)
            if (coin(rng) < (i == j ? selfP : p)) net.at(i, j) = static_cast<uint8_t>(oddBytes ? byte(rng) : 1);
    return net;
}

Net netFromLinks(int n, const std::vector<std::pair<int, int>>& links) {
    Net net;
    net.n = n;
    net.bytes.assign(static_cast<size_t>(n) * n, 0);
    // Node numbers are not range-checked and must lie in 0..n-1; a repeated pair just sets the
    // same byte again.
    for (auto [s, t] : links) net.at(s, t) = 1;
    return net;
}

void fillCounter(Velquor3& counter, const Net& net) {
    // A failed allocation aborts the whole test binary rather than failing one test, since the
    // copy below needs the n*n matrix.
    if (!counter.allocate(net.n)) std::abort();
    std::memcpy(counter.matrix, net.bytes.data(), net.bytes.size());
}

namespace {

// Code of three nodes in the order (a, b, c) with the census's bit weights.
int codeOf(const Net& net, int a, int b, int c) {
    const int order[3] = {a, b, c};
    // The cell at row r, column col takes bit 8 - (3r + col): a->b is 128, c->b is 2. Diagonal
    // bits 256, 16 and 1 are never set, so self-links are ignored and codes stay below 512.
    int code = 0;
    for (int r = 0; r < 3; ++r)
        for (int col = 0; col < 3; ++col)
            if (r != col && net.at(order[r], order[col])) code |= 1 << (8 - (3 * r + col));
    return code;
}

// Smallest code over the six orderings of a pattern given by its six link bits.
int smallestCode(int bits) {
    // bits: 1 a->b, 2 a->c, 4 b->a, 8 b->c, 16 c->a, 32 c->b
    Net tiny;
    tiny.n = 3;
    tiny.bytes.assign(9, 0);
    // Bit x of `bits` is the link from[x] -> to[x], matching the table in the comment above.
    const int from[6] = {0, 0, 1, 1, 2, 2}, to[6] = {1, 2, 0, 2, 0, 1};
    for (int x = 0; x < 6; ++x)
        if (bits >> x & 1) tiny.at(from[x], to[x]) = 1;
    int perm[3] = {0, 1, 2};
    // This starts at 512, above any possible code, so the first ordering always replaces it.
    int best = 1 << 9;
    // perm starts sorted, so the do-while visits all six orderings before next_permutation returns
    // false.
    do best = std::min(best, codeOf(tiny, perm[0], perm[1], perm[2]));
    while (std::next_permutation(perm, perm + 3));
    return best;
}

bool connected(int bits) {
    // A pair counts as linked in either direction. Summing the three bools requires at least two
    // linked pairs, so triples with one or no linked pair get no class.
    const bool ab = bits & (1 | 4), ac = bits & (2 | 16), bc = bits & (8 | 32);
    return (ab + ac + bc) >= 2;
}

// Class number (1..13) of each smallest code: classes ordered by their smallest code.
std::vector<int> classOfSmallestCode() {
    std::vector<int> smallest;
    // Every connected six-bit pattern is reduced to its smallest code. After sorting and removing
    // duplicates, a class number is the code's rank plus one, and codes that are not smallest stay
    // 0.
    for (int bits = 0; bits < 64; ++bits)
        if (connected(bits)) smallest.push_back(smallestCode(bits));
    std::sort(smallest.begin(), smallest.end());
    smallest.erase(std::unique(smallest.begin(), smallest.end()), smallest.end());
    std::vector<int> classOf(512, 0);
    for (size_t x = 0; x < smallest.size(); ++x) classOf[smallest[x]] = static_cast<int>(x) + 1;
    return classOf;
}

}  // namespace

std::array<int64_t, 13> oracleClasses(const Net& net) {
    // The table is built on first use only and then shared by every call.
    static const std::vector<int> classOf = classOfSmallestCode();
    std::array<int64_t, 13> counts{};
    const int n = net.n;
    // i < j < k visits each unordered triple once, and each triple is counted in exactly one class
    // or skipped.
    for (int i = 0; i < n; ++i)
        for (int j = i + 1; j < n; ++j)
            for (int k = j + 1; k < n; ++k) {
                const int bits = (net.at(i, j) ? 1 : 0) | (net.at(i, k) ? 2 : 0) | (net.at(j, i) ? 4 : 0) |
                                 (net.at(j, k) ? 8 : 0) | (net.at(k, i) ? 16 : 0) | (net.at(k, j) ? 32 : 0);
                if (!connected(bits)) continue;
                ++counts[classOf[smallestCode(bits)] - 1];
            }
    return counts;
}

std::array<int64_t, 13> classesOf(const Velquor3& counter) {
    std::array<int64_t, 13> counts{};
    std::copy(counter.motifCounts, counter.motifCounts + 13, counts.begin());
    return counts;
}

TempDir::TempDir() {
    std::string pattern = (std::filesystem::temp_directory_path() / "velquor-test-XXXXXX").string();
    // mkdtemp replaces the XXXXXX in place, which needs the string's writable buffer.
    if (!mkdtemp(pattern.data())) std::abort();
    path_ = pattern;
}

TempDir::~TempDir() {
    std::error_code ignored;
    // Owner permissions are restored first so remove_all can enter folders a test made unreadable.
    // Errors go into `ignored`, so the destructor does not throw.
    std::filesystem::permissions(path_, std::filesystem::perms::owner_all, ignored);
    std::filesystem::remove_all(path_, ignored);
}

void writeFile(const std::string& path, const std::string& content) {
    // Binary mode writes the content byte for byte, with no line-ending translation.
    std::ofstream out(path, std::ios::binary);
    out << content;
}

std::string readFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

bool fileExists(const std::string& path) { return std::filesystem::exists(path); }

std::string linkListText(const Net& net) {
    std::string text;
    // Diagonal cells are not skipped, so self-links appear as "i TAB i" lines.
    for (int i = 0; i < net.n; ++i)
        for (int j = 0; j < net.n; ++j)
            if (net.at(i, j)) text += std::to_string(i) + "\t" + std::to_string(j) + "\n";
    return text;
}

std::string matrixText(const Net& net) {
    std::string text;
    for (int i = 0; i < net.n; ++i) {
        for (int j = 0; j < net.n; ++j) {
            if (j) text += '\t';
            text += net.at(i, j) ? '1' : '0';
        }
        text += '\n';
    }
    return text;
}

RunResult runVelquor(const std::string& cwd, const std::vector<std::string>& args, const std::string& env) {
    RunSetup setup;
    // An empty string adds no setting, and the child inherits the parent's environment unchanged.
    if (!env.empty()) setup.env.push_back(env);
    return runVelquor(cwd, args, setup);
}

namespace {

void setLimit(int resource, int64_t bytes) {
    // A negative value keeps the inherited limit. Otherwise the soft and hard limits are both set,
    // so the child cannot raise them again.
    if (bytes < 0) return;
    const rlimit limit{static_cast<rlim_t>(bytes), static_cast<rlim_t>(bytes)};
    // This runs in the forked child, so failures exit with their own codes: 120 chdir, 121 exec,
    // 122 limit, 123 affinity.
    if (setrlimit(resource, &limit) != 0) _exit(122);
}

// The first n processors of the allowed set.
void keepProcessors(int n) {
    if (n <= 0) return;
    cpu_set_t allowed, kept;
    CPU_ZERO(&kept);
    if (sched_getaffinity(0, sizeof allowed, &allowed) != 0) _exit(123);
    // Asking for more processors than are allowed keeps every allowed one.
    for (int cpu = 0; cpu < CPU_SETSIZE && n > 0; ++cpu)
        if (CPU_ISSET(cpu, &allowed)) {
            CPU_SET(cpu, &kept);
            --n;
        }
    if (sched_setaffinity(0, sizeof kept, &kept) != 0) _exit(123);
}

}  // namespace

RunResult runVelquor(const std::string& cwd, const std::vector<std::string>& args, const RunSetup& setup) {
    // Everything the child needs is made before the fork.
    std::string binary = setup.program.empty() ? VELQUOR_BINARY : setup.program;
    std::vector<std::string> copies(args);
    // The argv entries point into `binary` and `copies`, which stay alive and unresized until
    // execv.
    std::vector<char*> argv = {binary.data()};
    for (std::string& a : copies) argv.push_back(a.data());
    argv.push_back(nullptr);
    std::vector<std::string> env(setup.env);
    int pipeFds[2];
    if (pipe(pipeFds) != 0) std::abort();
    const pid_t child = fork();
    if (child == 0) {
        dup2(pipeFds[1], STDOUT_FILENO);
        if (setup.mergeErrors) dup2(pipeFds[1], STDERR_FILENO);
        // Both pipe ends are closed once duplicated, so the only write end left is the child's
        // standard output.
        close(pipeFds[0]);
        close(pipeFds[1]);
        if (chdir(cwd.c_str()) != 0) _exit(120);
        // putenv keeps the pointer rather than copying, so `env` must outlive the call; it does,
        // up to exec or exit.
        for (std::string& setting : env) putenv(setting.data());
        setLimit(RLIMIT_FSIZE, setup.fileSizeLimit);
        setLimit(RLIMIT_AS, setup.memoryLimit);
        setLimit(RLIMIT_STACK, setup.stackLimit);
        keepProcessors(setup.processors);
        execv(binary.c_str(), argv.data());
        _exit(121);
    }
    // The parent closes its write end, so read returns 0 once the child and its descendants close
    // theirs. Reading to the end before waitpid keeps the child from blocking on a full pipe.
    close(pipeFds[1]);
    RunResult result;
    char chunk[4096];
    ssize_t got;
    while ((got = read(pipeFds[0], chunk, sizeof chunk)) > 0) result.output.append(chunk, static_cast<size_t>(got));
    close(pipeFds[0]);
    int status = 0;
    waitpid(child, &status, 0);
    // A run ended by signal 9 reports 137.
    result.status = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    return result;
}

std::set<std::string> listing(const std::string& dir) {
    std::set<std::string> names;
    // Directories are listed as well as files. A missing `dir` throws filesystem_error.
    for (const auto& entry : std::filesystem::recursive_directory_iterator(dir))
        names.insert(entry.path().lexically_relative(dir).string());
    return names;
}

namespace {

// Whether `text` has the shape of `pattern`: A an upper-case letter, a a lower-case one,
// 9 a digit, _ a blank or a digit, any other character itself.
bool matchesShape(const std::string& text, const std::string& pattern) {
    if (text.size() != pattern.size()) return false;
    for (size_t x = 0; x < text.size(); ++x) {
        const unsigned char c = static_cast<unsigned char>(text[x]);
        const bool ok = pattern[x] == 'A'   ? std::isupper(c) != 0
                        : pattern[x] == 'a' ? std::islower(c) != 0
                        : pattern[x] == '9' ? std::isdigit(c) != 0
                        : pattern[x] == '_' ? (c == ' ' || std::isdigit(c) != 0)
                                            : text[x] == pattern[x];
        if (!ok) return false;
    }
    return true;
}

}  // namespace

bool isLogLine(const std::string& line, const std::string& message) {
    // ctime's stamp is 24 characters, with a blank-padded day, e.g. "Mon Jan  5 09:03:07 2024".
    // The exact size check and tail comparison reject any text before or after the message.
    const std::string tail = ": " + message + "\n";
    return line.size() == 24 + tail.size() && matchesShape(line.substr(0, 24), "Aaa Aaa _9 99:99:99 9999") &&
           line.compare(24, std::string::npos, tail) == 0;
}

std::string testData(const std::string& name) { return std::string(VELQUOR_TEST_DATA) + "/" + name; }

}  // namespace velquor::testing
