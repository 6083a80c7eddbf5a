// The MPI build of velquor-profile: the command's counts spread over the ranks of
// MPI_COMM_WORLD, with the output of the single-process command byte for byte.
//
// Which rank does what. Rank 0 is the command: it parses the options, reads the network,
// prints every message and writes every output (runProfile with the counts of a
// Coordinator). Ranks 1 .. K-1 only count: serveRanks waits for rank 0's commands, counts
// its share (core/rank_share.h) on --threads threads and sends it back. Every count
// is exact for any K: code and role counts are unsigned sums (modulo 2^64, as the parts
// define them), the randomised networks depend only on the seed and their index.
//
// What is sent, all from or to rank 0, by collectives of MPI_COMM_WORLD:
//   - before each count, a Command (MPI_Ibcast, fixed size): its kind, threads, the
//     randomised networks' count, switches per link and seed, or Finish and the status;
//   - once, with the first count: the link table, built by rank 0 (the sizes of its
//     arrays, then the arrays, in pieces of at most 256 MiB);
//   - census: each rank's 512 code counts, summed on rank 0 (MPI_Reduce, MPI_UINT64_T);
//   - roles: each rank's 30 counts per active node, summed on rank 0 in pieces;
//   - significance: in rounds of kNullChunk randomised networks, each rank makes a
//     contiguous block of the round's indexes; their 13 class counts (199 with --size 4)
//     go to rank 0 (MPI_Gatherv), which folds them in index order, one round at a time.
//   - 4-node census: each rank's copy tallies of its block of top nodes
//     (quadCensusShare, a fixed number of words) gathered on rank 0 (MPI_Gather), which
//     adds them exactly (128-bit) and finishes the census;
// With --size 4 --node-roles the 4-node roles are counted on rank 0 alone (on --threads
// threads).
// After every fallible phase (taking the network, each count) the ranks agree on
// success (MPI_Iallreduce, MPI_MIN) before the next collective, so a rank that runs out
// of memory never leaves another waiting: rank 0 then reports "not enough memory", and
// every rank ends with its status 1. A rank waiting for a command or for the agreement
// sleeps between tests instead of spinning, leaving its processor to the ranks at work. The ranks are assumed to run the same binary on
// machines of one architecture (the Command and the arrays are sent as bytes).
#pragma once

#include <memory>

#include "core/census.h"
#include "core/quad_census.h"
#include "profile/profile_counts.h"

namespace velquor {

// Rank 0's side of a distributed run. Collective operations: call them on rank 0 only,
// while every other rank is in serveRanks.
class Coordinator {
public:
    explicit Coordinator(int ranks) : ranks_(ranks) {}
    Coordinator(const Coordinator&) = delete;
    Coordinator& operator=(const Coordinator&) = delete;

    // Counts across the ranks, for runProfile; they throw std::bad_alloc when any rank
    // ran out of memory, and what rank 0's own share throws.
    ProfileCounts counts();
    // Ends serveRanks on every other rank, which returns `status`. Call once, last.
    void finish(int status);

private:
    void shareNetwork(const Network& net);
    CodeCounts codes(const Network& net, int threads);
    std::vector<uint64_t> roles(const Network& net, int threads);
    QuadCounts quads(const Network& net, uint64_t nodeCount, int threads);
    // The significance of the triads (motifSize 3) or of the connected 4-node classes (4).
    Significance significance(const Network& net, const std::vector<double>& real, const NullOptions& opts,
                              int motifSize);

    int ranks_;
    const Network* shared_ = nullptr;   // the network the other ranks hold
};

// Ranks 1 .. K-1: serves rank 0's commands until Finish and returns its status.
int serveRanks(int rank, int ranks);

// Rank 0's network on every rank (collective): rank 0 passes its network, every other
// rank null. Returns the network on ranks 1 .. K-1 (rank 0: null), or null on every rank
// but 0 when any rank could not hold it, rank 0 then throwing std::bad_alloc.
std::shared_ptr<const Network> broadcastNetwork(const Network* net);

// The MPI program: started by an MPI launcher (mpirun), MPI_Init, rank 0 the command and
// the others serving it, MPI_Finalize; every rank returns rank 0's exit status. Started
// otherwise, it is the single-process command without MPI (an MPI singleton would start
// a runtime daemon, about a second).
int runDistributedProfile(int argc, char** argv);

}  // namespace velquor
