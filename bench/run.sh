#!/usr/bin/env bash
# The whole benchmark: real networks, generated networks, whole runs of the binary.
#
#   bench/run.sh [LINK_LIST_FILE...]
#
# Without arguments the link lists of ../shared/data (beside the repository) are used.
# Tables go to standard output, progress to standard error. Environment:
#   VELQUOR_BENCH_BUILD  build directory (default: build-bench in the repository)
#   VELQUOR_BENCH_DATA   directory of the real networks (default: ../shared/data)
#   VELQUOR_BENCH_WORK   scratch directory: generated networks, result files (default: /tmp/velquor-bench-run)
# Exit status 0 when every count agreed and every run succeeded, 2 otherwise.
set -uo pipefail

here=$(cd "$(dirname "$0")" && pwd)
repo=$(dirname "$here")
build=${VELQUOR_BENCH_BUILD:-$repo/build-bench}
data=${VELQUOR_BENCH_DATA:-$repo/../shared/data}
work=${VELQUOR_BENCH_WORK:-/tmp/velquor-bench-run}
status=0

note() { echo "$*" >&2; }
failed() { note "*** FAILED: $*"; status=2; }

cmake -S "$repo" -B "$build" -DVELQUOR_BENCH=ON -DVELQUOR_TESTS=OFF >/dev/null || exit 2
cmake --build "$build" -j2 >/dev/null || exit 2
bench=$build/bench/velquor_bench
velquor=$build/velquor

if [ "$#" -gt 0 ]; then
  files=("$@")
else
  files=()
  for f in "$data"/*.txt; do
    case "$f" in *.matrix.txt|*/README*) continue ;; esac
    [ -f "$f" ] && files+=("$f")
  done
fi
mkdir -p "$work/gen" "$work/out" "$work/whole"

echo "# Velquor benchmark, $(date -u '+%Y-%m-%d %H:%M UTC'), $(nproc) processors, commit $(git -C "$repo" rev-parse --short HEAD 2>/dev/null || echo unknown)"
echo
if [ "${#files[@]}" -gt 0 ]; then
  echo "## Real networks"
  "$bench" files --out-dir "$work/out" "${files[@]}" || failed "velquor_bench files"
  echo
else
  note "no link-list files found in $data: real networks skipped"
fi

echo "## Generated networks (fixed seeds)"
"$bench" generate --out-dir "$work/out" "$work/gen" || failed "velquor_bench generate"
echo

# Whole runs of the binary, the input linked into a writable directory so that the result
# file and error.log can be written beside it.
echo "## Whole runs of the velquor binary (ms, median [min-max]; peak resident MiB, the largest of the runs)"
echo
echo "| network | mode | runs | whole run | peak RSS MiB | ratio |"
echo "| --- | --- | ---: | ---: | ---: | --- |"
wiki=""
for f in "${files[@]}"; do case "$f" in */wiki-vote.txt) wiki=$f ;; esac; done
if [ -n "$wiki" ]; then
  "$bench" whole --runs 5 --work-dir "$work/whole" "$velquor" "$wiki" || failed "whole runs on $wiki"
else
  note "wiki-vote.txt not among the files: its whole runs skipped"
fi
"$bench" whole --runs 5 --work-dir "$work/whole" "$velquor" "$work/gen/er-2000-p0.1.txt" || failed "whole runs on er-2000-p0.1"
"$bench" whole --runs 5 --par --work-dir "$work/whole" "$velquor" "$work/gen/er-3000-p0.05.txt" || failed "whole runs on er-3000-p0.05"
# The sparse-id twin of the 10^7-link network: node v renumbered 2000 v + 7, so node
# numbers reach 2,000,000,000 while the links stay the same.
sparse=$work/gen/powerlaw-1e7-sparse-ids.txt
[ -s "$sparse" ] || awk -F'\t' '{ printf "%d\t%d\n", $1 * 2000 + 7, $2 * 2000 + 7 }' "$work/gen/powerlaw-1e7.txt" > "$sparse"
big=("$work/gen/powerlaw-1e7.txt" "$sparse")
for f in "${files[@]}"; do case "$f" in */soc-slashdot0902.txt) big+=("$f") ;; esac; done
for f in "${big[@]}"; do
  "$bench" whole --runs 3 --par --work-dir "$work/whole" "$velquor" "$f" || failed "whole runs on $f"
done
echo

echo "## Peak memory of single whole runs under /usr/bin/time -v"
echo
if [ ! -x /usr/bin/time ]; then
  if [ "$(id -u)" = 0 ]; then
    note "installing the time package"
    apt-get install -y time >/dev/null 2>&1 || { apt-get update >/dev/null 2>&1 && apt-get install -y time >/dev/null 2>&1; }
  fi
fi
if [ -x /usr/bin/time ]; then
  echo "| network | mode | elapsed (wall clock) | maximum resident set size (MiB) | exit status |"
  echo "| --- | --- | ---: | ---: | ---: |"
  for f in "${big[@]}"; do
    name=$(basename "$f")
    ln -sfn "$(cd "$(dirname "$f")" && pwd)/$name" "$work/whole/$name"
    for mode in "" "-par"; do
      report=$(cd "$work/whole" && /usr/bin/time -v "$velquor" "$name" $mode 2>&1 >/dev/null)
      rc=$?
      elapsed=$(printf '%s\n' "$report" | sed -n 's/.*Elapsed (wall clock) time (h:mm:ss or m:ss): //p')
      peak=$(printf '%s\n' "$report" | sed -n 's/.*Maximum resident set size (kbytes): //p')
      echo "| $name | ${mode:-sequential} | $elapsed | $(awk -v k="${peak:-0}" 'BEGIN{printf "%.1f", k/1024}') | $rc |"
      [ "$rc" = 0 ] || failed "/usr/bin/time -v $velquor $name $mode"
    done
  done
else
  failed "/usr/bin/time is missing and could not be installed"
fi
echo
[ "$status" = 0 ] && echo "All counts agreed and every run succeeded." || echo "SOME CHECKS OR RUNS FAILED: see standard error."
exit "$status"
