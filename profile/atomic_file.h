// A result file that appears whole or not at all.
//
// Used by the profile command for its census, roles and plot files. The text goes to a
// temporary file in the target's directory (so the final rename stays on one file
// system); commit() checks every write and the close, then renames it over the target.
// An object destroyed without a successful commit removes its temporary file, so a
// failed run leaves neither a partial result nor a stray temporary file.
#pragma once

#include <fstream>
#include <stdexcept>
#include <string>

namespace velquor {

class WriteError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

class AtomicFile {
public:
    // Creates the temporary file beside `target`. Throws WriteError when it cannot.
    explicit AtomicFile(std::string target);
    // Removes the temporary file unless committed; does not throw.
    ~AtomicFile();
    // Owns a file on disk: not copied.
    AtomicFile(const AtomicFile&) = delete;
    AtomicFile& operator=(const AtomicFile&) = delete;

    std::ostream& stream() { return stream_; }
    // Flushes, closes and renames the file into place. Throws WriteError on any failure
    // (the temporary file is then removed).
    void commit();

private:
    std::string target_;
    std::string temporary_;
    std::ofstream stream_;
    bool committed_ = false;
};

}  // namespace velquor
