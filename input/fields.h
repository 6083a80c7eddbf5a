// Cutting input lines into tab-separated fields, and reading numbers from fields.
//
// Used by both readers. A delimiter always closes a field, even an empty one; the text
// after the last delimiter is a field only when it is not empty. So "A\t" is one field,
// "\t" one empty field, "A\t\tB" three fields with an empty one in the middle.
// Numbers are read as the C library's atoi reads them (leading white space, an optional
// sign, decimal digits; the first other character ends the number; no digits give 0),
// except that a value beyond the 32-bit range is reported as such instead of being
// undefined.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace velquor {

// The fields of `line` cut at `delimiter`, in order. Never fails; allocates the list.
std::vector<std::string> splitFields(const std::string& line, char delimiter);

// Walks the tab-separated fields of one line in place, with the cuts of splitFields.
class FieldCursor {
public:
    explicit FieldCursor(std::string_view line) : line_(line) {}
    // The next field; false when the line has no further field.
    bool next(std::string_view& field) {
        if (pos_ > line_.size()) return false;
        const size_t tab = line_.find('\t', pos_);
        if (tab == std::string_view::npos) {
            if (pos_ == line_.size()) return false;
            field = line_.substr(pos_);
            pos_ = line_.size() + 1;
            return true;
        }
        field = line_.substr(pos_, tab - pos_);
        pos_ = tab + 1;
        return true;
    }

private:
    std::string_view line_;
    size_t pos_ = 0;
};

// Lowest and highest value leadingNumber returns for text beyond the 32-bit range.
constexpr int64_t kBelowInt32 = int64_t{INT32_MIN} - 1;
constexpr int64_t kAboveInt32 = int64_t{INT32_MAX} + 1;

// The number at the start of `field` as atoi reads it; kBelowInt32 or kAboveInt32 when
// it does not fit a signed 32-bit integer.
inline int64_t leadingNumber(std::string_view field) {
    size_t p = 0;
    const size_t n = field.size();
    while (p < n && (field[p] == ' ' || (field[p] >= '\t' && field[p] <= '\r'))) ++p;
    bool negative = false;
    if (p < n && (field[p] == '+' || field[p] == '-')) negative = field[p++] == '-';
    int64_t value = 0;
    while (p < n && field[p] >= '0' && field[p] <= '9') {
        value = value * 10 + (field[p++] - '0');
        if (value > kAboveInt32) {
            value = kAboveInt32 + 1;  // beyond the range with either sign
            while (p < n && field[p] >= '0' && field[p] <= '9') ++p;
        }
    }
    value = negative ? -value : value;
    if (value > INT32_MAX) return kAboveInt32;
    if (value < INT32_MIN) return kBelowInt32;
    return value;
}

}  // namespace velquor
