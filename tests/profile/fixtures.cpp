// Fixtures of the velquor-profile tests (see the header).
#include "fixtures.h"

#include <zlib.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <dirent.h>
#include <fstream>
#include <sstream>
#include <stdexcept>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace velquor::profiletest {

// mkdtemp fills in the trailing XXXXXX in place, so the pattern has to be a writable array. If it
// fails, the constructor throws and no directory is owned.
TempDir::TempDir() {
    char pattern[] = "/tmp/velquor-profile-test-XXXXXX";
    if (mkdtemp(pattern) == nullptr) throw std::runtime_error("mkdtemp failed");
    path_ = pattern;
}

TempDir::~TempDir() {
    // Files are removed before rmdir because rmdir only takes an empty directory. Neither return
    // value is checked, so the destructor never throws.
    for (const std::string& name : entries()) std::remove(file(name).c_str());
    rmdir(path_.c_str());
}

std::vector<std::string> TempDir::entries() const {
    std::vector<std::string> names;
    DIR* dir = opendir(path_.c_str());
    if (dir == nullptr) return names;
    // readdir also reports "." and "..", which are skipped. A directory that cannot be opened
    // yields an empty list rather than an error.
    while (const dirent* e = readdir(dir))
        if (std::string(e->d_name) != "." && std::string(e->d_name) != "..") names.push_back(e->d_name);
    closedir(dir);
    // Sorting makes the result independent of the order the filesystem returns entries in.
    std::sort(names.begin(), names.end());
    return names;
}

void writeFile(const std::string& path, const std::string& content) {
    std::ofstream out(path, std::ios::binary);
    out << content;
    // The stream state is checked after the write, so failing either to open or to write throws
    // with the path.
    if (!out) throw std::runtime_error("cannot write " + path);
}

std::string readFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    // Copies the whole file byte for byte. When nothing can be read (a missing or empty file), the
    // result is an empty string and no error is raised.
    text << in.rdbuf();
    return text.str();
}

bool fileExists(const std::string& path) {
    struct stat info;
    // stat succeeds for any kind of entry, directories included, so this tests existence only.
    return stat(path.c_str(), &info) == 0;
}

std::string gzipped(const std::string& content) {
    z_stream z{};
    // Level 6 and memLevel 8 are ordinary settings. Adding 16 to windowBits 15 makes zlib write a
    // gzip header and trailer instead of a zlib wrapper.
    if (deflateInit2(&z, 6, Z_DEFLATED, 15 + 16, 8, Z_DEFAULT_STRATEGY) != Z_OK) throw std::runtime_error("deflateInit2");
    // The output is sized from deflateBound plus slack, so a single deflate call with Z_FINISH can
    // end the stream. total_out then trims the unused tail.
    std::string out(deflateBound(&z, static_cast<uLong>(content.size())) + 32, '\0');
    z.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(content.data()));
    z.avail_in = static_cast<uInt>(content.size());
    z.next_out = reinterpret_cast<Bytef*>(out.data());
    z.avail_out = static_cast<uInt>(out.size());
    const int done = deflate(&z, Z_FINISH);
    out.resize(z.total_out);
    // The stream is released before the result is checked, so its memory is freed on the throwing
    // path too.
    deflateEnd(&z);
    if (done != Z_STREAM_END) throw std::runtime_error("deflate");
    return out;
}

namespace {

std::string quoted(const std::string& arg) {
    std::string q = "'";
    // Each embedded single quote becomes '\'' (close the quote, an escaped quote, reopen). For
    // example, it's turns into 'it'\''s'; every other byte passes through literally.
    for (char c : arg) q += c == '\'' ? std::string("'\\''") : std::string(1, c);
    return q + "'";
}

}  // namespace

CommandResult runShell(const std::string& commandLine) {
    char pattern[] = "/tmp/velquor-profile-run-XXXXXX";
    if (mkdtemp(pattern) == nullptr) throw std::runtime_error("mkdtemp failed");
    const std::string dir = pattern;
    // The parentheses run the command line in a subshell, so the redirections cover all of it even
    // when it holds ; or |. Each stream goes to its own file in a fresh directory.
    const int raw = std::system(("(" + commandLine + ") >" + dir + "/out 2>" + dir + "/err").c_str());
    CommandResult r;
    // Only a normal exit yields its code (0 to 255). A run ended by a signal, or a failed system
    // call, gives -1.
    r.status = WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
    r.out = readFile(dir + "/out");
    r.err = readFile(dir + "/err");
    std::remove((dir + "/out").c_str());
    std::remove((dir + "/err").c_str());
    rmdir(dir.c_str());
    return r;
}

CommandResult runProfileCommand(const std::vector<std::string>& args, const std::string& stdinPath) {
    std::string line = quoted(VELQUOR_PROFILE_BINARY);
    for (const std::string& a : args) line += " " + quoted(a);
    // With no path, /dev/null keeps the command from ever waiting on the test's own standard
    // input.
    line += " <" + (stdinPath.empty() ? std::string("/dev/null") : quoted(stdinPath));
    return runShell(line);
}

SmallNet randomSmallNet(std::mt19937_64& rng, int n, int linkedBelow, double p, double selfP) {
    std::bernoulli_distribution link(p), self(selfP);
    SmallNet net{n, {}};
    for (int i = 0; i < n; ++i) {
        if (self(rng)) net.links.push_back({i, i});
        // A self-link is drawn for every node. Links between distinct nodes are drawn only when
        // both ends are below linkedBelow, so nodes at or above it stay unlinked to others.
        for (int j = 0; j < n; ++j)
            if (i != j && i < linkedBelow && j < linkedBelow && link(rng)) net.links.push_back({i, j});
    }
    // Shuffling keeps link order from following node order.
    std::shuffle(net.links.begin(), net.links.end(), rng);
    return net;
}

}  // namespace velquor::profiletest
