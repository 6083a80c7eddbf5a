// Test allocator of velquor_profile_failing_rank: on the rank named by VELQUOR_FAIL_RANK
// (OMPI_COMM_WORLD_RANK, as mpirun numbers it), every operator new of more than
// VELQUOR_FAIL_ABOVE bytes throws std::bad_alloc, as when that rank's memory runs out.
// MPI's own allocations (malloc) are untouched, so only the command's arrays fail.
#include <cstdlib>
#include <cstring>
#include <new>

namespace {

// The byte limit on this rank, or 0 when its allocations never fail.
size_t failAbove() {
    static const size_t limit = [] {
        const char* rank = std::getenv("OMPI_COMM_WORLD_RANK");
        const char* failing = std::getenv("VELQUOR_FAIL_RANK");
        const char* above = std::getenv("VELQUOR_FAIL_ABOVE");
        if (!rank || !failing || !above || std::strcmp(rank, failing) != 0) return size_t{0};
        return static_cast<size_t>(std::strtoull(above, nullptr, 10));
    }();
    return limit;
}

}  // namespace

void* operator new(size_t size) {
    const size_t limit = failAbove();
    if (limit > 0 && size > limit) throw std::bad_alloc();
    if (void* p = std::malloc(size > 0 ? size : 1)) return p;
    throw std::bad_alloc();
}

void operator delete(void* p) noexcept { std::free(p); }
void operator delete(void* p, size_t) noexcept { std::free(p); }
