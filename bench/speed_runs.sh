#!/usr/bin/env bash
# Whole runs of two builds side by side on one link list: velquor, velquor -par and
# velquor-profile (census only, all processors) of the OLD and the NEW build, taking turns,
# RUNS rounds (default 5). Prints each command's median wall time [min-max] and largest peak
# resident memory (bench/peers/timed_run.c), the per-round ratios OLD / NEW (medians), and the
# machine's load before and after. Every run's result must be the same as the first run of
# its command (velquor's result file; velquor-profile's output file).
#
#   bench/speed_runs.sh OLD_BUILD_DIR NEW_BUILD_DIR FILE [COMMANDS]
#
# COMMANDS (default "seq par profile") picks which of the three to run. The file is linked
# into a scratch folder, where the result files land. Exit status 2 when a run fails or a
# result differs.
set -uo pipefail

[ "$#" -ge 3 ] || { echo "usage: $0 OLD_BUILD_DIR NEW_BUILD_DIR FILE [COMMANDS]" >&2; exit 2; }
old=$(cd "$1" && pwd) || exit 2
new=$(cd "$2" && pwd) || exit 2
file=$(readlink -f "$3")
commands=${4:-seq par profile}
runs=${RUNS:-5}
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
status=0
ln -s "$file" "$work/net.txt"

profileOf() { [ -x "$1/profile/velquor-profile" ] && echo "$1/profile/velquor-profile" || echo "$1/velquor-profile"; }

# One run: "ms kib", timed by bench/peers/timed_run.c (fork to exit, no shell or time
# process counted); its result file is copied to $work/last.
timer=$work/timed_run
cc -O2 "$(dirname "$0")/peers/timed_run.c" -o "$timer" || exit 2
once() {
  local build=$1 command=$2
  rm -f "$work/net_MAT.txt" "$work/census.tsv"
  case "$command" in
    seq) (cd "$work" && "$timer" "$build/velquor" net.txt 2> "$work/t" >/dev/null) ;;
    par) (cd "$work" && "$timer" "$build/velquor" net.txt -par 2> "$work/t" >/dev/null) ;;
    profile) (cd "$work" && "$timer" "$(profileOf "$build")" -q -o census.tsv net.txt 2> "$work/t" >/dev/null) ;;
  esac
  local rc=$?
  [ "$rc" -eq 0 ] || { echo "*** $build $command failed (status $rc)" >&2; status=2; }
  case "$command" in profile) cp "$work/census.tsv" "$work/last" 2>/dev/null ;; *) cp "$work/net_MAT.txt" "$work/last" 2>/dev/null ;; esac
  tail -n 1 "$work/t" | awk '{printf "%.1f %d\n", $1, $2}'
}

median() { sort -g | awk '{v[NR]=$1} END {printf "%s [%s-%s]", v[int((NR+1)/2)], v[1], v[NR]}'; }

echo "load before: $(cut -d' ' -f1-3 /proc/loadavg)"
for ((r = 0; r < runs; ++r)); do
  for command in $commands; do
    for side in old new; do
      # Alternate which build goes first in each round.
      [ $(( r % 2 )) -eq 1 ] && side=$([ "$side" = old ] && echo new || echo old)
      build=$([ "$side" = old ] && echo "$old" || echo "$new")
      read -r ms kib < <(once "$build" "$command")
      echo "$ms" >> "$work/$side-$command.ms"
      echo "$kib" >> "$work/$side-$command.kib"
      echo "$ms" > "$work/$side-$command.last"
      if [ -f "$work/$side-$command.result" ]; then
        cmp -s "$work/last" "$work/$side-$command.result" || { echo "*** $side $command: result differs" >&2; status=2; }
      else
        cp "$work/last" "$work/$side-$command.result"
      fi
    done
    paste "$work/old-$command.last" "$work/new-$command.last" | awk '{printf "%.3f\n", $1 / ($2 > 0 ? $2 : 1)}' >> "$work/$command.ratio"
  done
done
echo "load after: $(cut -d' ' -f1-3 /proc/loadavg)"
echo "| command | old ms | new ms | old / new | old peak MiB | new peak MiB |"
echo "| --- | ---: | ---: | ---: | ---: | ---: |"
for command in $commands; do
  peak() { sort -n "$1" | tail -n 1 | awk '{printf "%.1f", $1 / 1024}'; }
  echo "| $command | $(median < "$work/old-$command.ms") | $(median < "$work/new-$command.ms") | $(median < "$work/$command.ratio") | $(peak "$work/old-$command.kib") | $(peak "$work/new-$command.kib") |"
done
# The new build's -par against its own sequential run, round by round.
if [[ " $commands " == *" seq "* && " $commands " == *" par "* ]]; then
  paste "$work/new-seq.ms" "$work/new-par.ms" | awk '{printf "%.3f\n", $1 / ($2 > 0 ? $2 : 1)}' | median | sed 's/^/new seq \/ new -par: /'
  echo
fi
exit "$status"
