// Tasks on threads (see threads.h). Every thread takes the next task number from one
// atomic counter; the only other shared state is the first exception, under a mutex.
#include "threads.h"

#include <pthread.h>
#include <sched.h>

#include <algorithm>

#include <atomic>
#include <condition_variable>
#include <cstdlib>
#include <exception>
#include <mutex>
#include <system_error>
#include <thread>
#include <vector>

namespace velquor {

int availableProcessors() {
    cpu_set_t set;
    CPU_ZERO(&set);
    if (sched_getaffinity(0, sizeof set, &set) == 0) {
        const int count = CPU_COUNT(&set);
        if (count > 0) return count;
    }
    const unsigned hardware = std::thread::hardware_concurrency();
    return hardware > 0 ? static_cast<int>(hardware) : 1;
}

bool roomForThread() {
    void* room = std::malloc(size_t{1} << 20);
    if (room == nullptr) return false;
    std::free(room);
    return true;
}

namespace {

// The helpers of runTasks, started once and kept: starting a thread costs milliseconds on
// some virtual machines (its stack and thread-local storage are fresh pages, each a page
// fault), and a run calls runTasks for every pass of its parse, build and count. Helpers
// wait for a job, take a worker number and run the job's loop; one job at a time holds
// them. The pool is never destroyed (helpers still wait in it while the process exits);
// a child of fork() has none of the parent's threads and starts a pool of its own.
struct Pool {
    std::mutex lock;                    // guards every member below
    std::condition_variable wake;       // helpers wait here for a new job
    std::condition_variable changed;    // the caller waits here for starts and ends
    int helpers = 0;                    // helpers started and waiting or working
    int started = 0;                    // helpers that have reached their loop
    bool busy = false;                  // a runTasks call holds the helpers
    uint64_t job = 0;                   // number of the current job
    int wanted = 0;                     // helpers the current job takes
    int joined = 0;                     // helpers that took a worker number in it
    int finished = 0;                   // of those, the ones that are done
    const std::function<void(int)>* work = nullptr;
};

Pool* currentPool = nullptr;

Pool& pool() {
    static Pool* const first = [] {
        pthread_atfork(nullptr, nullptr, [] { currentPool = new Pool; });
        return currentPool = new Pool;
    }();
    (void)first;
    return *currentPool;
}

void helperLoop(Pool* p) {
    // The C++ runtime's thread-local block is taken at the start (see runTasks).
    (void)std::uncaught_exceptions();
    std::unique_lock<std::mutex> hold(p->lock);
    ++p->started;
    p->changed.notify_all();
    uint64_t seen = p->job;
    for (;;) {
        p->wake.wait(hold, [&] { return p->job != seen; });
        seen = p->job;
        if (p->joined >= p->wanted) continue;
        const int worker = ++p->joined;
        const std::function<void(int)>& work = *p->work;
        hold.unlock();
        work(worker);
        hold.lock();
        if (++p->finished == p->wanted) p->changed.notify_all();
    }
}

// The tasks on threads started for this call alone: the way when the pool is held by
// another call (runTasks from inside a task, or from several threads at once).
void runOnOwnThreads(int threads, const std::function<void(int)>& work) {
    // A thread's first use of the C++ runtime's thread-local storage (at its first exception,
    // when memory has run out) takes a block that the C library allocates on demand and,
    // when it cannot, ends the process. So every thread takes it here: each helper at its
    // start, right after room for it was found, and then waits at the gate until all have
    // started, so that no task's allocation comes in between. A helper for which there is
    // no room is not started.
    std::mutex gateLock;
    std::condition_variable gateChanged;
    int started = 0;
    bool open = false;
    auto startHelper = [&](int worker) {
        (void)std::uncaught_exceptions();
        {
            std::unique_lock<std::mutex> hold(gateLock);
            ++started;
            gateChanged.notify_all();
            gateChanged.wait(hold, [&] { return open; });
        }
        work(worker);
    };
    std::vector<std::thread> helpers;
    try {
        helpers.reserve(static_cast<size_t>(threads - 1));
        for (int w = 1; w < threads && roomForThread(); ++w) {
            helpers.emplace_back(startHelper, w);
            std::unique_lock<std::mutex> hold(gateLock);
            gateChanged.wait(hold, [&] { return started == w; });
        }
    } catch (const std::system_error&) {
        // Fewer threads than asked for: the ones that exist take all the tasks.
    } catch (const std::bad_alloc&) {
    }
    {
        const std::lock_guard<std::mutex> hold(gateLock);
        open = true;
    }
    gateChanged.notify_all();
    work(0);
    for (std::thread& helper : helpers) helper.join();
}

}  // namespace

void runTasks(int tasks, int threads, const std::function<void(int task, int worker)>& body) {
    if (tasks <= 0) return;
    if (threads <= 0) threads = availableProcessors();
    if (threads > tasks) threads = tasks;
    std::atomic<int> next{0};
    std::atomic<bool> stop{false};
    std::mutex failureLock;
    std::exception_ptr failure;
    const std::function<void(int)> work = [&](int worker) {
        for (;;) {
            if (stop.load(std::memory_order_relaxed)) return;
            const int task = next.fetch_add(1, std::memory_order_relaxed);
            if (task >= tasks) return;
            try {
                body(task, worker);
            } catch (...) {
                const std::lock_guard<std::mutex> hold(failureLock);
                if (!failure) failure = std::current_exception();
                stop.store(true, std::memory_order_relaxed);
            }
        }
    };
    (void)std::uncaught_exceptions();
    if (threads == 1) {
        work(0);
    } else {
        Pool& p = pool();
        std::unique_lock<std::mutex> hold(p.lock);
        // Helpers beyond twice the processors would only wait for processors: a call that
        // asks for more runs on threads of its own, so the pool stays small.
        if (p.busy || threads > 2 * availableProcessors()) {
            hold.unlock();
            runOnOwnThreads(threads, work);
        } else {
            p.busy = true;
            // New helpers start together, once room for all of them was found, and take
            // their thread-local block before any task runs (runOnOwnThreads says why).
            const int missing = threads - 1 - p.helpers;
            if (missing > 0) {
                int room = 0;
                std::vector<void*> held(static_cast<size_t>(missing), nullptr);
                for (; room < missing; ++room)
                    if (!(held[static_cast<size_t>(room)] = std::malloc(size_t{1} << 20))) break;
                for (void* block : held) std::free(block);
                try {
                    for (int h = 0; h < room; ++h) {
                        std::thread(helperLoop, &p).detach();
                        ++p.helpers;
                    }
                } catch (const std::system_error&) {
                    // Fewer threads than asked for: the ones that exist take all the tasks.
                } catch (const std::bad_alloc&) {
                }
                p.changed.wait(hold, [&] { return p.started == p.helpers; });
            }
            p.wanted = std::min(threads - 1, p.helpers);
            p.joined = 0;
            p.finished = 0;
            p.work = &work;
            ++p.job;
            hold.unlock();
            p.wake.notify_all();
            work(0);
            hold.lock();
            p.changed.wait(hold, [&] { return p.finished == p.wanted; });
            p.work = nullptr;
            p.busy = false;
        }
    }
    if (failure) std::rethrow_exception(failure);
}

}  // namespace velquor
