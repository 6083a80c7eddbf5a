// The parts the format parsers share (see format_parser.h).
//
// The label table keeps every label's bytes in one text and finds them through an
// open-addressing table of label numbers (a power-of-two size, at most half full), so a
// label costs its bytes and about 16 bytes more: a file of a million node ids is held in
// tens of megabytes, not in a map of strings.
#include "input/format_parser.h"

#include <algorithm>

namespace velquor {

namespace {

uint32_t hashOf(std::string_view s) {
    uint64_t h = 0x9E3779B97F4A7C15ULL ^ s.size();
    for (unsigned char c : s) h = (h ^ c) * 0x100000001B3ULL;
    h ^= h >> 29;
    return static_cast<uint32_t>(h * 0xBF58476D1CE4E5B9ULL >> 32);
}

}  // namespace

std::string_view LabelTable::label(int32_t v) const {
    const size_t from = v == 0 ? 0 : ends_[static_cast<size_t>(v) - 1];
    return std::string_view(bytes_).substr(from, ends_[static_cast<size_t>(v)] - from);
}

size_t LabelTable::slotOf(std::string_view label, uint32_t hash) const {
    const size_t mask = slots_.size() - 1;
    for (size_t s = hash & mask;; s = (s + 1) & mask) {
        const int32_t v = slots_[s];
        if (v < 0 || (hashes_[static_cast<size_t>(v)] == hash && this->label(v) == label)) return s;
    }
}

void LabelTable::grow() {
    std::vector<int32_t> slots(slots_.empty() ? 1024 : slots_.size() * 2, -1);
    const size_t mask = slots.size() - 1;
    for (int32_t v = 0; v < size(); ++v) {
        size_t s = hashes_[static_cast<size_t>(v)] & mask;
        while (slots[s] >= 0) s = (s + 1) & mask;
        slots[s] = v;
    }
    slots_ = std::move(slots);
}

int32_t LabelTable::number(std::string_view label) {
    if (2 * (ends_.size() + 1) > slots_.size()) grow();
    const uint32_t hash = hashOf(label);
    const size_t s = slotOf(label, hash);
    if (slots_[s] >= 0) return slots_[s];
    if (size() >= kMaxReadNodes) throw ReadError("more than " + std::to_string(kMaxReadNodes) + " nodes", 0);
    bytes_.append(label);
    ends_.push_back(bytes_.size());
    hashes_.push_back(hash);
    slots_[s] = size() - 1;
    return slots_[s];
}

int32_t LabelTable::find(std::string_view label) const {
    if (slots_.empty()) return -1;
    return slots_[slotOf(label, hashOf(label))];
}

std::vector<std::string> LabelTable::take() {
    std::vector<std::string> labels;
    labels.reserve(ends_.size());
    for (int32_t v = 0; v < size(); ++v) labels.emplace_back(label(v));
    *this = LabelTable();
    return labels;
}

void PairBuilder::finishInto(EdgeList& out) {
    out.pairs = std::move(pairs_);
    out.nodesDeclared = true;
    out.selfLinks = dropSelfLinks(out.pairs);
    if (edges_ > 0)
        out.notes.push_back(countText(edges_) + " undirected edge(s) read as mutual pairs of links, as a directed " +
                            "copy of an undirected graph has them");
}

int64_t counted(std::string_view s) {
    if (s.empty() || s.size() > 18) return -1;
    int64_t v = 0;
    for (char c : s) {
        if (c < '0' || c > '9') return -1;
        v = v * 10 + (c - '0');
    }
    return v;
}

std::string countText(uint64_t n) {
    std::string digits = std::to_string(n), text;
    for (size_t x = 0; x < digits.size(); ++x) {
        if (x > 0 && (digits.size() - x) % 3 == 0) text += ',';
        text += digits[x];
    }
    return text;
}

}  // namespace velquor
