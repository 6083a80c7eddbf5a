// Tasks on threads (see threads.h). Every thread takes the next task number from one
// atomic counter; the only other shared state is the first exception, under a mutex.
#include "threads.h"

#include <sched.h>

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

void runTasks(int tasks, int threads, const std::function<void(int task, int worker)>& body) {
    if (tasks <= 0) return;
    if (threads <= 0) threads = availableProcessors();
    if (threads > tasks) threads = tasks;
    std::atomic<int> next{0};
    std::atomic<bool> stop{false};
    std::mutex failureLock;
    std::exception_ptr failure;
    auto work = [&](int worker) {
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
    // A thread's first use of the C++ runtime's thread-local storage (at its first exception,
    // when memory has run out) takes a block that the C library allocates on demand and,
    // when it cannot, ends the process. So every thread takes it here: each helper at its
    // start, right after room for it was found, and then waits at the gate until all have
    // started, so that no task's allocation comes in between. A helper for which there is
    // no room is not started.
    (void)std::uncaught_exceptions();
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
    if (failure) std::rethrow_exception(failure);
}

}  // namespace velquor
