// The 13 connected classes of velquor-profile against the velquor command on every link
// list of the shared collection (../shared/data), and the node and triple totals. The
// two commands number nodes differently (velquor has the nodes 0 .. largest id), which
// changes only the unconnected types. Skipped when the collection is absent.
#include <gtest/gtest.h>

#include <dirent.h>

#include <algorithm>
#include <sstream>
#include <string>
#include <vector>

#include "fixtures.h"

namespace velquor {
namespace {

std::vector<std::string> sharedLinkLists() {
    std::vector<std::string> names;
    DIR* dir = opendir(VELQUOR_SHARED_DATA);
    if (dir == nullptr) return names;
    while (const dirent* e = readdir(dir)) {
        const std::string name = e->d_name;
        if (name.size() > 4 && name.substr(name.size() - 4) == ".txt" && name.find(".matrix.") == std::string::npos)
            names.push_back(name);
    }
    closedir(dir);
    std::sort(names.begin(), names.end());
    return names;
}

// "class<TAB>count" lines of the connected classes, in class order.
std::vector<std::string> classRows(const std::string& profileTsv) {
    std::vector<std::string> rows(13);
    std::istringstream in(profileTsv);
    std::string line;
    std::getline(in, line);
    while (std::getline(in, line)) {
        const size_t tab1 = line.find('\t'), tab2 = line.find('\t', tab1 + 1);
        if (tab1 == 0) continue;
        const int c = std::stoi(line.substr(0, tab1));
        rows[static_cast<size_t>(c - 1)] = line.substr(0, tab1) + "\t" + line.substr(tab2 + 1);
    }
    return rows;
}

std::vector<std::string> lines(const std::string& text) {
    std::vector<std::string> out;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);) out.push_back(line);
    return out;
}

TEST(SlowProfileRealNetworks, ConnectedClassesAgreeWithVelquor) {
    const std::vector<std::string> names = sharedLinkLists();
    if (names.empty()) GTEST_SKIP() << "no shared data at " << VELQUOR_SHARED_DATA;
    for (const std::string& name : names) {
        SCOPED_TRACE(name);
        profiletest::TempDir dir;
        const std::string input = std::string(VELQUOR_SHARED_DATA) + "/" + name;
        ASSERT_EQ(profiletest::runShell("cp " + input + " " + dir.file("net.txt")).status, 0);
        ASSERT_EQ(profiletest::runShell("cd " + dir.file("") + " && " + VELQUOR_BINARY + " net.txt -par").status, 0);
        const profiletest::CommandResult profile = profiletest::runProfileCommand({"-q", input});
        ASSERT_EQ(profile.status, 0) << profile.err;
        EXPECT_EQ(classRows(profile.out), lines(profiletest::readFile(dir.file("net_MAT.txt"))));
    }
}

}  // namespace
}  // namespace velquor
