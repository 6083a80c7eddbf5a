// The outputs of one profile run, put in place together (see the header).
//
// The paths of the live temporary files are kept in fixed static slots so that the
// signal handler can remove them without allocating or locking (unlink is
// async-signal-safe); a slot is marked used before its file can exist and cleared only
// after the file is renamed or removed.
#include "profile/atomic_file.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <climits>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <streambuf>

namespace velquor {

namespace {

// ---- Temporaries the signal handler removes -------------------------------------------

constexpr int kSlots = 8;                 // a run has at most five outputs
char slotPath[kSlots][PATH_MAX];          // NUL-terminated temporary path
volatile std::sig_atomic_t slotUsed[kSlots];

extern "C" void removeTemporariesAndEnd(int signal) {
    for (int s = 0; s < kSlots; ++s)
        if (slotUsed[s] != 0) unlink(slotPath[s]);
    // Installed with SA_RESETHAND | SA_NODEFER: the default action is back and the signal
    // is not blocked, so this ends the process with the signal's own status.
    raise(signal);
}

void installSignalHandlers() {
    static bool installed = false;
    if (installed) return;
    installed = true;
    // A write past the file size limit fails with EFBIG (a write failure, reported)
    // instead of ending the process with no message and its temporaries left.
    std::signal(SIGXFSZ, SIG_IGN);
    for (int signal : {SIGINT, SIGTERM, SIGHUP, SIGQUIT, SIGPIPE}) {
        struct sigaction old {};
        if (sigaction(signal, nullptr, &old) != 0 || old.sa_handler == SIG_IGN) continue;  // nohup and the like
        struct sigaction action {};
        action.sa_handler = removeTemporariesAndEnd;
        sigemptyset(&action.sa_mask);
        action.sa_flags = SA_RESETHAND | SA_NODEFER;
        sigaction(signal, &action, nullptr);
    }
}

int takeSlot() {
    for (int s = 0; s < kSlots; ++s)
        if (slotUsed[s] == 0) return s;
    return -1;
}

void releaseSlot(int& slot) {
    if (slot < 0) return;
    std::atomic_signal_fence(std::memory_order_seq_cst);
    slotUsed[slot] = 0;
    slot = -1;
}

// ---- Paths ------------------------------------------------------------------------------

std::string fault(const std::string& path, const char* what, int error) {
    return path + ": " + what + ": " + std::strerror(error != 0 ? error : EIO);
}

std::string directoryOf(const std::string& path) {
    const size_t slash = path.rfind('/');
    if (slash == std::string::npos) return ".";
    return slash == 0 ? std::string("/") : path.substr(0, slash);
}

std::string baseOf(const std::string& path) {
    const size_t slash = path.rfind('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

std::string joined(const std::string& dir, const std::string& name) {
    return dir == "/" ? "/" + name : dir + "/" + name;
}

// `path` with its symbolic links followed as far as they lead (to a name that may not
// exist yet); `viaProc` set when a step is in /proc (a /dev/fd/N or /dev/stdout name).
std::string followLinks(std::string path, bool& viaProc) {
    for (int hop = 0; hop < 40; ++hop) {
        if (path.rfind("/proc/", 0) == 0) viaProc = true;
        struct stat info;
        if (lstat(path.c_str(), &info) != 0 || !S_ISLNK(info.st_mode)) return path;
        char link[PATH_MAX];
        const ssize_t n = readlink(path.c_str(), link, sizeof link - 1);
        if (n <= 0) return path;
        const std::string to(link, static_cast<size_t>(n));
        path = to[0] == '/' ? to : path.find('/') == std::string::npos ? to : joined(directoryOf(path), to);
    }
    return path;
}

// The absolute path without links of `path` (whose last part may not exist yet); as it
// is when not even its directory can be resolved.
std::string canonical(const std::string& path) {
    if (char* full = realpath(path.c_str(), nullptr)) {
        std::string result = full;
        std::free(full);
        return result;
    }
    if (char* dir = realpath(directoryOf(path).c_str(), nullptr)) {
        std::string result = joined(dir, baseOf(path));
        std::free(dir);
        return result;
    }
    return path;
}

// The name part of a temporary: ".NAME.tmp-", NAME shortened so that the whole name,
// pid and random part included, stays within NAME_MAX.
std::string temporaryPrefix(const std::string& target) {
    std::string name = baseOf(target);
    constexpr size_t kRoom = NAME_MAX - 32;  // ".", ".tmp-", the pid, "-XXXXXX"
    if (name.size() > kRoom) name.resize(kRoom);
    return "." + name + ".tmp-";
}

// Removes the temporaries of `target` whose owner process is gone (a run killed by
// SIGKILL, say): ".NAME.tmp-PID-XXXXXX" with no process PID.
void removeStaleTemporaries(const std::string& target) {
    const std::string dir = directoryOf(target);
    const std::string prefix = temporaryPrefix(target);
    DIR* listing = opendir(dir.c_str());
    if (listing == nullptr) return;
    std::vector<std::string> stale;
    while (const dirent* entry = readdir(listing)) {
        const char* name = entry->d_name;
        if (std::strncmp(name, prefix.c_str(), prefix.size()) != 0) continue;
        const char* digits = name + prefix.size();
        char* end = nullptr;
        errno = 0;
        const long pid = std::strtol(digits, &end, 10);
        if (end == digits || errno != 0 || pid <= 0 || *end != '-' || std::strlen(end + 1) != 6) continue;
        if (pid == static_cast<long>(getpid())) continue;
        if (kill(static_cast<pid_t>(pid), 0) != 0 && errno == ESRCH) stale.push_back(name);
    }
    closedir(listing);
    for (const std::string& name : stale) unlink(joined(dir, name).c_str());
}

// Writes all of `size` bytes; false with errno set on failure.
bool writeAll(int fd, const char* data, size_t size) {
    while (size > 0) {
        const ssize_t n = write(fd, data, size);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) {
            if (n == 0) errno = EIO;
            return false;
        }
        data += n;
        size -= static_cast<size_t>(n);
    }
    return true;
}

// ---- Sinks ------------------------------------------------------------------------------

// A stream buffer over a file descriptor (buffered; a failed write throws WriteError) or
// over memory (a string that grows; running out of memory throws std::bad_alloc). Used
// by a stream with exceptions(badbit | failbit), which passes both exceptions on.
class SinkBuf : public std::streambuf {
public:
    SinkBuf(int fd, std::string name) : fd_(fd), name_(std::move(name)) {
        if (fd_ >= 0) {
            buffer_.resize(1 << 16);
            setp(buffer_.data(), buffer_.data() + buffer_.size());
        }
    }
    const std::string& text() const { return text_; }
    // Writes what is buffered. Throws WriteError.
    void drain() {
        if (fd_ < 0) return;
        if (!writeAll(fd_, pbase(), static_cast<size_t>(pptr() - pbase())))
            throw WriteError(fault(name_, "write failed", errno));
        setp(buffer_.data(), buffer_.data() + buffer_.size());
    }

protected:
    int_type overflow(int_type c) override {
        if (fd_ < 0) {
            if (!traits_type::eq_int_type(c, traits_type::eof())) text_.push_back(traits_type::to_char_type(c));
            return traits_type::not_eof(c);
        }
        drain();
        if (!traits_type::eq_int_type(c, traits_type::eof())) {
            *pptr() = traits_type::to_char_type(c);
            pbump(1);
        }
        return traits_type::not_eof(c);
    }
    std::streamsize xsputn(const char* s, std::streamsize n) override {
        if (fd_ >= 0) return std::streambuf::xsputn(s, n);
        text_.append(s, static_cast<size_t>(n));
        return n;
    }
    int sync() override {
        drain();
        return 0;
    }

private:
    int fd_;
    std::string name_;
    std::vector<char> buffer_;
    std::string text_;
};

enum class Kind {
    StandardOutput,  // "-", or the file standard output is
    Direct,          // not a regular file: written in place
    Replaced,        // a temporary renamed over the resolved target
    Unused,          // not asked for: never opened
};

}  // namespace

struct OutputSet::Output {
    std::string option, path;
    Kind kind = Kind::Replaced;
    std::string resolved;  // Replaced: the file renamed over
    bool exists = false;   // the file's identity below is known
    dev_t device = 0;
    ino_t inode = 0;
    mode_t mode = 0;
    int slot = -1;  // Replaced and opened: the temporary's slot
    int fd = -1;    // Replaced and opened: the temporary, until closed
    std::unique_ptr<SinkBuf> buffer;
    std::unique_ptr<std::ostream> out;

