#!/usr/bin/env bash
# The MPI build of velquor-profile against one process, side by side (docs/distributed.md):
#   significance: R randomised networks of a network, one process with one thread and with
#   two, and mpirun -np 2 with one thread a rank (the outputs checked identical);
#   census: the census of a large network with K = 2, its time and each rank's peak memory.
# Usage: bench/distributed/mpi_bench.sh BUILD_DIR [NETWORK] [R] [LARGE_NETWORK] [REPEATS]
# BUILD_DIR is a -DVELQUOR_MPI=ON build with its tests (velquor_profile_reference).
set -euo pipefail
build=$1
net=${2:-../shared/data/wiki-vote.txt}
networks=${3:-200}
large=${4:-/tmp/velquor-bench-run/gen/powerlaw-1e7.txt}
repeats=${5:-3}
export OMPI_ALLOW_RUN_AS_ROOT=1 OMPI_ALLOW_RUN_AS_ROOT_CONFIRM=1 OMPI_MCA_btl=self,vader
mpi="mpirun --oversubscribe -np"
one=$build/tests/mpi/velquor_profile_reference
ranked=$build/profile/velquor-profile
out=$(mktemp -d)
trap 'rm -rf "$out"' EXIT

seconds() { /usr/bin/time -f %e -o "$out/t" "$@" >/dev/null && cat "$out/t"; }
median() { sort -g | awk '{v[NR]=$1} END {print v[int((NR+1)/2)]}'; }

echo "== significance: $networks randomised networks of $net, median of $repeats (interleaved)"
: >"$out/a"; : >"$out/b"; : >"$out/c"
for _ in $(seq "$repeats"); do
  seconds "$one" --threads 1 --random "$networks" -o "$out/a.tsv" "$net" >>"$out/a"
  seconds "$one" --threads 2 --random "$networks" -o "$out/b.tsv" "$net" >>"$out/b"
  seconds $mpi 2 "$ranked" --threads 1 --random "$networks" -o "$out/c.tsv" "$net" >>"$out/c"
done
cmp "$out/a.tsv" "$out/c.tsv" && cmp "$out/b.tsv" "$out/c.tsv"
a=$(median <"$out/a"); b=$(median <"$out/b"); c=$(median <"$out/c")
echo "one process, 1 thread:  $a s   ($(tr '\n' ' ' <"$out/a"))"
echo "one process, 2 threads: $b s   ($(tr '\n' ' ' <"$out/b"))"
echo "mpirun -np 2, 1 thread: $c s   ($(tr '\n' ' ' <"$out/c"))"
awk -v a="$a" -v b="$b" -v c="$c" 'BEGIN { printf "speed-up of -np 2 over 1 thread: %.2fx; -np 2 against 2 threads: %+.1f %%\n", a / c, 100 * (c - b) / b }'

if [ -f "$large" ]; then
  echo "== census of $large"
  "$one" --threads 1 -o "$out/l1.tsv" "$large"
  /usr/bin/time -f "one process, 1 thread: %e s, peak %M KiB" "$one" --threads 1 -o "$out/l1.tsv" "$large"
  /usr/bin/time -f "mpirun -np 2 (whole run): %e s" $mpi 2 /usr/bin/time -f "  a rank: peak %M KiB, %e s" \
    "$ranked" --threads 1 -o "$out/l2.tsv" "$large"
  cmp "$out/l1.tsv" "$out/l2.tsv" && echo "census outputs identical"
fi
