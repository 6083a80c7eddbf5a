#!/usr/bin/env bash
# Whole velquor-profile runs with and without --null uman on one file, alternating, RUNS each
# (default 7): the processor time (user + system) of each and the median of their differences,
# which is what the exact null adds to the census run.
#   bench/uman_runs.sh BUILD FILE [RUNS]
set -euo pipefail
build=$1 file=$2 runs=${3:-7}
out=$(mktemp -d)
trap 'rm -rf "$out"' EXIT
cpu() { /usr/bin/time -f "%U %S" -o "$out/t" "$@" >/dev/null; awk '{print $1 + $2}' "$out/t"; }
plain=() uman=() diff=()
for ((r = 0; r < runs; ++r)); do
  a=$(cpu "$build/profile/velquor-profile" -q -o "$out/plain.tsv" "$file")
  b=$(cpu "$build/profile/velquor-profile" -q --null uman -o "$out/uman.tsv" "$file")
  plain+=("$a") uman+=("$b") diff+=("$(awk -v a="$a" -v b="$b" 'BEGIN {print b - a}')")
done
median() { printf '%s\n' "$@" | sort -g | awk '{v[NR] = $1} END {print v[int((NR + 1) / 2)]}'; }
echo "census run:          $(median "${plain[@]}") s processor time (median of $runs)"
echo "--null uman run:     $(median "${uman[@]}") s"
echo "difference (median): $(median "${diff[@]}") s   [all: ${diff[*]}]"
