// The counts the module returns, as plain C++ over a built network: the 16-type census,
// the per-node roles and the significance against randomised networks.
//
// Called by module.cpp without the interpreter's lock (except interruptible, which takes
// it briefly to look for signals). The census is core/full_census.h's, so every entry
// point and velquor-profile give the same numbers; small networks are counted on the
// calling thread alone, where starting threads would cost more than the count.
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <vector>

#include "core/census.h"
#include "core/uint128.h"
#include "random/significance.h"

namespace velquor {

// Indexed like kTriadTypeNames (NetworkX's order).
using TriadCensus = std::array<UInt128, kTriadTypeCount>;

// The census of a network of nodeCount >= net.activeCount() nodes whose links are those
// of `net`, counted on `threads` threads (0: all processors). Throws std::bad_alloc.
TriadCensus censusOf(const Network& net, int64_t nodeCount, int threads);

// a - b type by type (b counts a subset of a's triples). Does not throw.
TriadCensus difference(const TriadCensus& a, const TriadCensus& b);

// significance(net, opts) run on a thread of its own, the real network's class counts
// counted once there on opts.threads threads and handed to it, while the calling thread, every
// `pollMillis` ms, calls `interrupted` (which may take the interpreter's lock and look
// for signals); when it returns true, the run is cancelled through opts.cancel and
// interruptible returns false once the run has stopped. Rethrows what the run throws.
bool interruptible(const Network& net, NullOptions opts, Significance& result, const std::function<bool()>& interrupted,
                   int pollMillis = 20);

}  // namespace velquor
