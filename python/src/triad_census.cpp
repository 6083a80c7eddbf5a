// The module's counts over a built network (see triad_census.h).
//
// Which thread touches what in interruptible: the run's thread alone writes `result` and
// `failure`; the calling thread reads them only after joining it. The cancel flag is
// written by the calling thread and read by the run's workers.
#include "triad_census.h"

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdlib>
#include <exception>
#include <mutex>
#include <new>
#include <system_error>
#include <thread>

#include "core/full_census.h"
#include "core/parallel_count.h"
#include "core/threads.h"

namespace velquor {

namespace {

// Below this many linked pairs the whole count takes well under a millisecond.
constexpr uint64_t kParallelMinPairs = 20000;

}  // namespace

TriadCensus censusOf(const Network& net, int64_t nodeCount, int threads) {
    const bool alone = threads == 1 || net.linkedPairs() < kParallelMinPairs;
    return fullCensus(net, nodeCount, alone ? countCodes(net) : countCodesParallel(net, threads)).counts;
}

TriadCensus difference(const TriadCensus& a, const TriadCensus& b) {
    TriadCensus d{};
    for (int t = 0; t < kTriadTypeCount; ++t) d[t] = a[t] - b[t];
    return d;
}

bool interruptible(const Network& net, NullOptions opts, Significance& result, const std::function<bool()>& interrupted,
                   int pollMillis) {
    if (!roomForThread()) throw std::bad_alloc();
    std::atomic<bool> cancel{false};
    opts.cancel = &cancel;
    std::exception_ptr failure;
    std::mutex mutex;
    std::condition_variable ended;
    bool done = false;
    std::thread run;
    try {
        run = std::thread([&] {
            (void)std::uncaught_exceptions();  // the thread's runtime storage, while there is room
            try {
                result = significance(net, opts, classMeasure(countCodesParallel(net, opts.threads)));
            } catch (...) {
                failure = std::current_exception();
            }
            std::lock_guard<std::mutex> lock(mutex);
            done = true;
            ended.notify_one();
        });
    } catch (const std::system_error&) {
        throw std::bad_alloc();  // no thread could be made: the system is out of memory or threads
    }
    bool stopped = false;
    {
        std::unique_lock<std::mutex> lock(mutex);
        while (!ended.wait_for(lock, std::chrono::milliseconds(pollMillis), [&] { return done; })) {
            lock.unlock();
            if (!stopped && interrupted()) {
                stopped = true;
                cancel = true;
            }
            lock.lock();
        }
    }
    run.join();
    if (stopped) return false;
    if (failure) std::rethrow_exception(failure);
    return true;
}

}  // namespace velquor
