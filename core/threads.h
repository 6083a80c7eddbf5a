// Tasks on threads: the one way every part of Velquor runs work on several processors.
//
// Used by the parallel census, and by anything else that splits its work into numbered
// tasks (randomised networks, per-node roles). Threads are the standard library's, so
// the thread count is a plain parameter and no process-wide runtime state is involved.
#pragma once

#include <functional>

namespace velquor {

// The processors this process may run on (its affinity mask), at least 1.
int availableProcessors();

// Whether the address space has room for one more thread's start: a block well above what
// the C library then allocates for the thread (its thread-local storage and allocator
// state), which it cannot fail to get without ending the process. Does not throw.
bool roomForThread();

// Runs body(task, worker) once for every task 0 .. tasks-1 on up to `threads` threads
// (0 or less: availableProcessors()); worker is 0 .. threads-1, one per thread, so a
// body may keep per-thread scratch indexed by it. Tasks are taken in increasing order as
// threads become free. The calling thread is worker 0; a thread that cannot be created
// (or for which the address space has no room left to start it) leaves its tasks to the
// others, so the work is always done. The first exception a task throws stops the handing
// out of tasks and is rethrown here once every task has ended. The helper threads are
// started at the first call that needs them and then kept, waiting, for the later calls
// (a thread's start can cost milliseconds); a call made while another holds them (from a
// task, or from another thread), or asking for more than twice the processors, starts
// threads of its own and joins them.
void runTasks(int tasks, int threads, const std::function<void(int task, int worker)>& body);

}  // namespace velquor
