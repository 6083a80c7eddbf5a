#!/usr/bin/env bash
# The installed Velquor, checked from outside the build.
#
#   install_test.sh package BUILD_DIR CONSUMER_DIR CXX [LINK_FLAGS]
#     installs BUILD_DIR into a temporary prefix, checks the installed files, builds the
#     consumer project against the CMake package (and main.cpp alone against velquor.pc)
#     and checks the class counts it prints.
#   install_test.sh man MAN_DIR
#     renders both man pages with groff and mandoc, which must give no warning;
#     exits 77 (skipped) when either program is missing.
set -euo pipefail

fail() { echo "FAIL: $*" >&2; exit 1; }

if [ "$1" = man ]; then
  man_dir=$2
  for tool in groff mandoc; do
    command -v "$tool" >/dev/null || { echo "$tool not installed: skipped"; exit 77; }
  done
  for page in velquor.1 velquor-profile.1; do
    out=$(groff -man -ww -z "$man_dir/$page" 2>&1) || fail "groff failed on $page: $out"
    [ -z "$out" ] || fail "groff warns on $page: $out"
    out=$(mandoc -T lint -W warning "$man_dir/$page" 2>&1) || fail "mandoc warns on $page: $out"
    [ -z "$out" ] || fail "mandoc warns on $page: $out"
  done
  echo "man pages render cleanly"
  exit 0
fi

[ "$1" = package ] || fail "unknown mode $1"
build_dir=$2 consumer_dir=$3 cxx=$4 link_flags=${5:-}
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
prefix=$work/prefix

cmake --install "$build_dir" --prefix "$prefix" >"$work/install.log" 2>&1 \
  || { cat "$work/install.log"; fail "cmake --install failed"; }

for f in bin/velquor bin/velquor-profile share/man/man1/velquor.1 share/man/man1/velquor-profile.1; do
  [ -f "$prefix/$f" ] || fail "$f not installed"
done
"$prefix/bin/velquor" -info | grep -q 'version: 2.0' || fail "installed velquor -info"
"$prefix/bin/velquor-profile" --version | grep -q '^velquor-profile (Velquor) ' || fail "installed velquor-profile --version"
! grep -rq velquor_flags "$prefix"/lib*/cmake/velquor || fail "the package config names velquor_flags"

expected=$(printf '%s\n' 1 1 2 1 3 0 4 0 5 0 6 0 7 0 8 0 9 1 10 0 11 0 12 0 13 0 | paste - -)

cmake -S "$consumer_dir" -B "$work/consumer" -DCMAKE_PREFIX_PATH="$prefix" -DCMAKE_CXX_COMPILER="$cxx" \
  -DCMAKE_EXE_LINKER_FLAGS="$link_flags" >"$work/consumer.log" 2>&1 \
  || { cat "$work/consumer.log"; fail "the consumer project does not configure against the package"; }
cmake --build "$work/consumer" >"$work/consumer.log" 2>&1 \
  || { cat "$work/consumer.log"; fail "the consumer project does not build against the package"; }
got=$("$work/consumer/consumer") || fail "the consumer failed: $got"
[ "$got" = "$expected" ] || fail "consumer (CMake package) printed:
$got
expected:
$expected"

# The same program built with nothing but velquor.pc.
if ! command -v pkg-config >/dev/null; then
  echo "installed package works (pkg-config not installed: velquor.pc not checked)"
  exit 0
fi
pc_dir=$(dirname "$(find "$prefix" -name velquor.pc)")
flags=$(PKG_CONFIG_PATH=$pc_dir pkg-config --cflags --libs velquor) || fail "pkg-config does not read velquor.pc"
# shellcheck disable=SC2086
"$cxx" -std=c++17 "$consumer_dir/main.cpp" $flags $link_flags -o "$work/consumer_pc" || fail "the consumer does not build with velquor.pc"
got=$("$work/consumer_pc") || fail "the pkg-config consumer failed: $got"
[ "$got" = "$expected" ] || fail "consumer (pkg-config) printed:
$got"
echo "installed package works"
