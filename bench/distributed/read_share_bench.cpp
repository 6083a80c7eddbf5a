// velquor_read_share_bench: how the ranks of the MPI build should get the network, timed
// on the ranks of mpirun (docs/distributed.md, "Reading once").
//
// Usage: mpirun -np K velquor_read_share_bench FILE [REPEATS]
//
// Two ways, each REPEATS times (default 3), median of the slowest rank's time:
//   every rank reads: each rank reads the file and builds its own link table;
//   rank 0 broadcasts: rank 0 reads and builds, then broadcastNetwork sends the table.
// Rank 0 prints both and checks that every rank's table has rank 0's sizes.
#include <mpi.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <thread>
#include <vector>

#include "core/link_table.h"
#include "input/edge_list.h"
#include "mpi/distributed.h"

namespace {

double now() { return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count(); }

std::shared_ptr<velquor::LinkTable> readNetwork(const char* path) {
    velquor::EdgeList edges = velquor::readEdgeList(path, {});
    return velquor::buildLinkTable(edges.nodeCount, std::move(edges.pairs));
}

// The slowest rank's seconds for `step`, started together.
template <class Step>
double slowest(Step step) {
    MPI_Barrier(MPI_COMM_WORLD);
    const double began = now();
    step();
    double own = now() - began, all = 0;
    MPI_Allreduce(&own, &all, 1, MPI_DOUBLE, MPI_MAX, MPI_COMM_WORLD);
    return all;
}

void waitForRankZero() {
    int ready = 1;
    MPI_Request request;
    MPI_Ibcast(&ready, 1, MPI_INT, 0, MPI_COMM_WORLD, &request);
    for (int done = 0; !done;) {
        MPI_Test(&request, &done, MPI_STATUS_IGNORE);
        if (!done) std::this_thread::sleep_for(std::chrono::microseconds(250));
    }
}

double median(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

}  // namespace

int main(int argc, char** argv) {
    MPI_Init(&argc, &argv);
    int rank = 0, ranks = 1;
    MPI_Comm_rank(MPI_COMM_WORLD, &rank);
    MPI_Comm_size(MPI_COMM_WORLD, &ranks);
    if (argc < 2) {
        if (rank == 0) std::fprintf(stderr, "usage: mpirun -np K velquor_read_share_bench FILE [REPEATS]\n");
        MPI_Finalize();
        return 2;
    }
    const int repeats = argc > 2 ? std::atoi(argv[2]) : 3;
    std::vector<double> everyRank, broadcast;
    uint64_t entries = 0, mismatches = 0;
    for (int r = 0; r < repeats; ++r) {
        everyRank.push_back(slowest([&] { readNetwork(argv[1]); }));
        std::shared_ptr<const velquor::LinkTable> mine;
        broadcast.push_back(slowest([&] {
            // As in the command, the other ranks wait for rank 0 without spinning.
            if (rank == 0) mine = readNetwork(argv[1]);
            waitForRankZero();
            if (rank == 0)
                velquor::broadcastNetwork(mine.get());
            else
                mine = velquor::broadcastNetwork(nullptr);
        }));
        uint64_t own = mine->entries.size(), root = own;
        MPI_Bcast(&root, 1, MPI_UINT64_T, 0, MPI_COMM_WORLD);
        mismatches += own != root ? 1 : 0;
        entries = root;
    }
    uint64_t allMismatches = 0;
    MPI_Reduce(&mismatches, &allMismatches, 1, MPI_UINT64_T, MPI_SUM, 0, MPI_COMM_WORLD);
    if (rank == 0)
        std::printf("K = %d, %llu list entries: every rank reads %.3f s, rank 0 reads and broadcasts %.3f s "
                    "(medians of %d, slowest rank)%s\n",
                    ranks, static_cast<unsigned long long>(entries), median(everyRank), median(broadcast), repeats,
                    allMismatches ? "; TABLES DIFFER" : "");
    MPI_Finalize();
    return allMismatches ? 1 : 0;
}
