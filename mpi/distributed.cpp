// The MPI build's counts across ranks (see distributed.h for who sends what).
//
// Only the main thread of each rank calls MPI (MPI_THREAD_FUNNELED); the threads of a
// rank's share are runTasks', inside the count functions, and never communicate.
#include "mpi/distributed.h"

#include <mpi.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <exception>
#include <functional>
#include <iostream>
#include <new>
#include <stdexcept>
#include <thread>
#include <type_traits>
#include <vector>

#include "core/quad_census.h"
#include "core/rank_share.h"
#include "profile/run_profile.h"

namespace velquor {

namespace {

enum class CommandKind : int32_t { Census, Roles, Significance, QuadCensus, Finish };

// Broadcast by rank 0 before each count; sent as bytes (one binary on every rank).
struct Command {
    CommandKind kind = CommandKind::Finish;
    int32_t threads = 0;
    int32_t networks = 0;
    int32_t status = 0;         // Finish: the exit status of every rank
    int32_t withNetwork = 0;    // 1: the network follows (broadcastNetwork)
    int32_t motifSize = 3;      // Significance: of the triads (3) or of the 4-node classes (4)
    double switchesPerLink = 0;
    uint64_t seed = 0;
};

constexpr size_t kPieceBytes = size_t{1} << 28;  // the largest message of one collective

// Waits for a small collective without spinning: a rank that waits for others (for rank
// 0's next command, for the slowest share) leaves its processor to the ranks that work,
// which matters whenever ranks share processors. Costs at most a quarter millisecond.
void waitGently(MPI_Request& request) {
    for (int done = 0;;) {
        MPI_Test(&request, &done, MPI_STATUS_IGNORE);
        if (done) return;
        std::this_thread::sleep_for(std::chrono::microseconds(250));
    }
}

void broadcastCommand(Command& command) {
    MPI_Request request;
    MPI_Ibcast(&command, static_cast<int>(sizeof command), MPI_BYTE, 0, MPI_COMM_WORLD, &request);
    waitGently(request);
}

// Runs this rank's part of a phase, then agrees with every rank on whether all of them
// succeeded. This rank's own exception is kept in `failure` (null when it succeeded).
bool allSucceeded(const std::function<void()>& work, std::exception_ptr& failure) {
    int ok = 1;
    try {
        work();
    } catch (...) {
        failure = std::current_exception();
        ok = 0;
    }
    int all = 0;
    MPI_Request request;
    MPI_Iallreduce(&ok, &all, 1, MPI_INT, MPI_MIN, MPI_COMM_WORLD, &request);
    waitGently(request);
    return all == 1;
}

// Rank 0 after a phase that failed somewhere: its own exception, or, when another rank
// failed, std::bad_alloc (the only way a share fails on a network that rank 0 holds).
[[noreturn]] void failOnRankZero(const std::exception_ptr& failure) {
    if (failure) std::rethrow_exception(failure);
    throw std::bad_alloc();
}

template <class T>
void broadcastArray(std::vector<T>& array) {
    char* bytes = reinterpret_cast<char*>(array.data());
    const size_t total = array.size() * sizeof(T);
    for (size_t at = 0; at < total; at += kPieceBytes)
        MPI_Bcast(bytes + at, static_cast<int>(std::min(kPieceBytes, total - at)), MPI_BYTE, 0, MPI_COMM_WORLD);
}

// Sums `counts` of every rank into rank 0's, in pieces.
void sumToRankZero(std::vector<uint64_t>& counts, bool rankZero) {
    constexpr size_t kPiece = kPieceBytes / sizeof(uint64_t);
    for (size_t at = 0; at < counts.size(); at += kPiece) {
        const int n = static_cast<int>(std::min(kPiece, counts.size() - at));
        if (rankZero)
            MPI_Reduce(MPI_IN_PLACE, counts.data() + at, n, MPI_UINT64_T, MPI_SUM, 0, MPI_COMM_WORLD);
        else
            MPI_Reduce(counts.data() + at, nullptr, n, MPI_UINT64_T, MPI_SUM, 0, MPI_COMM_WORLD);
    }
}

void sumToRankZero(CodeCounts& codes, bool rankZero) {
    if (rankZero)
        MPI_Reduce(MPI_IN_PLACE, codes.data(), kCodeCount, MPI_UINT64_T, MPI_SUM, 0, MPI_COMM_WORLD);
    else
        MPI_Reduce(codes.data(), nullptr, kCodeCount, MPI_UINT64_T, MPI_SUM, 0, MPI_COMM_WORLD);
}

// The measure of a significance command's motif size, and its length: the 13 triad classes
// or the 199 connected 4-node classes.
Measure measureOf(int motifSize) { return motifSize == 4 ? Measure(quadConnectedMeasure) : Measure(triadMeasure); }
int measureWidth(int motifSize) { return motifSize == 4 ? kQuadConnectedClassCount : kClassCount; }

// The class counts of each randomised network of this rank's block, one after the other.
std::vector<double> sampleBlock(const Network& net, const NullOptions& opts, const IndexBlock& block, int motifSize) {
    const std::vector<std::vector<double>> samples = sampleNull(net, opts, block.first, block.count, measureOf(motifSize));
    const size_t width = static_cast<size_t>(measureWidth(motifSize));
    std::vector<double> flat;
    flat.reserve(static_cast<size_t>(block.count) * width);
    for (const std::vector<double>& s : samples) {
        if (s.size() != width) throw std::logic_error("a measure of other length");
        flat.insert(flat.end(), s.begin(), s.end());
    }
    return flat;
}

// The block of round `at` (networks at .. at+size-1) that rank `rank` of `ranks` makes.
IndexBlock roundBlock(int at, int size, int rank, int ranks) {
    IndexBlock block = indexBlock(size, rank, ranks);
    block.first += at;
    return block;
}

NullOptions nullOptionsOf(const Command& command) {
    NullOptions opts;
    opts.networks = command.networks;
    opts.switchesPerLink = command.switchesPerLink;
    opts.seed = command.seed;
    opts.threads = command.threads;
    return opts;
}

int rankOf() {
    int rank = 0;
    MPI_Comm_rank(MPI_COMM_WORLD, &rank);
    return rank;
}

// A worker's side of one count command on the network it holds.
void serveCount(const Command& command, const Network& net, const RankShare& share) {
    std::exception_ptr failure;
    switch (command.kind) {
        case CommandKind::Census: {
            CodeCounts codes{};
            if (allSucceeded([&] { codes = countCodesShare(net, share); }, failure)) sumToRankZero(codes, false);
            return;
        }
        case CommandKind::Roles: {
            std::vector<uint64_t> roles;
            if (allSucceeded([&] { roles = countRolesShare(net, share); }, failure)) sumToRankZero(roles, false);
            return;
        }
        case CommandKind::QuadCensus: {
            std::vector<uint64_t> words;
            if (allSucceeded([&] { words = quadCensusShare(net, share); }, failure))
                MPI_Gather(words.data(), static_cast<int>(words.size()), MPI_UINT64_T, nullptr, 0, MPI_UINT64_T, 0,
                           MPI_COMM_WORLD);
            return;
        }
        case CommandKind::Significance: {
            // Round by round, as rank 0 folds them; a failed round ends the command on every rank.
            const NullOptions opts = nullOptionsOf(command);
            for (int at = 0; at < command.networks;) {
                const int size = std::min(kNullChunk, command.networks - at);
                const IndexBlock block = roundBlock(at, size, share.rank, share.ranks);
                std::vector<double> flat;
                if (!allSucceeded([&] { flat = sampleBlock(net, opts, block, command.motifSize); }, failure)) return;
                MPI_Gatherv(flat.data(), static_cast<int>(flat.size()), MPI_DOUBLE, nullptr, nullptr, nullptr,
                            MPI_DOUBLE, 0, MPI_COMM_WORLD);
                at += size;
            }
            return;
        }
        case CommandKind::Finish: return;
    }
}

bool startedByLauncher() {
    for (const char* name : {"OMPI_COMM_WORLD_SIZE", "PMIX_RANK", "PMI_SIZE", "PMI_RANK"})
        if (std::getenv(name) != nullptr) return true;
    return false;
}

}  // namespace

std::shared_ptr<const Network> broadcastNetwork(const Network* net) {
    const bool rankZero = net != nullptr;
    // The three sizes, then the length of every array, in the order of forEachField (the
    // other ranks fill the same number of zeros from an empty table).
    const LinkTable empty;
    std::vector<uint64_t> sizes;
    forEachField(
        rankZero ? *net : empty, [&](auto scalar) { sizes.push_back(static_cast<uint64_t>(scalar)); },
        [&](const auto& array) { sizes.push_back(array.size()); });
    MPI_Bcast(sizes.data(), static_cast<int>(sizes.size()), MPI_UINT64_T, 0, MPI_COMM_WORLD);
    std::shared_ptr<LinkTable> table;
    std::exception_ptr failure;
    const bool held = allSucceeded(
        [&] {
            if (rankZero) return;
            table = std::make_shared<LinkTable>();
            size_t at = 0;
            forEachField(
                *table, [&](auto& scalar) { scalar = static_cast<std::decay_t<decltype(scalar)>>(sizes[at++]); },
                [&](auto& array) { array.resize(static_cast<size_t>(sizes[at++])); });
        },
        failure);
    if (!held) {
        if (rankZero) failOnRankZero(failure);
        return nullptr;
    }
    // Rank 0 sends from its own arrays, which the broadcast only reads.
    LinkTable& t = rankZero ? const_cast<LinkTable&>(*net) : *table;
    forEachField(t, [](auto&) {}, [](auto& array) { broadcastArray(array); });
    return table;
}

ProfileCounts Coordinator::counts() {
    ProfileCounts c;
    c.spreadOverRanks = true;
    c.codes = [this](const Network& net, int threads) { return codes(net, threads); };
    c.roles = [this](const Network& net, int threads) { return roles(net, threads); };
    c.significance = [this](const Network& net, const std::vector<double>& real, const NullOptions& opts) {
        return significance(net, real, opts, 3);
    };
    // The 4-node roles of the real network are counted here, on rank 0; its census and the
    // randomised networks are spread over the ranks.
    c.quads = [this](const Network& net, uint64_t nodeCount, int threads) { return quads(net, nodeCount, threads); };
    c.quadRoles = localCounts().quadRoles;
    c.quadSignificance = [this](const Network& net, const std::vector<double>& real, const NullOptions& opts) {
        return significance(net, real, opts, 4);
    };
    // The next network of a batch may be built where this one was: it is sent again.
    c.release = [this](const Network& net) {
        if (shared_ == &net) shared_ = nullptr;
    };
    return c;
}

void Coordinator::shareNetwork(const Network& net) {
    if (shared_ == &net) return;
    shared_ = nullptr;
    broadcastNetwork(&net);
    shared_ = &net;
}

namespace {

// Sends `command` (with the network when the other ranks do not hold it yet).
void announce(Command command, const Network& net, const Network* shared, const std::function<void()>& share) {
    command.withNetwork = shared == &net ? 0 : 1;
    broadcastCommand(command);
    if (command.withNetwork) share();
}

}  // namespace

CodeCounts Coordinator::codes(const Network& net, int threads) {
    Command command;
    command.kind = CommandKind::Census;
    command.threads = threads;
    announce(command, net, shared_, [&] { shareNetwork(net); });
    CodeCounts sum{};
    std::exception_ptr failure;
    if (!allSucceeded([&] { sum = countCodesShare(net, {0, ranks_, threads}); }, failure)) failOnRankZero(failure);
    sumToRankZero(sum, true);
    return sum;
}

QuadCounts Coordinator::quads(const Network& net, uint64_t nodeCount, int threads) {
    Command command;
    command.kind = CommandKind::QuadCensus;
    command.threads = threads;
    announce(command, net, shared_, [&] { shareNetwork(net); });
    std::vector<uint64_t> own;
    std::exception_ptr failure;
    if (!allSucceeded([&] { own = quadCensusShare(net, {0, ranks_, threads}); }, failure)) failOnRankZero(failure);
    std::vector<uint64_t> words(own.size() * static_cast<size_t>(ranks_));
    MPI_Gather(own.data(), static_cast<int>(own.size()), MPI_UINT64_T, words.data(), static_cast<int>(own.size()),
               MPI_UINT64_T, 0, MPI_COMM_WORLD);
    return quadCensusOfShares(net, nodeCount, words);
}

std::vector<uint64_t> Coordinator::roles(const Network& net, int threads) {
    Command command;
    command.kind = CommandKind::Roles;
    command.threads = threads;
    announce(command, net, shared_, [&] { shareNetwork(net); });
    std::vector<uint64_t> sum;
    std::exception_ptr failure;
    if (!allSucceeded([&] { sum = countRolesShare(net, {0, ranks_, threads}); }, failure)) failOnRankZero(failure);
    sumToRankZero(sum, true);
    return sum;
}

Significance Coordinator::significance(const Network& net, const std::vector<double>& real, const NullOptions& opts,
                                       int motifSize) {
    Command command;
    command.kind = CommandKind::Significance;
    command.motifSize = motifSize;
    const int width = measureWidth(motifSize);
    command.threads = opts.threads;
    command.networks = opts.networks;
    command.switchesPerLink = opts.switchesPerLink;
    command.seed = opts.seed;
    announce(command, net, shared_, [&] { shareNetwork(net); });
    // The networks in rounds of kNullChunk, each split over the ranks and folded here in index
    // order: the bytes of one process, and one round's measures held at a time. Rank 0's
    // progress stands for every rank's: the blocks are of equal size and made at about the
    // same rate, so its share of a round done, scaled to the round, is the run's.
    NullFold fold(real);
    std::vector<int> counts(static_cast<size_t>(ranks_)), displacements(static_cast<size_t>(ranks_));
    std::vector<double> round;
    for (int at = 0; at < opts.networks;) {
        const int size = std::min(kNullChunk, opts.networks - at);
        const IndexBlock block = roundBlock(at, size, 0, ranks_);
        NullOptions own = nullOptionsOf(command);
        own.cancel = opts.cancel;
        if (opts.progress && block.count > 0)
            own.progress = [&opts, &block, at, size](int done, int) {
                const int64_t whole = at + static_cast<int64_t>(done) * size / block.count;
                if (done < block.count) opts.progress(static_cast<int>(whole), opts.networks);
            };
        std::vector<double> flat;
        std::exception_ptr failure;
        if (!allSucceeded([&] { flat = sampleBlock(net, own, block, motifSize); }, failure)) failOnRankZero(failure);
        for (int r = 0; r < ranks_; ++r) {
            const IndexBlock b = indexBlock(size, r, ranks_);
            counts[static_cast<size_t>(r)] = b.count * width;
            displacements[static_cast<size_t>(r)] = b.first * width;
        }
        round.resize(static_cast<size_t>(size) * static_cast<size_t>(width));
        MPI_Gatherv(flat.data(), static_cast<int>(flat.size()), MPI_DOUBLE, round.data(), counts.data(),
                    displacements.data(), MPI_DOUBLE, 0, MPI_COMM_WORLD);
        for (size_t x = 0; x < static_cast<size_t>(size); ++x) fold.add(round.data() + x * static_cast<size_t>(width));
        at += size;
    }
    if (opts.progress) opts.progress(opts.networks, opts.networks);
    return fold.result();
}

void Coordinator::finish(int status) {
    Command command;
    command.kind = CommandKind::Finish;
    command.status = status;
    broadcastCommand(command);
}

int serveRanks(int rank, int ranks) {
    std::shared_ptr<const Network> net;
    for (;;) {
        Command command;
        broadcastCommand(command);
        if (command.kind == CommandKind::Finish) return command.status;
        if (command.withNetwork) {
            net.reset();
            net = broadcastNetwork(nullptr);
            if (!net) continue;  // some rank could not hold it: rank 0 ends the run
        }
        if (net) serveCount(command, *net, {rank, ranks, command.threads});
    }
}

int runDistributedProfile(int argc, char** argv) {
    if (!startedByLauncher()) return runProfile(argc, argv);
    int provided = 0;
    MPI_Init_thread(&argc, &argv, MPI_THREAD_FUNNELED, &provided);
    int ranks = 1;
    MPI_Comm_size(MPI_COMM_WORLD, &ranks);
    const int rank = rankOf();
    int status = 0;
    if (rank == 0) {
        Coordinator coordinator(ranks);
        status = runProfile(argc, argv, coordinator.counts());
        // Everything rank 0 prints is out before any rank may end.
        std::cout.flush();
        std::cerr.flush();
        coordinator.finish(status);
    } else {
        status = serveRanks(rank, ranks);
    }
    MPI_Barrier(MPI_COMM_WORLD);
    MPI_Finalize();
    return status;
}

}  // namespace velquor
