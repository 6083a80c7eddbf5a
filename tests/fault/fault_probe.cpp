// A tiny program that makes one kind of call, so that the fault tests can check the
// injection library itself: that what it fails is what the velquor binary calls (operator
// new reaches malloc, std::thread reaches pthread_create, stdio reaches the wrappers).
//
// Usage: velquor_fault_probe CALL, with CALL one of new, aligned-new, vector, fopen,
// fread, thread. Prints "ok" when the call worked and "failed" when it reported failure
// the way the C++ or C library does (an exception, a null stream, a stream error).
#include <cstdio>
#include <cstring>
#include <new>
#include <string>
#include <system_error>
#include <thread>
#include <vector>

namespace {

struct alignas(64) Wide {
    char bytes[64];
};

// Where allocations go, so that the compiler cannot leave them out.
void* volatile sink = nullptr;

bool kept(void* p) {
    sink = p;
    return sink != nullptr;
}

bool probe(const std::string& call, const char* self) {
    if (call == "new") return kept(new char[1000]);
    if (call == "aligned-new") return kept(new Wide);
    if (call == "vector") {
        std::vector<int> numbers(1000);
        return kept(numbers.data());
    }
    if (call == "thread") {
        std::thread thread([] {});
        thread.join();
        return true;
    }
    std::FILE* file = std::fopen(self, "rb");
    if (!file) return false;
    char byte = 0;
    const bool read = call != "fread" || (std::fread(&byte, 1, 1, file) == 1 && !std::ferror(file));
    std::fclose(file);
    return read;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2) return 2;
    bool ok = false;
    try {
        ok = probe(argv[1], argv[0]);
    } catch (const std::bad_alloc&) {
    } catch (const std::system_error&) {
    }
    std::puts(ok ? "ok" : "failed");
    return 0;
}
