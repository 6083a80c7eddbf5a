// Fault injection for the tests of the velquor binary: a library preloaded (LD_PRELOAD)
// into the program under test that makes chosen C library calls fail, and counts calls.
//
// Driven by the environment of the program under test:
//   VELQUOR_FAULTS        "kind:k[+][:error]" items separated by commas. The k-th call of
//                         the kind (counted from 1 while main runs) fails; "k+" fails that
//                         call and every later one (a disk that stays full). error is an
//                         errno name (ENOMEM, EIO, ENOSPC, EFBIG, EINTR, ...) or SHORT: a
//                         read or write that moves half its bytes. Defaults: ENOMEM for
//                         alloc, EAGAIN for thread, EIO for the rest.
//   VELQUOR_FAULT_FILE    if set, the file kinds (open, read, write, fsync, close, rename)
//                         count only calls on files whose last path component contains it.
//   VELQUOR_FAULT_REPORT  a path: when main returns, one line "kind calls fired" per kind is
//                         written there; no report means main never returned (the program
//                         was killed or ended otherwise). When the first fault fires, its
//                         call stack is written to the same path plus ".where", one line
//                         "object offset" per frame, for addr2line.
//
// Kinds and the functions they cover:
//   alloc   malloc calloc realloc posix_memalign aligned_alloc memalign valloc pvalloc
//           (libstdc++'s operator new calls malloc, or aligned_alloc for aligned types)
//   open    open open64 openat openat64 creat fopen fopen64
//   read    read pread pread64 readv fread
//   write   write pwrite pwrite64 writev fwrite
//   fsync   fsync fdatasync
//   close   close fclose (the descriptor is closed even when the call reports failure)
//   rename  rename renameat renameat2
//   thread  pthread_create
// Calls the C library makes internally (fopen's open, fprintf's write) do not pass through
// these wrappers, which is why the stdio entry points are covered themselves.
//
// Everything here is async-signal-safe in spirit: no allocation, no stdio, atomics only.
#include <dlfcn.h>
#include <execinfo.h>
#include <fcntl.h>
#include <pthread.h>
#include <sys/types.h>
#include <sys/uio.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstdarg>
#include <cstddef>
#include <cstdio>
#include <cstdlib>
#include <cstring>

extern "C" {
void* __libc_malloc(size_t);
void* __libc_calloc(size_t, size_t);
void* __libc_realloc(void*, size_t);
void* __libc_memalign(size_t, size_t);
void* __libc_valloc(size_t);
void* __libc_pvalloc(size_t);
}

