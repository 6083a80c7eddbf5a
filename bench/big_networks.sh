#!/usr/bin/env bash
# Writes the large generated power-law networks of the speed figures into a folder:
#   DIR/powerlaw-1e7.txt   1,000,000 nodes, 10^7 links, seed 103 (generate's own recipe)
#   DIR/powerlaw-1e8.txt  10,000,000 nodes, 10^8 links, seed 104 (about 1.7 GB; the generator
#                          needs about 2 GB of memory)
# The same files for the same seeds on every machine. A file already there is kept.
#
#   bench/big_networks.sh DIR [BUILD_DIR]
#
# BUILD_DIR (default build-bench beside the sources) is configured with -DVELQUOR_BENCH=ON
# and its velquor_bench built when missing. Keep DIR outside the repository.
set -euo pipefail

[ "$#" -ge 1 ] || { echo "usage: $0 DIR [BUILD_DIR]" >&2; exit 2; }
here=$(cd "$(dirname "$0")" && pwd)
repo=$(dirname "$here")
dir=$1
build=${2:-$repo/build-bench}
mkdir -p "$dir"
if [ ! -x "$build/bench/velquor_bench" ]; then
  cmake -S "$repo" -B "$build" -DVELQUOR_BENCH=ON -DVELQUOR_TESTS=OFF >/dev/null
  cmake --build "$build" -j3 --target velquor_bench >/dev/null
fi
make_one() {
  local name=$1 nodes=$2 links=$3 seed=$4
  if [ -s "$dir/$name" ]; then echo "kept $dir/$name"; return; fi
  "$build/bench/velquor_bench" power-law "$nodes" "$links" "$seed" "$dir/$name.part"
  mv "$dir/$name.part" "$dir/$name"
}
make_one powerlaw-1e7.txt 1000000 10000000 103
make_one powerlaw-1e8.txt 10000000 100000000 104