    std::string name() const { return kind == Kind::StandardOutput ? "standard output" : path; }
    bool sameFileAs(const Output& other) const {
        if (kind == Kind::Unused || other.kind == Kind::Unused || exists != other.exists) return false;
        if (exists) return device == other.device && inode == other.inode;
        return kind == Kind::Replaced && other.kind == Kind::Replaced && resolved == other.resolved;
    }
};

OutputSet::OutputSet(const std::vector<OutputTarget>& targets, const std::vector<std::string>& inputs) {
    installSignalHandlers();
    struct stat standardOutput;
    const bool haveStandardOutput = fstat(1, &standardOutput) == 0;
    for (const OutputTarget& target : targets) {
        auto o = std::make_unique<Output>();
        o->option = target.option;
        o->path = target.path;
        struct stat info;
        if (target.path.empty()) {
            o->kind = Kind::Unused;
        } else if (target.path == "-") {
            o->kind = Kind::StandardOutput;
            if (haveStandardOutput) info = standardOutput;
            o->exists = haveStandardOutput;
        } else {
            o->exists = stat(target.path.c_str(), &info) == 0;
            bool viaProc = false;
            o->resolved = canonical(followLinks(target.path, viaProc));
            if (o->exists && haveStandardOutput && info.st_dev == standardOutput.st_dev &&
                info.st_ino == standardOutput.st_ino)
                o->kind = Kind::StandardOutput;
            else if (viaProc || (o->exists && !S_ISREG(info.st_mode) && !S_ISDIR(info.st_mode)))
                o->kind = Kind::Direct;
        }
        if (o->exists) {
            o->device = info.st_dev;
            o->inode = info.st_ino;
            o->mode = info.st_mode;
        }
        outputs_.push_back(std::move(o));
    }
    // An input, unless a terminal or another character device (read and written without
    // harm), must not be an output.
    for (const std::string& input : inputs) {
        struct stat in;
        const bool haveInput = input == "-" ? fstat(0, &in) == 0 : stat(input.c_str(), &in) == 0;
        for (const std::unique_ptr<Output>& o : outputs_)
            if (haveInput && !S_ISCHR(in.st_mode) && o->exists && o->device == in.st_dev && o->inode == in.st_ino)
                throw OutputConflict(o->option + " and the input FILE are one file: " + o->name());
    }
    for (size_t i = 0; i < outputs_.size(); ++i)
        for (size_t j = 0; j < i; ++j)
            if (outputs_[i]->sameFileAs(*outputs_[j]))
                throw OutputConflict(outputs_[j]->option + " and " + outputs_[i]->option + " are one file: " +
                                     outputs_[i]->name());
    for (const std::unique_ptr<Output>& o : outputs_)
        if (o->kind == Kind::Replaced) removeStaleTemporaries(o->resolved);
}

OutputSet::~OutputSet() {
    for (const std::unique_ptr<Output>& o : outputs_) {
        if (o->fd >= 0) close(o->fd);
        if (o->slot >= 0) unlink(slotPath[o->slot]);
        releaseSlot(o->slot);
    }
}

std::ostream& OutputSet::stream(size_t index) {
    Output& o = *outputs_.at(index);
    if (o.out) return *o.out;
    if (o.kind == Kind::Unused) throw std::logic_error("an output not asked for: " + o.option);
    int fd = -1;
    if (o.kind == Kind::Replaced) {
        struct stat info;
        if (stat(o.resolved.c_str(), &info) == 0 && S_ISDIR(info.st_mode))
            throw WriteError(fault(o.path, "cannot write", EISDIR));
        // Room for any pid is taken before it is appended, so that a run allocates the same
        // blocks whatever the length of its pid.
        std::string pattern = joined(directoryOf(o.resolved), temporaryPrefix(o.resolved));
        pattern.reserve(pattern.size() + 32);
        pattern += std::to_string(getpid());
        pattern += "-XXXXXX";
        const int slot = takeSlot();
        if (slot < 0 || pattern.size() >= PATH_MAX) throw WriteError(fault(o.path, "cannot create a file", ENAMETOOLONG));
        std::memcpy(slotPath[slot], pattern.c_str(), pattern.size() + 1);
        std::atomic_signal_fence(std::memory_order_seq_cst);
        slotUsed[slot] = 1;
        o.slot = slot;
        fd = mkostemp(slotPath[slot], O_CLOEXEC);
        if (fd < 0) {
            const int error = errno;
            releaseSlot(o.slot);
            throw WriteError(fault(o.path, "cannot create a file", error));
        }
        o.fd = fd;
        // A replaced file keeps its permissions; a new one gets 0666 less the umask, as
        // any created file (mkstemp's 0600 would make results unreadable to others).
        mode_t mode = o.exists && S_ISREG(o.mode) ? (o.mode & 07777) : 0;
        if (mode == 0) {
            const mode_t mask = umask(0);
            umask(mask);
            mode = static_cast<mode_t>(0666 & ~mask);
        }
        fchmod(fd, mode);
    }
    o.buffer = std::make_unique<SinkBuf>(fd, o.path);
    o.out = std::make_unique<std::ostream>(o.buffer.get());
    o.out->exceptions(std::ios::badbit | std::ios::failbit);
    return *o.out;
}

void OutputSet::openAll() {
    for (size_t x = 0; x < outputs_.size(); ++x)
        if (outputs_[x]->kind != Kind::Unused) stream(x);
}

void OutputSet::commit() {
    // Every temporary whole and closed before anything is put in place.
    for (const std::unique_ptr<Output>& o : outputs_) {
        if (!o->out) continue;
        o->out->flush();
        if (o->kind != Kind::Replaced) continue;
        const int fd = o->fd;
        o->fd = -1;
        if (close(fd) != 0) throw WriteError(fault(o->path, "write failed", errno));
    }
    // The direct targets, in one stream each: nothing to undo there, so before the renames.
    for (const std::unique_ptr<Output>& o : outputs_) {
        if (!o->out || o->kind == Kind::Replaced) continue;
        const std::string& text = o->buffer->text();
        if (o->kind == Kind::StandardOutput) {
            if (!writeAll(1, text.data(), text.size())) throw WriteError("standard output: write failed");
            continue;
        }
        const int flags = O_WRONLY | O_NOCTTY | O_CLOEXEC | (S_ISREG(o->mode) ? O_TRUNC : 0);
        int fd;
        do fd = open(o->path.c_str(), flags);
        while (fd < 0 && errno == EINTR);
        if (fd < 0) throw WriteError(fault(o->path, "cannot open", errno));
        const bool written = writeAll(fd, text.data(), text.size());
        const int error = errno;
        if (close(fd) != 0 && written) throw WriteError(fault(o->path, "write failed", errno));
        if (!written) throw WriteError(fault(o->path, "write failed", error));
    }
    for (const std::unique_ptr<Output>& o : outputs_) {
        if (!o->out || o->kind != Kind::Replaced) continue;
        if (std::rename(slotPath[o->slot], o->resolved.c_str()) != 0)
            throw WriteError(fault(o->path, "cannot replace", errno));
        releaseSlot(o->slot);
    }
}

}  // namespace velquor
