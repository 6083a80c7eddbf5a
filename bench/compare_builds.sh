#!/usr/bin/env bash
# Runs two builds of the commands side by side on every network of a folder and reports
# every difference in what a user sees: velquor's result file, standard output, error.log
# line (time stamp removed) and exit status, sequential and with -par, as a link list and,
# for the *.matrix.txt files, as a matrix; velquor-profile's census in TSV and JSON, its
# node roles, its significance against a few randomised networks and, on the smaller
# networks, its 4-node census.
#
#   bench/compare_builds.sh OLD_BUILD_DIR NEW_BUILD_DIR [DATA_DIR]
#
# DATA_DIR defaults to ../shared/data beside the repository. Exit status 0 when every
# output is byte-identical, 1 when any differs, 2 on a usage error.
set -uo pipefail

[ "$#" -ge 2 ] || { echo "usage: $0 OLD_BUILD_DIR NEW_BUILD_DIR [DATA_DIR]" >&2; exit 2; }
old=$(cd "$1" && pwd) || exit 2
new=$(cd "$2" && pwd) || exit 2
here=$(cd "$(dirname "$0")" && pwd)
data=${3:-$here/../../shared/data}
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
differences=0

# Runs one command line of one build in its own scratch folder; writes what it saw to OUT.
run_case() {
  local build=$1 out=$2 file=$3 kind=$4
  local dir="$out.d"
  # velquor-profile sits in the build's profile/ folder.
  local profile="$build/profile/velquor-profile"
  [ -x "$profile" ] || profile="$build/velquor-profile"
  mkdir -p "$dir"
  cp "$file" "$dir/net.txt"
  (
    cd "$dir" || exit 2
    case "$kind" in
      velquor) "$build/velquor" net.txt > stdout 2> stderr ;;
      velquor-par) "$build/velquor" net.txt -par > stdout 2> stderr ;;
      velquor-am) "$build/velquor" net.txt -am > stdout 2> stderr ;;
      velquor-am-par) "$build/velquor" net.txt -am -par > stdout 2> stderr ;;
      tsv) "$profile" -q net.txt > stdout 2> stderr ;;
      json) "$profile" -q --format json net.txt > stdout 2> stderr ;;
      roles) "$profile" -q --node-roles roles.tsv -o census.tsv net.txt > stdout 2> stderr ;;
      random) "$profile" -q --random 5 --seed 3 --plot plot.svg net.txt > stdout 2> stderr ;;
      quad) "$profile" -q --size 4 net.txt > stdout 2> stderr ;;
    esac
    echo "status $?" >> stdout
    [ -f error.log ] && sed 's/^[A-Z][a-z][a-z] [A-Z][a-z][a-z] [ 0-9][0-9] [0-9:]* [0-9]*: //' error.log > log && rm error.log
    sed -i 's/(Velquor) [0-9.]*/(Velquor)/' stdout
    rm -f net.txt
  )
}

for file in "$data"/*.txt; do
  case "$file" in */README*) continue ;; esac
  name=$(basename "$file" .txt)
  size=$(stat -c %s "$file")
  case "$file" in
    *.matrix.txt) kinds="velquor-am velquor-am-par" ;;
    *) kinds="velquor velquor-par tsv json roles random"
       [ "$size" -lt 300000 ] && kinds="$kinds quad" ;;
  esac
  for kind in $kinds; do
    run_case "$old" "$work/old-$name-$kind" "$file" "$kind"
    run_case "$new" "$work/new-$name-$kind" "$file" "$kind"
    if diff -r "$work/old-$name-$kind.d" "$work/new-$name-$kind.d" > "$work/diff" 2>&1; then
      echo "same       $name $kind"
    else
      echo "DIFFERENT  $name $kind"
      head -20 "$work/diff"
      differences=1
    fi
  done
done
exit "$differences"
