// Result files written beside their target and renamed into place (see the header).
#include "profile/atomic_file.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace velquor {

namespace {

std::string temporaryPattern(const std::string& target) {
    const size_t slash = target.rfind('/');
    const std::string dir = slash == std::string::npos ? std::string() : target.substr(0, slash + 1);
    const std::string name = slash == std::string::npos ? target : target.substr(slash + 1);
    return dir + "." + name + ".tmp-XXXXXX";
}

// The permissions a newly created file would get (0666 less the umask); mkstemp's 0600
// would make results unreadable to others.
mode_t creationMode() {
    const mode_t mask = umask(0);
    umask(mask);
    return static_cast<mode_t>(0666 & ~mask);
}

std::string fault(const std::string& what, const std::string& path) {
    return path + ": " + what + ": " + std::strerror(errno != 0 ? errno : EIO);
}

}  // namespace

AtomicFile::AtomicFile(std::string target) : target_(std::move(target)) {
    std::string pattern = temporaryPattern(target_);
    std::vector<char> name(pattern.begin(), pattern.end());
    name.push_back('\0');
    errno = 0;
    const int fd = mkstemp(name.data());
    if (fd < 0) throw WriteError(fault("cannot create a file", target_));
    temporary_ = name.data();
    fchmod(fd, creationMode());
    close(fd);
    stream_.open(temporary_, std::ios::binary | std::ios::trunc);
    if (!stream_) {
        std::remove(temporary_.c_str());
        throw WriteError(fault("cannot open", temporary_));
    }
}

AtomicFile::~AtomicFile() {
    if (!committed_) {
        stream_.close();
        std::remove(temporary_.c_str());
    }
}

void AtomicFile::commit() {
    errno = 0;
    stream_.flush();
    const bool written = static_cast<bool>(stream_);
    stream_.close();
    if (!written || !stream_) throw WriteError(fault("write failed", target_));
    if (std::rename(temporary_.c_str(), target_.c_str()) != 0) throw WriteError(fault("cannot replace", target_));
    committed_ = true;
}

}  // namespace velquor
