// Tasks on threads (see threads.h). Every thread takes the next task number from one
// atomic counter; the only other shared state is the first exception, under a mutex.
#include "parallel/threads.h"

#include <sched.h>

#include <atomic>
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
    std::vector<std::thread> helpers;
    try {
        helpers.reserve(static_cast<size_t>(threads - 1));
        for (int w = 1; w < threads; ++w) helpers.emplace_back(work, w);
    } catch (const std::system_error&) {
        // Fewer threads than asked for: the ones that exist take all the tasks.
    } catch (const std::bad_alloc&) {
    }
    work(0);
    for (std::thread& helper : helpers) helper.join();
    if (failure) std::rethrow_exception(failure);
}

}  // namespace velquor
