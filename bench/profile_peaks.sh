#!/usr/bin/env bash
# Peak memory of whole velquor-profile census runs against the bound 20 B a link + 32 B an
# active node + 12 MiB, one row per link list (the largest maximum resident set of RUNS runs,
# default 3, from /usr/bin/time), with the wall time of the fastest run.
#
#   bench/profile_peaks.sh BUILD_DIR FILE...
#
# BUILD_DIR is a build with -DVELQUOR_BENCH=ON (velquor_core_bench --stats counts the links
# and active nodes). Exit status 1 when a run fails or a peak is above its bound.
set -uo pipefail

[ "$#" -ge 2 ] || { echo "usage: $0 BUILD_DIR FILE..." >&2; exit 2; }
build=$(cd "$1" && pwd) || exit 2
shift
runs=${RUNS:-3}
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
status=0
echo "load before: $(cut -d' ' -f1-3 /proc/loadavg)"
echo "| network | links / active nodes | peak KiB | bound KiB | peak / bound | fastest run, s |"
echo "| --- | --- | ---: | ---: | ---: | ---: |"
for f in "$@"; do
  read -r links active < <("$build/bench/velquor_core_bench" --stats "$f")
  peak=0; fastest=
  for ((r = 0; r < runs; ++r)); do
    if ! /usr/bin/time -o "$work/t" -f "%M %e" "$build/profile/velquor-profile" -q -o "$work/census.tsv" "$f" >/dev/null 2>&1; then
      echo "*** $f: velquor-profile failed" >&2; status=1
    fi
    read -r kib seconds < "$work/t"
    [ "$kib" -gt "$peak" ] && peak=$kib
    if [ -z "$fastest" ] || awk -v a="$seconds" -v b="$fastest" 'BEGIN { exit !(a < b) }'; then fastest=$seconds; fi
  done
  bound=$(( (20 * links + 32 * active) / 1024 + 12 * 1024 ))
  echo "| $(basename "$f") | $links / $active | $peak | $bound | $(awk -v a="$peak" -v b="$bound" 'BEGIN { printf "%.2f", a / b }') | $fastest |"
  [ "$peak" -le "$bound" ] || { echo "*** $f: peak above the bound" >&2; status=1; }
done
echo "load after: $(cut -d' ' -f1-3 /proc/loadavg)"
exit "$status"
