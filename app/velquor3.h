// The census object: one directed network and the counters of one triad census over it.
//
// Used by the readers (which size and fill it), by the run sequence (which counts it and
// writes its class counts) and by the parallel census (whose worker counters each count
// one work share).
//
// Triad code. For three nodes i < j < k the code is their 3x3 adjacency matrix read row by
// row into 9 bits, the first entry most significant:
//     128 i->j   64 i->k   32 j->i   8 j->k   4 k->i   2 k->j
// The diagonal bits 256, 16 and 1 are never set, so self-links never change a code.
// codeCounts is indexed by the code; motifCounts by the motif class number minus 1.
//
// Two views of the network. `matrix` is the dense N x N byte matrix that the readers fill
// when N is within kDenseLimit. `links` is the compact adjacency (LinkTable) that the fast
// census reads; a reader attaches the one it built, and a count on an object without one
// builds it from the matrix (the dense matrix reader leaves it to the count). Whoever changes matrix bytes after a reader attached its links
// must call dropLinks(), or the count would read the old links.
#pragma once

#include <cstdint>
#include <memory>

#include "core/link_table.h"
#include "input/readers.h"  // kDenseLimit

namespace velquor {

class Velquor3 {
public:
    // Sets the 13 class counts to 0 and every address field to null.
    Velquor3();
    // Gives back what the object owns (matrix, flags, share bounds); does not throw.
    virtual ~Velquor3();
    // The object owns buffers of N^2 bytes: too much data to copy by accident.
    Velquor3(const Velquor3&) = delete;
    Velquor3& operator=(const Velquor3&) = delete;

    // The program version, kVelquorVersion (2.0; project(VERSION) in CMakeLists.txt). Reads no field.
    double version() const;

    // Sizes the object for n nodes: n*n zeroed matrix bytes and n flag bytes, and drops
    // any attached links. Returns false, leaving the object as it was, when the memory
    // cannot be obtained or n is outside 0..kDenseLimit.
    bool allocate(int n);
    // Sizes the object for n nodes without a matrix: the network is held by `links` alone.
    void sizeWithoutMatrix(int n);
    // Gives back the matrix (unless borrowed) and the flags; the counters stay.
    void release();

    // Active-node flags from the links (1 for a node with any link, self-link included).
    // Does nothing when the object has no flag array.
    void markActiveNodes();
    // Fast census over all triples of active nodes (the core's countCodes, closed triples
    // listed in degree order); fills codeCounts, motifCounts and the active-node flags.
    // Throws std::bad_alloc when the working memory of the count cannot be had.
    void countAll();
    // Fast census over the triples whose smallest node lies in work share `share`.
    // Throws std::out_of_range when the share was not planned (planShares).
    void countShare(int share);
    // The literal triple walk over the matrix: the reference for every faster path.
    // Throws std::logic_error on a network held without the dense matrix, and walkShare
    // std::out_of_range on a share that was not planned.
    void walkAll();
    void walkShare(int share);
    // Folds the 512 code counts into the 13 class counts.
    void classify();

    // (N^3 - N) / 6, the triple total from which the share target is taken.
    double tripleTotal() const;
    // The forward bound after `prev` for a share target of `share` triples.
    int nextBound(int prev, double share) const;
    // Plans P work shares into a new shareBounds array of P + 1 entries.
    // Returns false when the array cannot be obtained or P is below 1.
    bool planShares(int P);

    // The compact adjacency that counts read: the attached one, or one built from the matrix.
    std::shared_ptr<const LinkTable> linkTable() const;
    // Forgets the attached links, so that the next count reads the matrix again.
    void dropLinks() { links.reset(); }

    uint8_t* matrix;            // N x N bytes, row-major; non-zero at (i, j) is a link i -> j
    int32_t nodeCount;          // N
    uint64_t codeCounts[512];   // per triad code; unsigned, so code 0 wraps (defined) on huge N
    int64_t motifCounts[13];    // per motif class, exact at any size
    int32_t* shareBounds;       // P + 1 first-node bounds, N down to 0
    uint8_t* activeNodes;       // N flags
    int32_t shareCount;         // P, the number of shares in shareBounds (0 before planning)
    bool matrixBorrowed;        // true on a worker counter that reads another counter's matrix
    bool countFailed;           // for callers that count workers themselves; the parallel census reports by exception
    std::shared_ptr<const LinkTable> links;  // compact adjacency, shared read-only by workers

private:
    void markActive(const LinkTable& table);
    void countRange(int32_t lo, int32_t hi);
    void walkRange(int32_t lo, int32_t hi);
    void checkShare(int share) const;
};

}  // namespace velquor
