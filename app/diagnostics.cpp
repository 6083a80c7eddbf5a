// The diagnostics log and the result file (see diagnostics.h).
//
// Both go through the POSIX calls directly, not stdio: every byte written is checked,
// short writes and interrupted calls are resumed, and no buffer is allocated, so the
// memory message can still be logged when memory has run out.
#include "app/diagnostics.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cinttypes>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <new>

namespace velquor {

namespace {

const char* const kLogName = "error.log";
// The temporary file's name in the result's directory: .velquor-<pid>-<attempt>.tmp
const char* const kTempPrefix = ".velquor-";
constexpr int kTempAttempts = 100;

// Writes all n bytes, resuming after short writes and interruptions. Answers 0, or the
// errno of the failed write; `written` is the count of bytes that did reach the file.
int writeAll(int fd, const char* bytes, size_t n, size_t& written) {
    written = 0;
    while (written < n) {
        const ssize_t got = ::write(fd, bytes + written, n - written);
        if (got < 0 && errno == EINTR) continue;
        if (got <= 0) return got < 0 ? errno : EIO;
        written += static_cast<size_t>(got);
    }
    return 0;
}

// "<stamp>: <message>\n" into `line`; its length.
size_t formatLogLine(const char* message, char* line, size_t room) {
    const std::time_t now = std::time(nullptr);
    char stamp[64] = "";
    if (ctime_r(&now, stamp)) {
        const size_t length = std::strlen(stamp);
        if (length > 0) stamp[length - 1] = '\0';  // ctime's line end
    }
    const int length = std::snprintf(line, room, "%s: %s\n", stamp, message);
    return length < 0 ? 0 : static_cast<size_t>(length) < room ? static_cast<size_t>(length) : room - 1;
}

// Opens the log for appending; `created` tells whether this call made the file.
int openLog(bool& created) {
    created = false;
    for (int attempt = 0; attempt < 2; ++attempt) {
        const int fd = ::open(kLogName, O_WRONLY | O_APPEND | O_CLOEXEC);
        if (fd >= 0 || errno != ENOENT) return fd;
        const int made = ::open(kLogName, O_WRONLY | O_APPEND | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
        if (made >= 0 || errno != EEXIST) {  // EEXIST: another run made it first
            created = made >= 0;
            return made;
        }
    }
    return -1;
}

// Takes back a line that could not be appended whole: removes a log this run created, or
// cuts the part that was written, unless another run appended in between.
void undoAppend(int fd, bool created, const struct stat& before, size_t written) {
    if (created) {
        ::unlink(kLogName);
        return;
    }
    struct stat now;
    const bool untouched = written > 0 && before.st_size >= 0 && ::fstat(fd, &now) == 0 &&
                           now.st_size == before.st_size + static_cast<off_t>(written);
    const bool cut = untouched && ::ftruncate(fd, before.st_size) == 0;
    static_cast<void>(cut);  // a part that cannot be cut stays: nothing more can be done
}

// Appends the line whole, or leaves the log as it was.
void appendToLog(const char* line, size_t length) {
    bool created = false;
    const int fd = openLog(created);
    if (fd < 0) return;
    struct stat before;
    if (::fstat(fd, &before) != 0) before.st_size = -1;
    size_t written = 0;
    if (writeAll(fd, line, length, written) != 0) undoAppend(fd, created, before, written);
    ::close(fd);
}

// The 13 lines of the result file into `text`; their length.
size_t formatCounts(const Velquor3& counter, char* text, size_t room) {
    size_t length = 0;
    for (int c = 1; c <= 13 && length < room; ++c) {
        const int n = std::snprintf(text + length, room - length, "%d\t%" PRId64 "\n", c, counter.motifCounts[c - 1]);
        if (n < 0) return 0;
        length += static_cast<size_t>(n);
    }
    return length < room ? length : 0;
}

WriteOutcome failure(int error) { return error == ENOMEM ? WriteOutcome::NoMemory : WriteOutcome::Failed; }

// The directory part of `path`, with its final slash; empty for the working directory.
std::string directoryOf(const std::string& path) {
    const size_t slash = path.rfind('/');
    return slash == std::string::npos ? std::string() : path.substr(0, slash + 1);
}

// Creates a new temporary file beside `target`, its name in `temp`. Answers the
// descriptor, or -1 with errno set. Throws std::bad_alloc before any file exists.
int createTemp(const std::string& target, std::string& temp) {
    const std::string directory = directoryOf(target);
    // Room for any pid and attempt number is taken before they are appended, so that a run
    // allocates the same blocks whatever the length of its pid.
    std::string stem = directory + kTempPrefix;
    stem.reserve(stem.size() + 32);
    stem += std::to_string(::getpid());
    stem += "-";
    for (int attempt = 0; attempt < kTempAttempts; ++attempt) {
        temp.clear();
        temp.reserve(stem.size() + 32);
        temp += stem;
        temp += std::to_string(attempt);
        temp += ".tmp";
        const int fd = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
        if (fd >= 0 || errno != EEXIST) return fd;  // EEXIST: left by a killed run of the same id
    }
    return -1;
}

// Gives the temporary file the permission bits of an existing regular result file.
// False only when they cannot be given, which on a file of our own does not happen.
bool keepMode(int fd, const std::string& target) {
    struct stat info;
    if (::lstat(target.c_str(), &info) != 0 || !S_ISREG(info.st_mode)) return true;
    return ::fchmod(fd, info.st_mode & 0777) == 0;
}

// Writes `text` to `target` through a temporary file. Throws std::bad_alloc before any
// file exists.
WriteOutcome replaceWith(const std::string& target, const char* text, size_t length) {
    std::string temp;
    const int fd = createTemp(target, temp);
    if (fd < 0) return failure(errno);
    size_t written = 0;
    int error = writeAll(fd, text, length, written);
    if (error == 0 && !keepMode(fd, target)) error = errno;
    if (error == 0 && ::fsync(fd) != 0) error = errno;
    if (::close(fd) != 0 && error == 0) error = errno;
    if (error == 0 && ::rename(temp.c_str(), target.c_str()) != 0) error = errno;
    if (error == 0) return WriteOutcome::Written;
    ::unlink(temp.c_str());
    return failure(error);
}

}  // namespace

void logError(const char* message) {
    char line[512];
    const size_t length = formatLogLine(message, line, sizeof line);
    appendToLog(line, length);
    std::fflush(stdout);  // anything printed through stdio goes first
    size_t written = 0;
    writeAll(STDOUT_FILENO, line, length, written);
}

std::string resultPath(const std::string& inputPath) {
    const size_t stem = inputPath.size() >= 4 ? inputPath.size() - 4 : 0;
    return inputPath.substr(0, stem) + "_MAT.txt";
}

WriteOutcome replaceResultFile(const Velquor3& counter, const std::string& inputPath) {
    char text[13 * 32];
    const size_t length = formatCounts(counter, text, sizeof text);
    try {
        return replaceWith(resultPath(inputPath), text, length);
    } catch (const std::bad_alloc&) {
        return WriteOutcome::NoMemory;
    }
}

bool writeMotifFile(const Velquor3& counter, const std::string& inputPath) {
    return replaceResultFile(counter, inputPath) == WriteOutcome::Written;
}

}  // namespace velquor
