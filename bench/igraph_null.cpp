// velquor_igraph_null: the comparison peer of velquor_null_bench speed. The same work done by
// the igraph C library: R randomised networks of a link list, each a copy of the real network
// rewired by igraph_rewire (degree-preserving 2-switches, no self-links or repeated links) with
// the given number of trials, then counted by igraph_triad_census.
//
//   velquor_igraph_null FILE NETWORKS TRIALS [FIRST_SEED]
//
// Prints the seconds taken, the time per network (elapsed and processor time), and the mean of the 030T count (a check
// that the work was done). Built only when pkg-config finds igraph.
#include <igraph.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <vector>

namespace {

bool readLinks(const char* path, igraph_vector_int_t* edges, igraph_integer_t* nodes) {
    std::FILE* file = std::fopen(path, "r");
    if (file == nullptr) return false;
    long source = 0, target = 0;
    igraph_integer_t largest = -1;
    while (std::fscanf(file, "%ld %ld", &source, &target) == 2) {
        igraph_vector_int_push_back(edges, source);
        igraph_vector_int_push_back(edges, target);
        if (source > largest) largest = source;
        if (target > largest) largest = target;
    }
    std::fclose(file);
    *nodes = largest + 1;
    return true;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 4) {
        std::fprintf(stderr, "usage: velquor_igraph_null FILE NETWORKS TRIALS [SEED]\n");
        return 1;
    }
    const int networks = std::atoi(argv[2]);
    const igraph_integer_t trials = std::atoll(argv[3]);
    igraph_rng_seed(igraph_rng_default(), argc > 4 ? std::atoi(argv[4]) : 1);
    igraph_vector_int_t edges;
    igraph_vector_int_init(&edges, 0);
    igraph_integer_t nodes = 0;
    if (!readLinks(argv[1], &edges, &nodes)) {
        std::fprintf(stderr, "cannot read %s\n", argv[1]);
        return 1;
    }
    igraph_t real;
    igraph_create(&real, &edges, nodes, IGRAPH_DIRECTED);
    igraph_simplify(&real, true, true, nullptr);
    igraph_vector_t census;
    igraph_vector_init(&census, 16);
    double feedForward = 0;
    const std::clock_t cpuStart = std::clock();
    const auto start = std::chrono::steady_clock::now();
    for (int r = 0; r < networks; ++r) {
        igraph_t copy;
        igraph_copy(&copy, &real);
        igraph_rewire(&copy, trials, IGRAPH_REWIRING_SIMPLE);
        igraph_triad_census(&copy, &census);
        feedForward += VECTOR(census)[9];  // 030T in the customary order of the 16 types
        igraph_destroy(&copy);
    }
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    const double cpu = static_cast<double>(std::clock() - cpuStart) / CLOCKS_PER_SEC;
    std::printf("igraph %s: %d networks, %lld trials each: %.3f s, %.2f ms per network (processor time %.2f ms per "
                "network; mean 030T %.1f)\n",
                argv[1], networks, static_cast<long long>(trials), seconds, 1000 * seconds / networks,
                1000 * cpu / networks, feedForward / networks);
    igraph_vector_destroy(&census);
    igraph_destroy(&real);
    igraph_vector_int_destroy(&edges);
    return 0;
}
