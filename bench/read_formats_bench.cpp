// velquor_read_bench: read speeds of the network file readers, side by side.
//
//     velquor_read_bench [--runs N] LINKLIST [OTHER...]
//
// Times, alternating run by run, the velquor command's link-list parse (readLinkPairs on
// all processors) and velquor-profile's reader (readNetworkFile) on LINKLIST, then
// readNetworkFile on every OTHER file (the same network in another format, or gzip).
// Before timing it checks that every file gives as many distinct links as LINKLIST. Prints one
// row per reader and file: median seconds (min-max), MB/s of the file's bytes, and the
// ratio to velquor-profile's reader on LINKLIST.
#include <sys/stat.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "input/inflater.h"
#include "input/network_file.h"
#include "input/readers.h"
#include "timing.h"

namespace {

using velquor::bench::Samples;
using velquor::bench::timeOnce;

double megabytes(const std::string& path) {
    struct stat s {};
    return stat(path.c_str(), &s) == 0 ? static_cast<double>(s.st_size) / 1e6 : 0;
}

// The distinct links of a read by node names, sorted.
std::vector<std::pair<std::string, std::string>> namedLinks(const velquor::EdgeList& e) {
    std::vector<std::pair<std::string, std::string>> links;
    for (size_t x = 0; x < e.pairs.size(); x += 2) links.push_back({e.nodeName(e.pairs[x]), e.nodeName(e.pairs[x + 1])});
    std::sort(links.begin(), links.end());
    links.erase(std::unique(links.begin(), links.end()), links.end());
    return links;
}

struct Row {
    std::string reader, path;
    Samples seconds;
};

void print(const Row& row, double base) {
    const double median = row.seconds.median();
    std::printf("| %s | %s | %.1f | %.3f (%.3f-%.3f) | %.0f | %.2f |\n", row.reader.c_str(), row.path.c_str(),
                megabytes(row.path), median, row.seconds.min(), row.seconds.max(), megabytes(row.path) / median,
                median / base);
}

}  // namespace

int main(int argc, char** argv) {
    int runs = 5;
    int first = 1;
    if (argc > 2 && std::strcmp(argv[1], "--runs") == 0) {
        runs = std::max(3, std::atoi(argv[2]));
        first = 3;
    }
    if (argc <= first) {
        std::fprintf(stderr, "usage: velquor_read_bench [--runs N] LINKLIST [OTHER...]\n");
        return 1;
    }
    const std::vector<std::string> files(argv + first, argv + argc);
    // Formats name the nodes their own way (Pajek and Matrix Market number them from 1),
    // so the check compares the counts of distinct links.
    const velquor::EdgeList reference = velquor::readNetworkFile(files[0], {});
    const size_t distinct = namedLinks(reference).size();
    for (const std::string& f : files) {
        const velquor::EdgeList e = velquor::readNetworkFile(f, {});
        if (namedLinks(e).size() != distinct) {
            std::fprintf(stderr, "*** %s: %zu distinct links, %s has %zu\n", f.c_str(), namedLinks(e).size(),
                         files[0].c_str(), distinct);
            return 2;
        }
    }
    velquor::ReadOptions all;
    all.threads = 0;
    std::vector<int32_t> pairs;
    int32_t n = 0;
    if (velquor::readLinkPairs(files[0], pairs, n, all) != velquor::ReadOutcome::Filled) {
        std::fprintf(stderr, "*** %s: readLinkPairs failed\n", files[0].c_str());
        return 2;
    }
    std::vector<Row> rows = {{"velquor readLinkPairs, all threads", files[0], {}}};
    for (const std::string& f : files) rows.push_back({"velquor-profile readNetworkFile", f, {}});
    for (int run = 0; run < runs; ++run) {
        rows[0].seconds.add(timeOnce([&] { velquor::readLinkPairs(files[0], pairs, n, all); }));
        for (size_t r = 1; r < rows.size(); ++r)
            rows[r].seconds.add(timeOnce([&] { velquor::readNetworkFile(rows[r].path, {}); }));
    }
    std::printf("gzip input inflated by %s\n\n", velquor::Inflater::library());
    std::printf("| reader | file | MB | seconds, median (min-max) | MB/s | / profile reader on the link list |\n");
    std::printf("| --- | --- | --- | --- | --- | --- |\n");
    const double base = rows[1].seconds.median();
    for (const Row& row : rows) print(row, base);
    return 0;
}
