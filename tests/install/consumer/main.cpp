// Counts a 3-cycle plus one link (1->2, 2->3, 3->1, 3->4) through the installed census
// core, sequentially and on two threads, and prints the 13 class counts, one
// "class<TAB>count" line each; the two counts must agree.
#include <cstdint>
#include <cstdio>

#include <velquor/census.h>
#include <velquor/parallel_count.h>

int main() {
    const int32_t pairs[] = {1, 2, 2, 3, 3, 1, 3, 4};
    auto net = velquor::buildLinkTable(5, pairs, 4);
    const velquor::ClassCounts counts = velquor::classify(velquor::countCodes(*net));
    if (velquor::classify(velquor::countCodesParallel(*net, 2)) != counts) {
        std::puts("parallel count differs");
        return 1;
    }
    for (int c = 0; c < velquor::kClassCount; ++c)
        std::printf("%d\t%lld\n", c + 1, static_cast<long long>(counts[c]));
    return 0;
}
