// Block reading of input files (see text_file.h).
#include "input/text_file.h"

#include <sys/stat.h>

#include <algorithm>

namespace velquor {

namespace {
constexpr size_t kBlock = size_t{4} << 20;
}

bool TextFile::open(const std::string& path) {
    file_ = std::fopen(path.c_str(), "rb");
    if (!file_) return false;
    struct stat info;
    if (fstat(fileno(file_), &info) != 0 || S_ISDIR(info.st_mode)) {
        std::fclose(file_);
        file_ = nullptr;
        return false;
    }
    std::setvbuf(file_, nullptr, _IONBF, 0);  // our blocks are the buffer
    buffer_.resize(kBlock);
    return true;
}

TextFile::~TextFile() {
    if (file_) std::fclose(file_);
}

size_t TextFile::refill(size_t kept) {
    const size_t got = std::fread(buffer_.data() + kept, 1, buffer_.size() - kept, file_);
    if (got == 0 && std::ferror(file_)) failed_ = true;
    return got;
}

bool TextFile::countLines(uint64_t& lines) {
    lines = 0;
    char last = '\n';
    for (;;) {
        const size_t got = refill(0);
        if (failed_) return false;
        if (got == 0) break;
        lines += static_cast<uint64_t>(std::count(buffer_.data(), buffer_.data() + got, '\n'));
        last = buffer_[got - 1];
    }
    if (last != '\n') ++lines;
    return true;
}

}  // namespace velquor