namespace {

enum Kind { kAlloc, kOpen, kRead, kWrite, kFsync, kClose, kRename, kThread, kKinds };
const char* const kKindNames[kKinds] = {"alloc", "open", "read", "write", "fsync", "close", "rename", "thread"};
constexpr int kShort = -1;  // the error value of a half transfer

struct Fault {
    Kind kind;
    unsigned long first;  // the call number that fails
    bool onward;          // and every later one
    int error;
};

constexpr int kMaxFaults = 16;
Fault faults[kMaxFaults];
int faultCount = 0;
const char* fileFilter = nullptr;  // VELQUOR_FAULT_FILE
const char* reportPath = nullptr;  // VELQUOR_FAULT_REPORT

std::atomic<bool> armed{false};
std::atomic<unsigned long> calls[kKinds];
std::atomic<unsigned long> fired[kKinds];

// Descriptors opened on a file the filter selects; without a filter every one counts.
constexpr int kMaxFd = 4096;
std::atomic<bool> selectedFd[kMaxFd];

// The call stack of the first fault that fires is written once.
std::atomic<bool> whereWritten{false};

template <class Fn>
Fn real(const char* name) {
    return reinterpret_cast<Fn>(dlsym(RTLD_NEXT, name));
}

using WriteFn = ssize_t (*)(int, const void*, size_t);

// Appends text to the open report with the real write.
void reportText(int fd, const char* text) {
    static const WriteFn realWrite = real<WriteFn>("write");
    size_t left = std::strlen(text);
    while (left > 0) {
        const ssize_t got = realWrite(fd, text, left);
        if (got <= 0) return;
        text += got;
        left -= static_cast<size_t>(got);
    }
}

int openReport(const char* suffix) {
    using OpenFn = int (*)(const char*, int, ...);
    static const OpenFn realOpen = real<OpenFn>("open");
    char path[4096];
    if (std::snprintf(path, sizeof path, "%s%s", reportPath, suffix) >= static_cast<int>(sizeof path)) return -1;
    return realOpen(path, O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
}

void closeReport(int fd) {
    static const auto realClose = real<int (*)(int)>("close");
    realClose(fd);
}

// Writes the call stack of the fault that is firing, each frame as its object's path and
// the offset into it, leaving out the frames of this library.
void writeWhere() {
    if (!reportPath || whereWritten.exchange(true)) return;
    void* frames[32];
    const int depth = backtrace(frames, 32);
    const int fd = openReport(".where");
    if (fd < 0) return;
    Dl_info self{};
    dladdr(reinterpret_cast<void*>(&writeWhere), &self);
    char line[4200];
    for (int f = 0; f < depth; ++f) {
        Dl_info info{};
        // A return address lies after its call: step back into the call instruction.
        void* const pc = static_cast<char*>(frames[f]) - 1;
        if (!dladdr(pc, &info) || !info.dli_fname || info.dli_fbase == self.dli_fbase) continue;
        const size_t offset = static_cast<size_t>(static_cast<char*>(pc) - static_cast<char*>(info.dli_fbase));
        std::snprintf(line, sizeof line, "%s 0x%zx\n", info.dli_fname, offset);
        reportText(fd, line);
    }
    closeReport(fd);
}

const char* baseName(const char* path) {
    const char* slash = std::strrchr(path, '/');
    return slash ? slash + 1 : path;
}

bool pathSelected(const char* path) { return !fileFilter || (path && std::strstr(baseName(path), fileFilter)); }
bool fdSelected(int fd) { return !fileFilter || (fd >= 0 && fd < kMaxFd && selectedFd[fd].load()); }

void markFd(int fd, bool selected) {
    if (fd >= 0 && fd < kMaxFd) selectedFd[fd].store(selected);
}

// Counts one call of `kind` and answers the error it must fail with, or 0 to let it run.
int shouldFail(Kind kind) {
    if (!armed.load(std::memory_order_relaxed)) return 0;
    const unsigned long n = calls[kind].fetch_add(1) + 1;
    for (int f = 0; f < faultCount; ++f) {
        const Fault& fault = faults[f];
        if (fault.kind != kind || n < fault.first || (n > fault.first && !fault.onward)) continue;
        fired[kind].fetch_add(1);
        writeWhere();
        return fault.error;
    }
    return 0;
}

int shouldFailFd(Kind kind, int fd) { return fdSelected(fd) ? shouldFail(kind) : 0; }
int shouldFailPath(Kind kind, const char* path) { return pathSelected(path) ? shouldFail(kind) : 0; }

struct ErrorName {
    const char* name;
    int value;
};
const ErrorName kErrors[] = {{"ENOMEM", ENOMEM}, {"EIO", EIO},       {"ENOSPC", ENOSPC}, {"EFBIG", EFBIG},
                             {"EINTR", EINTR},   {"EAGAIN", EAGAIN}, {"EACCES", EACCES}, {"ENOENT", ENOENT},
                             {"EMFILE", EMFILE}, {"EDQUOT", EDQUOT}, {"EROFS", EROFS},   {"SHORT", kShort}};

int defaultError(Kind kind) { return kind == kAlloc ? ENOMEM : kind == kThread ? EAGAIN : EIO; }

// Parses one "kind:k[+][:error]" item of length n; false when it is malformed.
bool parseFault(const char* item, size_t n, Fault& fault) {
    char text[64];
    if (n == 0 || n >= sizeof text) return false;
    std::memcpy(text, item, n);
    text[n] = '\0';
    char* colon = std::strchr(text, ':');
    if (!colon) return false;
    *colon = '\0';
    int kind = 0;
    while (kind < kKinds && std::strcmp(text, kKindNames[kind]) != 0) ++kind;
    if (kind == kKinds) return false;
    fault.kind = static_cast<Kind>(kind);
    char* rest = nullptr;
    fault.first = std::strtoul(colon + 1, &rest, 10);
    if (fault.first == 0 || rest == colon + 1) return false;
    fault.onward = *rest == '+';
    if (fault.onward) ++rest;
    fault.error = defaultError(fault.kind);
    if (*rest == '\0') return true;
    if (*rest != ':') return false;
    for (const ErrorName& e : kErrors)
        if (std::strcmp(rest + 1, e.name) == 0) fault.error = e.value;
    return true;
}

void parseFaults(const char* list) {
    while (list && *list && faultCount < kMaxFaults) {
        const char* comma = std::strchr(list, ',');
        const size_t n = comma ? static_cast<size_t>(comma - list) : std::strlen(list);
        Fault fault{};
        if (parseFault(list, n, fault)) faults[faultCount++] = fault;
        list = comma ? comma + 1 : nullptr;
    }
}

void writeReport() {
    if (!reportPath) return;
    const int fd = openReport("");
    if (fd < 0) return;
    char line[128];
    for (int k = 0; k < kKinds; ++k) {
        std::snprintf(line, sizeof line, "%s %lu %lu\n", kKindNames[k], calls[k].load(), fired[k].load());
        reportText(fd, line);
    }
    closeReport(fd);
}

using MainFn = int (*)(int, char**, char**);
MainFn programMain = nullptr;

int countedMain(int argc, char** argv, char** envp) {
    parseFaults(std::getenv("VELQUOR_FAULTS"));
    fileFilter = std::getenv("VELQUOR_FAULT_FILE");
    reportPath = std::getenv("VELQUOR_FAULT_REPORT");
    void* frame[1];
    backtrace(frame, 1);  // loads the unwinder now: its first use allocates
    armed.store(true);
    const int status = programMain(argc, argv, envp);
    armed.store(false);
    writeReport();
    return status;
}

// A failed call: sets errno and returns `value`.
template <class T>
T failWith(int error, T value) {
    errno = error;
    return value;
}

int openMode(int flags, va_list args) {
    return (flags & O_CREAT) || (flags & O_TMPFILE) == O_TMPFILE ? va_arg(args, int) : 0;
}

// An open of `path` that the caller's real function performs unless a fault says otherwise.
template <class Open>
int countedOpen(const char* path, Open&& open) {
    if (const int error = shouldFailPath(kOpen, path)) return failWith(error == kShort ? EIO : error, -1);
    const int fd = open();
    if (fd >= 0) markFd(fd, pathSelected(path));
    return fd;
}

// A transfer of n bytes on fd by `move(bytes)`, failed or halved as a fault says.
template <class Move>
ssize_t countedTransfer(Kind kind, int fd, size_t n, Move&& move) {
    const int error = shouldFailFd(kind, fd);
    if (error == 0) return move(n);
    if (error == kShort && n >= 2) return move(n / 2);
    return failWith<ssize_t>(error == kShort ? EIO : error, -1);
}

// The error indicator of a stream, which ferror reads (glibc's _IO_ERR_SEEN).
void markStreamError(FILE* stream) { stream->_flags |= 0x20; }

template <class Move>
size_t countedStreamTransfer(Kind kind, FILE* stream, size_t n, Move&& move) {
    const int error = shouldFailFd(kind, fileno(stream));
    if (error == 0) return move(n);
    if (error == kShort && n >= 2) return move(n / 2);
    markStreamError(stream);
    return failWith<size_t>(error == kShort ? EIO : error, 0);
}

}  // namespace

extern "C" {

int __libc_start_main(MainFn main, int argc, char** argv, void (*init)(), void (*fini)(), void (*rtldFini)(),
                      void* stackEnd) {
    using StartFn = int (*)(MainFn, int, char**, void (*)(), void (*)(), void (*)(), void*);
    programMain = main;
    return real<StartFn>("__libc_start_main")(countedMain, argc, argv, init, fini, rtldFini, stackEnd);
}

// Allocation.
void* malloc(size_t n) { return shouldFail(kAlloc) ? failWith<void*>(ENOMEM, nullptr) : __libc_malloc(n); }
void* calloc(size_t count, size_t n) {
    return shouldFail(kAlloc) ? failWith<void*>(ENOMEM, nullptr) : __libc_calloc(count, n);
}
void* realloc(void* p, size_t n) { return shouldFail(kAlloc) ? failWith<void*>(ENOMEM, nullptr) : __libc_realloc(p, n); }
void* memalign(size_t align, size_t n) {
    return shouldFail(kAlloc) ? failWith<void*>(ENOMEM, nullptr) : __libc_memalign(align, n);
}
void* aligned_alloc(size_t align, size_t n) { return memalign(align, n); }
int posix_memalign(void** out, size_t align, size_t n) {
    if (align < sizeof(void*) || (align & (align - 1)) != 0) return EINVAL;
    if (shouldFail(kAlloc)) return ENOMEM;
    void* p = __libc_memalign(align, n);
    if (!p) return ENOMEM;
    *out = p;
    return 0;
}
void* valloc(size_t n) { return shouldFail(kAlloc) ? failWith<void*>(ENOMEM, nullptr) : __libc_valloc(n); }
void* pvalloc(size_t n) { return shouldFail(kAlloc) ? failWith<void*>(ENOMEM, nullptr) : __libc_pvalloc(n); }

// Opening.
int open(const char* path, int flags, ...) {
    va_list args;
    va_start(args, flags);
    const int mode = openMode(flags, args);
    va_end(args);
    static const auto fn = real<int (*)(const char*, int, ...)>("open");
    return countedOpen(path, [&] { return fn(path, flags, mode); });
}
int open64(const char* path, int flags, ...) {
    va_list args;
    va_start(args, flags);
    const int mode = openMode(flags, args);
    va_end(args);
    static const auto fn = real<int (*)(const char*, int, ...)>("open64");
    return countedOpen(path, [&] { return fn(path, flags, mode); });
}
int openat(int dir, const char* path, int flags, ...) {
    va_list args;
    va_start(args, flags);
    const int mode = openMode(flags, args);
    va_end(args);
    static const auto fn = real<int (*)(int, const char*, int, ...)>("openat");
    return countedOpen(path, [&] { return fn(dir, path, flags, mode); });
}
int openat64(int dir, const char* path, int flags, ...) {
    va_list args;
    va_start(args, flags);
    const int mode = openMode(flags, args);
    va_end(args);
    static const auto fn = real<int (*)(int, const char*, int, ...)>("openat64");
    return countedOpen(path, [&] { return fn(dir, path, flags, mode); });
}
int creat(const char* path, mode_t mode) { return open(path, O_WRONLY | O_CREAT | O_TRUNC, mode); }

static FILE* countedFopen(const char* name, const char* path, const char* mode) {
    if (const int error = shouldFailPath(kOpen, path)) return failWith<FILE*>(error == kShort ? EIO : error, nullptr);
    static const auto fopenFn = real<FILE* (*)(const char*, const char*)>("fopen");
    static const auto fopen64Fn = real<FILE* (*)(const char*, const char*)>("fopen64");
    FILE* stream = (std::strcmp(name, "fopen") == 0 ? fopenFn : fopen64Fn)(path, mode);
    if (stream) markFd(fileno(stream), pathSelected(path));
    return stream;
}
FILE* fopen(const char* path, const char* mode) { return countedFopen("fopen", path, mode); }
FILE* fopen64(const char* path, const char* mode) { return countedFopen("fopen64", path, mode); }

// Reading.
ssize_t read(int fd, void* buffer, size_t n) {
    static const auto fn = real<ssize_t (*)(int, void*, size_t)>("read");
    return countedTransfer(kRead, fd, n, [&](size_t m) { return fn(fd, buffer, m); });
}
ssize_t pread(int fd, void* buffer, size_t n, off_t offset) {
    static const auto fn = real<ssize_t (*)(int, void*, size_t, off_t)>("pread");
    return countedTransfer(kRead, fd, n, [&](size_t m) { return fn(fd, buffer, m, offset); });
}
ssize_t pread64(int fd, void* buffer, size_t n, off_t offset) {
    static const auto fn = real<ssize_t (*)(int, void*, size_t, off_t)>("pread64");
    return countedTransfer(kRead, fd, n, [&](size_t m) { return fn(fd, buffer, m, offset); });
}
ssize_t readv(int fd, const struct iovec* parts, int count) {
    static const auto fn = real<ssize_t (*)(int, const struct iovec*, int)>("readv");
    if (const int error = shouldFailFd(kRead, fd)) return failWith<ssize_t>(error == kShort ? EIO : error, -1);
    return fn(fd, parts, count);
}
size_t fread(void* buffer, size_t size, size_t n, FILE* stream) {
    static const auto fn = real<size_t (*)(void*, size_t, size_t, FILE*)>("fread");
    return countedStreamTransfer(kRead, stream, n, [&](size_t m) { return fn(buffer, size, m, stream); });
}

// Writing.
ssize_t write(int fd, const void* buffer, size_t n) {
    static const WriteFn fn = real<WriteFn>("write");
    return countedTransfer(kWrite, fd, n, [&](size_t m) { return fn(fd, buffer, m); });
}
ssize_t pwrite(int fd, const void* buffer, size_t n, off_t offset) {
    static const auto fn = real<ssize_t (*)(int, const void*, size_t, off_t)>("pwrite");
    return countedTransfer(kWrite, fd, n, [&](size_t m) { return fn(fd, buffer, m, offset); });
}
ssize_t pwrite64(int fd, const void* buffer, size_t n, off_t offset) {
    static const auto fn = real<ssize_t (*)(int, const void*, size_t, off_t)>("pwrite64");
    return countedTransfer(kWrite, fd, n, [&](size_t m) { return fn(fd, buffer, m, offset); });
}
ssize_t writev(int fd, const struct iovec* parts, int count) {
    static const auto fn = real<ssize_t (*)(int, const struct iovec*, int)>("writev");
    if (const int error = shouldFailFd(kWrite, fd)) return failWith<ssize_t>(error == kShort ? EIO : error, -1);
    return fn(fd, parts, count);
}
size_t fwrite(const void* buffer, size_t size, size_t n, FILE* stream) {
    static const auto fn = real<size_t (*)(const void*, size_t, size_t, FILE*)>("fwrite");
    return countedStreamTransfer(kWrite, stream, n, [&](size_t m) { return fn(buffer, size, m, stream); });
}

// Flushing to the device.
int fsync(int fd) {
    static const auto fn = real<int (*)(int)>("fsync");
    if (const int error = shouldFailFd(kFsync, fd)) return failWith(error == kShort ? EIO : error, -1);
    return fn(fd);
}
int fdatasync(int fd) {
    static const auto fn = real<int (*)(int)>("fdatasync");
    if (const int error = shouldFailFd(kFsync, fd)) return failWith(error == kShort ? EIO : error, -1);
    return fn(fd);
}

// Closing: the descriptor is released either way, as Linux does.
int close(int fd) {
    static const auto fn = real<int (*)(int)>("close");
    const int error = shouldFailFd(kClose, fd);
    markFd(fd, false);
    const int result = fn(fd);
    return error ? failWith(error == kShort ? EIO : error, -1) : result;
}
int fclose(FILE* stream) {
    static const auto fn = real<int (*)(FILE*)>("fclose");
    const int fd = fileno(stream);
    const int error = shouldFailFd(kClose, fd);
    markFd(fd, false);
    const int result = fn(stream);
    return error ? failWith(error == kShort ? EIO : error, EOF) : result;
}

// Renaming.
int rename(const char* from, const char* to) {
    static const auto fn = real<int (*)(const char*, const char*)>("rename");
    const int error = pathSelected(from) || pathSelected(to) ? shouldFail(kRename) : 0;
    return error ? failWith(error == kShort ? EIO : error, -1) : fn(from, to);
}
int renameat(int fromDir, const char* from, int toDir, const char* to) {
    static const auto fn = real<int (*)(int, const char*, int, const char*)>("renameat");
    const int error = pathSelected(from) || pathSelected(to) ? shouldFail(kRename) : 0;
    return error ? failWith(error == kShort ? EIO : error, -1) : fn(fromDir, from, toDir, to);
}
int renameat2(int fromDir, const char* from, int toDir, const char* to, unsigned flags) {
    static const auto fn = real<int (*)(int, const char*, int, const char*, unsigned)>("renameat2");
    const int error = pathSelected(from) || pathSelected(to) ? shouldFail(kRename) : 0;
    return error ? failWith(error == kShort ? EIO : error, -1) : fn(fromDir, from, toDir, to, flags);
}

// Threads.
int pthread_create(pthread_t* thread, const pthread_attr_t* attr, void* (*start)(void*), void* arg) {
    static const auto fn =
        real<int (*)(pthread_t*, const pthread_attr_t*, void* (*)(void*), void*)>("pthread_create");
    if (const int error = shouldFail(kThread)) return error == kShort ? EAGAIN : error;
    return fn(thread, attr, start, arg);
}

}  // extern "C"
