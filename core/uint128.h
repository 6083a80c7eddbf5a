// Unsigned 128-bit counts, for the numbers of triples and quadruples that exceed 64 bits
// on large networks (C(n, 3) above about 4.8 million nodes), and their decimal text.
#pragma once

#include <string>

namespace velquor {

__extension__ typedef unsigned __int128 UInt128;

// The decimal digits of x, without sign or leading zeros ("0" for 0). Allocates.
inline std::string toDecimal(UInt128 x) {
    char digits[40];
    int at = 40;
    do {
        digits[--at] = static_cast<char>('0' + static_cast<int>(x % 10));
        x /= 10;
    } while (x != 0);
    return std::string(digits + at, digits + 40);
}

}  // namespace velquor
