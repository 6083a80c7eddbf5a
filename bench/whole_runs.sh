#!/usr/bin/env bash
# Whole runs of velquor, sequential and -par, beside igraph's C triad census, and peak memory.
#
#   bench/whole_runs.sh [LINK_LIST_FILE...]
#
# Without arguments: every link list of ../shared/data and the generated power-law networks
# of 10^5, 10^6 and 10^7 links and the 2,000-node random network with link probability 0.3.
# Runs take turns (velquor, velquor -par, igraph), RUNS of each (default 5), and the table
# gives medians [min-max] in ms, the per-run ratios (igraph's run against the sequential and
# the -par run of its round, and sequential against -par), and the largest peak resident memory
# of the velquor runs against the bound 20 B a link + 32 B an active node + 12 MiB. Every
# run is timed by one small peer (bench/peers/timed_run.c: fork to exit, on the monotonic
# clock), so no shell, date or time process is counted in a velquor or an igraph run. Every
# run's 13 class counts are checked against igraph's (and -par's against the sequential
# result file). igraph's peer is built from bench/peers with Debian's libigraph-dev; when
# it is missing its columns are skipped with a message. Environment: VELQUOR_BENCH_BUILD,
# VELQUOR_BENCH_DATA, VELQUOR_BENCH_WORK as for bench/run.sh, RUNS. Exit status 2 when a
# count disagrees or a run fails.
set -uo pipefail

here=$(cd "$(dirname "$0")" && pwd)
repo=$(dirname "$here")
build=${VELQUOR_BENCH_BUILD:-$repo/build-bench}
data=${VELQUOR_BENCH_DATA:-$repo/../shared/data}
work=${VELQUOR_BENCH_WORK:-/tmp/velquor-bench-run}
runs=${RUNS:-5}
status=0
note() { echo "$*" >&2; }
failed() { note "*** FAILED: $*"; status=2; }

cmake -S "$repo" -B "$build" -DVELQUOR_BENCH=ON -DVELQUOR_TESTS=OFF >/dev/null || exit 2
cmake --build "$build" -j2 --target velquor velquor_bench velquor_core_bench >/dev/null || exit 2
velquor=$build/velquor
mkdir -p "$work/gen" "$work/whole"

timer=$work/timed_run
cc -O2 "$here/peers/timed_run.c" -o "$timer" || exit 2

igraph=""
if pkg-config --exists igraph 2>/dev/null; then
  igraph=$work/igraph_triad_census
  cc -O2 "$here/peers/igraph_triad_census.c" $(pkg-config --cflags --libs igraph) -o "$igraph" || failed "building the igraph peer"
else
  note "igraph (libigraph-dev) not found: its columns are skipped"
fi

if [ "$#" -gt 0 ]; then
  files=("$@")
else
  files=()
  for f in "$data"/*.txt; do
    case "$f" in *.matrix.txt|*/README*) continue ;; esac
    [ -f "$f" ] && files+=("$f")
  done
  [ -f "$work/gen/powerlaw-1e7.txt" ] || "$build/bench/velquor_bench" generate --write-only "$work/gen" >/dev/null
  for g in powerlaw-1e5 powerlaw-1e6 powerlaw-1e7 er-2000-p0.3; do files+=("$work/gen/$g.txt"); done
fi

# ms and peak KiB of one run: "ms kib"
timed() {
  "$timer" "$@" 2> "$work/time.out" >/dev/null
  tail -n 1 "$work/time.out" | awk '{printf "%.1f %d\n", $1, $2}'
}
stats() { sort -g | awk '{v[NR]=$1} END {printf "%.1f [%.1f-%.1f]", v[int((NR+1)/2)], v[1], v[NR]}'; }
classesOf() { cut -f2 "$1" | tr '\n' ' '; }
# igraph's 16 counts in velquor's class order (classes 1..13 are igraph's entries 4 6 8 5 9 13 7 11 10 14 12 15 16).
igraphClasses() { "$igraph" "$1" | awk '{c[NR]=$1} END {split("4 6 8 5 9 13 7 11 10 14 12 15 16", o, " "); for (x = 1; x <= 13; ++x) printf "%s ", c[o[x]]}'; }

echo "| network | links / active nodes | velquor | velquor -par | igraph | igraph / velquor | igraph / -par | velquor / -par | peak MiB (bound) |"
echo "| --- | --- | ---: | ---: | ---: | ---: | ---: | ---: | ---: |"
for f in "${files[@]}"; do
  name=$(basename "$f" .txt)
  dir=$work/whole/$name
  mkdir -p "$dir"
  ln -sf "$(readlink -f "$f")" "$dir/net.txt"
  read -r links active < <("$build/bench/velquor_core_bench" --stats "$f")
  : > "$dir/seq"; : > "$dir/par"; : > "$dir/ig"; : > "$dir/ratio"; : > "$dir/igpar"; : > "$dir/parratio"; peak=0
  for ((r = 0; r < runs; ++r)); do
    read -r ms kib < <(cd "$dir" && timed "$velquor" net.txt); echo "$ms" >> "$dir/seq"
    [ "$kib" -gt "$peak" ] && peak=$kib
    cp "$dir/net_MAT.txt" "$dir/seq_MAT.txt"
    read -r pms kib < <(cd "$dir" && timed "$velquor" net.txt -par); echo "$pms" >> "$dir/par"
    [ "$kib" -gt "$peak" ] && peak=$kib
    cmp -s "$dir/net_MAT.txt" "$dir/seq_MAT.txt" || failed "$name: -par result differs"
    awk -v a="$ms" -v b="$pms" 'BEGIN {printf "%.3f\n", a / (b > 0 ? b : 1)}' >> "$dir/parratio"
    if [ -n "$igraph" ]; then
      read -r ims _ < <(timed "$igraph" "$f"); echo "$ims" >> "$dir/ig"
      awk -v a="$ims" -v b="$ms" 'BEGIN {printf "%.1f\n", a / (b > 0 ? b : 1)}' >> "$dir/ratio"
      awk -v a="$ims" -v b="$pms" 'BEGIN {printf "%.1f\n", a / (b > 0 ? b : 1)}' >> "$dir/igpar"
    fi
  done
  if [ -n "$igraph" ] && [ "$(igraphClasses "$f")" != "$(classesOf "$dir/seq_MAT.txt")" ]; then
    failed "$name: velquor and igraph counts differ"
  fi
  bound=$(( (20 * links + 32 * active) / 1024 + 12 * 1024 ))
  igcol="-"; ratiocol="-"; igparcol="-"
  if [ -n "$igraph" ]; then
    igcol=$(stats < "$dir/ig")
    ratiocol=$(sort -g "$dir/ratio" | awk '{v[NR]=$1} END {printf "%s [%s-%s]", v[int((NR+1)/2)], v[1], v[NR]}')
    igparcol=$(sort -g "$dir/igpar" | awk '{v[NR]=$1} END {printf "%s [%s-%s]", v[int((NR+1)/2)], v[1], v[NR]}')
  fi
  parcol=$(sort -g "$dir/parratio" | awk '{v[NR]=$1} END {printf "%s [%s-%s]", v[int((NR+1)/2)], v[1], v[NR]}')
  echo "| $name | $links / $active | $(stats < "$dir/seq") | $(stats < "$dir/par") | $igcol | $ratiocol | $igparcol | $parcol | $((peak / 1024)) ($((bound / 1024))) |"
  [ "$peak" -le "$bound" ] || note "$name: peak memory above the bound"
done
exit "$status"
