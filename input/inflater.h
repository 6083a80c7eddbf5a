// Inflating gzip members for the block source (input/block_source.h): ISA-L's igzip where
// the build found it (it inflates two to three times as fast as zlib on this project's
// link lists, as a stream), zlib's inflate otherwise. One member at a time: at a member's
// end the inflater stops, with the bytes after it left as input, and restart() begins the
// next member.
#pragma once

#include <cstddef>
#include <memory>
#include <string>

namespace velquor {

class Inflater {
public:
    enum class Result {
        Ok,         // inflated what it could; more input may be needed
        MemberEnd,  // the member ended (its checksum and size checked)
        Corrupt,    // the member is not valid gzip (fault() says how)
        NoMemory,
    };

    // Throws std::bad_alloc.
    Inflater();
    ~Inflater();
    Inflater(const Inflater&) = delete;
    Inflater& operator=(const Inflater&) = delete;

    // The compressed bytes given and not yet taken.
    const unsigned char* input() const;
    size_t inputBytes() const;
    void setInput(const unsigned char* bytes, size_t n);

    // Inflates into to .. to + room; `produced` receives the bytes written.
    Result inflate(char* to, size_t room, size_t& produced);
    // Starts the next member with the input left; false when the inflater cannot.
    bool restart();
    // What the last Corrupt was.
    const std::string& fault() const { return fault_; }
    // "ISA-L" or "zlib": the library that inflates.
    static const char* library();

private:
    struct State;
    std::unique_ptr<State> state_;
    std::string fault_;
};

}  // namespace velquor
