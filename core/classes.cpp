// The motif class table: which triad codes make up each of the 13 connected classes.
//
// Classes are numbered by the smallest code each contains (6, 12, 14, 36, 38, 46, 74, 78,
// 98, 102, 108, 110, 238). The ten connected-less codes (0; 2, 4, 8, 32, 64, 128 for one
// link; 10, 68, 160 for one mutual pair) belong to no class and are never read.
#include "census.h"

namespace velquor {

namespace {

struct MotifClass {
    int codeCount;
    int codes[6];
};

constexpr MotifClass kClasses[13] = {
    {3, {192, 40, 6}},                      // 1: a->b, a->c
    {6, {96, 132, 136, 34, 66, 12}},        // 2: a->b->c
    {6, {224, 196, 168, 42, 70, 14}},       // 3: a<->b, b->c
    {3, {72, 130, 36}},                     // 4: a->c, b->c
    {6, {200, 194, 104, 44, 134, 38}},      // 5: a->b, a->c, b->c
    {3, {46, 198, 232}},                    // 6: a<->b, a->c, b->c
    {6, {164, 162, 100, 76, 138, 74}},      // 7: a<->b, c->b
    {3, {228, 170, 78}},                    // 8: a<->b, a<->c
    {2, {140, 98}},                         // 9: a->b->c->a
    {6, {204, 172, 142, 102, 106, 226}},    // 10: a<->b, a->c->b
    {3, {202, 108, 166}},                   // 11: a<->b, c->a, c->b
    {6, {236, 230, 174, 234, 206, 110}},    // 12: a<->b, a<->c, b->c
    {1, {238}},                             // 13: all six links
};

// The customary type of each class, by the links of its codes: class 1 is the out-star
// 021D, class 2 the path 021C, class 5 the feed-forward loop 030T, and so on.
constexpr int kTypeOfClass[13] = {3, 5, 7, 4, 8, 12, 6, 10, 9, 13, 11, 14, 15};

}  // namespace

const char* const kTriadTypeNames[kTriadTypeCount] = {"003",  "012",  "102",  "021D", "021U", "021C",
                                                      "111D", "111U", "030T", "030C", "201",  "120D",
                                                      "120U", "120C", "210",  "300"};

int triadTypeOfClass(int motifClass) { return kTypeOfClass[motifClass - 1]; }

const char* triadTypeName(int motifClass) { return kTriadTypeNames[triadTypeOfClass(motifClass)]; }

ClassCounts classify(const CodeCounts& codes) {
    ClassCounts classes{};
    for (int c = 0; c < kClassCount; ++c) {
        int64_t sum = 0;
        for (int x = 0; x < kClasses[c].codeCount; ++x) sum += static_cast<int64_t>(codes[kClasses[c].codes[x]]);
        classes[c] = sum;
    }
    return classes;
}

int motifClassOfCode(int code) {
    for (int c = 0; c < kClassCount; ++c)
        for (int x = 0; x < kClasses[c].codeCount; ++x)
            if (kClasses[c].codes[x] == code) return c + 1;
    return 0;
}

}  // namespace velquor
