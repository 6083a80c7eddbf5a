// Field cutting and number reading shared by both readers.
#include <gtest/gtest.h>

#include <cstdlib>
#include <random>
#include <string>
#include <vector>

#include "input/fields.h"

namespace velquor {
namespace {

using Fields = std::vector<std::string>;

struct SplitCase {
    std::string line;
    Fields fields;
};

// A delimiter always closes a field; the text after the last one is a field only when
// it is not empty.
const SplitCase kSplitCases[] = {
    {"", {}},
    {"A", {"A"}},
    {"A\t", {"A"}},
    {"\t", {""}},
    {"\t\t", {"", ""}},
    {"A\t\tB", {"A", "", "B"}},
    {"A\t\t", {"A", ""}},
    {"\tA", {"", "A"}},
    {"12\t34\t56", {"12", "34", "56"}},
    {"1 2\t3", {"1 2", "3"}},     // a space is part of the field
    {"1\t2\r", {"1", "2\r"}},     // so is a carriage return
    {" \t ", {" ", " "}},
};

Fields cursorFields(const std::string& line) {
    Fields fields;
    FieldCursor cursor(line);
    std::string_view field;
    while (cursor.next(field)) fields.emplace_back(field);
    // Once exhausted, the cursor stays exhausted.
    EXPECT_FALSE(cursor.next(field)) << '"' << line << '"';
    return fields;
}

TEST(Fields, SplitTable) {
    for (const SplitCase& c : kSplitCases) EXPECT_EQ(splitFields(c.line, '\t'), c.fields) << '"' << c.line << '"';
    EXPECT_EQ(splitFields("a,,b,", ','), (Fields{"a", "", "b"}));
}

TEST(Fields, CursorCutsAsSplitFields) {
    for (const SplitCase& c : kSplitCases) EXPECT_EQ(cursorFields(c.line), c.fields) << '"' << c.line << '"';
    std::mt19937_64 rng(31);
    const char alphabet[] = {'\t', '\t', '\r', ' ', 'a', '7'};
    std::uniform_int_distribution<int> length(0, 12), pick(0, sizeof alphabet - 1);
    for (int round = 0; round < 5000; ++round) {
        std::string line;
        for (int k = length(rng); k > 0; --k) line += alphabet[pick(rng)];
        ASSERT_EQ(cursorFields(line), splitFields(line, '\t')) << '"' << line << '"';
    }
}

// The cursor reads a view: it must stop at the view's end, not at a NUL.
TEST(Fields, CursorStaysInsideItsView) {
    const std::string text = "1\t2\t3\t4";
    FieldCursor cursor(std::string_view(text).substr(0, 3));
    std::string_view a, b, c;
    ASSERT_TRUE(cursor.next(a));
    ASSERT_TRUE(cursor.next(b));
    EXPECT_FALSE(cursor.next(c));
    EXPECT_EQ(a, "1");
    EXPECT_EQ(b, "2");
}

TEST(Fields, LeadingNumberReadsAsAtoi) {
    const char* const cases[] = {
        "12abc", "", " 7", "+7", "-3", "7.9", "\t5", "\n\v\f\r 8", "abc", "+", "-", "+-1", "--1", "- 1",
        "0x1A", "1e5", "007", "-0", "  -12 ", ("\xff" "5"), "5\xff", "2147483647", "-2147483648", "2147483646",
    };
    for (const char* text : cases) EXPECT_EQ(leadingNumber(text), std::atoi(text)) << '"' << text << '"';
    // The number ends where the view ends, even with digits behind it.
    EXPECT_EQ(leadingNumber(std::string_view("123456").substr(0, 3)), 123);
}

TEST(Fields, LeadingNumberBeyondThirtyTwoBits) {
    const std::pair<const char*, int64_t> cases[] = {
        {"2147483648", kAboveInt32},
        {"99999999999", kAboveInt32},
        {"123456789012345678901234567890", kAboveInt32},  // would overflow 64 bits too
        {"+4294967296x", kAboveInt32},
        {"-2147483649", kBelowInt32},
        {"-99999999999999999999999", kBelowInt32},
        {"00000000000000000000042", 42},
    };
    for (auto [text, value] : cases) EXPECT_EQ(leadingNumber(text), value) << '"' << text << '"';
}

}  // namespace
}  // namespace velquor
