// The inflater (see inflater.h): ISA-L's isal_inflate with VELQUOR_HAVE_ISAL, else zlib.
#include "input/inflater.h"

#include <new>

#ifdef VELQUOR_HAVE_ISAL
#include <isa-l/igzip_lib.h>
#else
#include <zlib.h>
#endif

namespace velquor {

#ifdef VELQUOR_HAVE_ISAL

// ISA-L checks a header's own check (FHCRC) wrongly when the header comes in pieces over
// several calls, so each member's header is gathered whole first and handed over at once.
struct Inflater::State {
    inflate_state stream;
    bool headerTaken = false;  // the member's header went to the stream
    std::string header;        // its bytes so far
};

namespace {

const char* isalFault(int status) {
    switch (status) {
        case ISAL_INVALID_BLOCK: return "invalid deflate block";
        case ISAL_INVALID_SYMBOL: return "invalid deflate symbol";
        case ISAL_INVALID_LOOKBACK: return "invalid distance too far back";
        case ISAL_INVALID_WRAPPER: return "incorrect header check";
        case ISAL_UNSUPPORTED_METHOD: return "unknown compression method";
        case ISAL_INCORRECT_CHECKSUM: return "incorrect data check";
        case ISAL_NEED_DICT: return "a preset dictionary is needed";
        default: return "unknown fault";
    }
}

void begin(inflate_state& s) {
    isal_inflate_init(&s);
    s.crc_flag = ISAL_GZIP;  // the gzip header parsed, the trailer's checksum and size checked
}

// The length of the gzip header at the front of `h` (its optional fields included), or 0
// while `h` does not hold it whole.
size_t headerLength(const std::string& h) {
    if (h.size() < 10) return 0;
    const unsigned flags = static_cast<unsigned char>(h[3]);
    size_t at = 10;
    if (flags & 4) {  // FEXTRA: two bytes of length, then the data
        if (h.size() < at + 2) return 0;
        at += 2 + (static_cast<unsigned char>(h[at]) | static_cast<size_t>(static_cast<unsigned char>(h[at + 1])) << 8);
    }
    for (const unsigned field : {8u, 16u}) {  // FNAME, FCOMMENT: texts ended by a NUL
        if (!(flags & field)) continue;
        if (at >= h.size()) return 0;
        const size_t nul = h.find('\0', at);
        if (nul == std::string::npos) return 0;
        at = nul + 1;
    }
    if (flags & 2) at += 2;  // FHCRC
    return at <= h.size() ? at : 0;
}

// The most header bytes gathered: a longer header (a name or comment of megabytes) is
// taken as a fault rather than held.
constexpr size_t kMostHeaderBytes = size_t{1} << 20;

}  // namespace

Inflater::Inflater() : state_(new State) { begin(state_->stream); }

Inflater::~Inflater() = default;

Inflater::Result Inflater::inflate(char* to, size_t room, size_t& produced) {
    inflate_state& s = state_->stream;
    produced = 0;
    if (!state_->headerTaken) {
        std::string& h = state_->header;
        const size_t had = h.size();
        h.append(reinterpret_cast<const char*>(s.next_in), s.avail_in);
        const size_t length = headerLength(h);
        if (length == 0) {
            s.next_in += s.avail_in;
            s.avail_in = 0;
            if (h.size() <= kMostHeaderBytes) return Result::Ok;
            fault_ = "gzip header too long";
            return Result::Corrupt;
        }
        // The bytes after the header are the caller's input still.
        uint8_t* const rest = s.next_in + (length - had);
        const uint32_t restBytes = s.avail_in - static_cast<uint32_t>(length - had);
        s.next_in = reinterpret_cast<uint8_t*>(&h[0]);
        s.avail_in = static_cast<uint32_t>(length);
        s.next_out = reinterpret_cast<uint8_t*>(to);
        s.avail_out = 0;
        const int status = isal_inflate(&s);
        if (status < 0 || s.avail_in != 0) {
            fault_ = status < 0 ? isalFault(status) : "incorrect header check";
            return Result::Corrupt;
        }
        state_->headerTaken = true;
        std::string().swap(h);
        s.next_in = rest;
        s.avail_in = restBytes;
    }
    s.next_out = reinterpret_cast<uint8_t*>(to);
    s.avail_out = static_cast<uint32_t>(room < (size_t{1} << 30) ? room : (size_t{1} << 30));
    const uint32_t before = s.avail_out, given = s.avail_in;
    const int status = isal_inflate(&s);
    produced = before - s.avail_out;
    if (status < 0) {
        fault_ = isalFault(status);
        return Result::Corrupt;
    }
    if (s.block_state == ISAL_BLOCK_FINISH) return Result::MemberEnd;
    if (produced == 0 && s.avail_in == given && given > 0) {  // neither input taken nor output made
        fault_ = "no progress";
        return Result::Corrupt;
    }
    return Result::Ok;
}

bool Inflater::restart() {
    const unsigned char* left = input();
    const size_t bytes = inputBytes();
    begin(state_->stream);
    state_->headerTaken = false;
    state_->header.clear();
    setInput(left, bytes);
    return true;
}

const char* Inflater::library() { return "ISA-L"; }

#else

struct Inflater::State {
    z_stream stream{};
};

Inflater::Inflater() : state_(new State) {
    if (inflateInit2(&state_->stream, 16 + MAX_WBITS) != Z_OK) throw std::bad_alloc();  // gzip members only
}

Inflater::~Inflater() { inflateEnd(&state_->stream); }

Inflater::Result Inflater::inflate(char* to, size_t room, size_t& produced) {
    z_stream& z = state_->stream;
    z.next_out = reinterpret_cast<unsigned char*>(to);
    z.avail_out = static_cast<uInt>(room < (size_t{1} << 30) ? room : (size_t{1} << 30));
    const uInt before = z.avail_out;
    const int status = ::inflate(&z, Z_NO_FLUSH);
    produced = before - z.avail_out;
    switch (status) {
        case Z_STREAM_END: return Result::MemberEnd;
        case Z_OK: return Result::Ok;
        case Z_BUF_ERROR:  // no progress: more input is needed, unless some is left
            if (z.avail_in == 0) return Result::Ok;
            fault_ = "no progress";
            return Result::Corrupt;
        case Z_MEM_ERROR: return Result::NoMemory;
        default:
            fault_ = z.msg != nullptr ? z.msg : "unknown fault";
            return Result::Corrupt;
    }
}

bool Inflater::restart() { return inflateReset(&state_->stream) == Z_OK; }

const char* Inflater::library() { return "zlib"; }

#endif

// Both libraries' streams name their input next_in and avail_in.
const unsigned char* Inflater::input() const { return state_->stream.next_in; }
size_t Inflater::inputBytes() const { return state_->stream.avail_in; }

void Inflater::setInput(const unsigned char* bytes, size_t n) {
    state_->stream.next_in = const_cast<unsigned char*>(bytes);
    state_->stream.avail_in = static_cast<decltype(state_->stream.avail_in)>(n);
}

}  // namespace velquor
