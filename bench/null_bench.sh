#!/bin/bash
# The null model's speed against igraph, side by side in one run, on one link list
# (default ../shared/data/wiki-vote.txt): R randomised networks with Q switch trials per link,
# made and counted by velquor (sampleNull + triadMeasure) and by igraph (igraph_rewire +
# igraph_triad_census), on one thread each, then on every processor (igraph as one process
# per processor, each doing its share of the networks). Then one whole run of 1,000 networks
# at the default switch count under /usr/bin/time -v (time and peak memory).
#
#   bench/null_bench.sh BUILD_DIR [FILE] [R] [Q]
#
# BUILD_DIR is a build configured with -DVELQUOR_BENCH=ON; igraph's half is skipped with a
# message when velquor_igraph_null was not built (no libigraph-dev).
set -u
build=${1:?usage: bench/null_bench.sh BUILD_DIR [FILE] [R] [Q]}
here=$(cd "$(dirname "$0")" && pwd)
file=${2:-$here/../../shared/data/wiki-vote.txt}
networks=${3:-4}
q=${4:-10}
velquor="$build/bench/velquor_null_bench"
igraph="$build/bench/velquor_igraph_null"
links=$(wc -l < "$file")
trials=$(awk -v q="$q" -v l="$links" 'BEGIN { printf "%d", q * l + 0.5 }')
procs=$(nproc)

echo "## $file: $networks networks, $q trials per link ($trials trials each), $procs processors"
"$velquor" speed --networks "$networks" --q "$q" --threads 1 "$file"
if [ -x "$igraph" ]; then
    "$igraph" "$file" "$networks" "$trials" 1
else
    echo "igraph: velquor_igraph_null not built (pkg-config found no igraph), skipped"
fi
"$velquor" speed --networks "$networks" --q "$q" --threads 0 "$file"
if [ -x "$igraph" ]; then
    start=$(date +%s.%N)
    share=$(( (networks + procs - 1) / procs ))
    for p in $(seq 1 "$procs"); do "$igraph" "$file" "$share" "$trials" "$p" & done
    wait
    end=$(date +%s.%N)
    awk -v s="$start" -v e="$end" -v n="$((share * procs))" -v p="$procs" \
        'BEGIN { printf "igraph, %d processes: %d networks in %.3f s, %.2f ms per network\n", p, n, e - s, 1000 * (e - s) / n }'
fi

echo "## 1,000 networks at the default switch count, all processors"
/usr/bin/time -v "$velquor" run --networks 1000 "$file" 2>&1 | grep -E "networks at|^\| z|Elapsed|Maximum resident"
