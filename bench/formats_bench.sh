#!/usr/bin/env bash
# The network file readers side by side, and the GraphML reader's peak memory.
#
#   bench/formats_bench.sh LINKLIST WORK_DIR [BUILD_DIR]
#
# Writes the network of LINKLIST (a link list of integer ids, such as bench/big_networks.sh
# or velquor_bench power-law writes) into WORK_DIR as GML, Pajek, GraphML and Matrix
# Market files and a gzip copy of the link list (awk and gzip; a file already there is
# kept), then runs velquor_read_bench on all of them (read times alternating, medians of
# 5), times gzip -dc and igzip -dc of the gzip copy (the decompressors' own speed), and the
# peak memory (/usr/bin/time -v, maximum resident set) of whole velquor-profile
# runs on the link list and on the GraphML file, alternating, 3 each. BUILD_DIR (default
# build-bench beside the sources) is configured with -DVELQUOR_BENCH=ON when needed.
# Keep WORK_DIR outside the repository.
set -euo pipefail

[ "$#" -ge 2 ] || { echo "usage: $0 LINKLIST WORK_DIR [BUILD_DIR]" >&2; exit 2; }
here=$(cd "$(dirname "$0")" && pwd)
repo=$(dirname "$here")
list=$1
dir=$2
build=${3:-$repo/build-bench}
mkdir -p "$dir"
if [ ! -x "$build/bench/velquor_read_bench" ] || [ ! -x "$build/profile/velquor-profile" ]; then
  cmake -S "$repo" -B "$build" -DVELQUOR_BENCH=ON -DVELQUOR_TESTS=OFF -DVELQUOR_PYTHON=OFF >/dev/null
  cmake --build "$build" -j3 --target velquor_read_bench velquor-profile >/dev/null
fi
stem=$dir/$(basename "${list%.*}")

write() {  # write NAME AWK_PROGRAM: the converted file, unless it is there
  if [ -s "$1" ]; then return; fi
  awk -F'[ \t]+' "$2" "$list" > "$1.part"
  mv "$1.part" "$1"
}
# Node numbers from 1 in increasing id order for Pajek and Matrix Market (a first pass finds them).
write "$stem.gml" '{ if (!($1 in seen)) { seen[$1]; ids[++n] = $1 } if (!($2 in seen)) { seen[$2]; ids[++n] = $2 }
  links[++m] = $1 " " $2 }
  END { print "graph [\n  directed 1"; for (i = 1; i <= n; ++i) print "  node [\n    id " ids[i] "\n    label \"" ids[i] "\"\n  ]"
        for (k = 1; k <= m; ++k) { split(links[k], e, " "); print "  edge [\n    source " e[1] "\n    target " e[2] "\n  ]" } print "]" }'
write "$stem.graphml" 'BEGIN { print "<?xml version=\"1.0\" encoding=\"utf-8\"?>" }
  { if (!($1 in seen)) { seen[$1]; ids[++n] = $1 } if (!($2 in seen)) { seen[$2]; ids[++n] = $2 } links[++m] = $1 " " $2 }
  END { print "<graphml xmlns=\"http://graphml.graphdrawing.org/xmlns\">\n  <graph edgedefault=\"directed\">"
        for (i = 1; i <= n; ++i) print "    <node id=\"" ids[i] "\" />"
        for (k = 1; k <= m; ++k) { split(links[k], e, " "); print "    <edge source=\"" e[1] "\" target=\"" e[2] "\" />" }
        print "  </graph>\n</graphml>" }'
write "$stem.net" '{ if (!($1 in num)) num[$1] = ++n; if (!($2 in num)) num[$2] = ++n; links[++m] = num[$1] " " num[$2] " 1.0" }
  END { print "*vertices " n; for (id in num) print num[id] " \"" id "\""; print "*arcs"; for (k = 1; k <= m; ++k) print links[k] }'
write "$stem.mtx" '{ if (!($1 in num)) num[$1] = ++n; if (!($2 in num)) num[$2] = ++n; links[++m] = num[$1] " " num[$2] }
  END { print "%%MatrixMarket matrix coordinate pattern general"; print n " " n " " m; for (k = 1; k <= m; ++k) print links[k] }'
[ -s "$stem.txt.gz" ] || gzip -c "$list" > "$stem.txt.gz"

echo "## read times ($(git -C "$repo" rev-parse --short HEAD), load: $(uptime | sed 's/.*load average: //'))"
"$build/bench/velquor_read_bench" "$list" "$stem.txt.gz" "$stem.gml" "$stem.net" "$stem.graphml" "$stem.mtx"

echo
echo "## the decompressors alone: gzip -dc and (when installed) ISA-L's igzip -dc of the gzip copy, 5 runs (median seconds)"
for tool in gzip igzip; do
  command -v "$tool" >/dev/null || continue
  for run in 1 2 3 4 5; do /usr/bin/time -f "%e" "$tool" -dc "$stem.txt.gz" 2>&1 >/dev/null; done | sort -n | sed -n 3p | sed "s/^/$tool -dc: median /"
done

echo
echo "## peak memory of whole velquor-profile runs (maximum resident set, KiB)"
peak() { /usr/bin/time -v "$build/profile/velquor-profile" -q -t 1 "$1" 2>&1 >/dev/null | awk '/Maximum resident/ { print $6 }'; }
for run in 1 2 3; do
  echo "link list $(peak "$list")  graphml $(peak "$stem.graphml")"
done
