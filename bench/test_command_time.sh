#!/usr/bin/env bash
# Times the README's test command step by step on a fresh clone, as CI runs it: the build, the
# fuzz build, the fuzz run and CTest, each in seconds, and the total. Run from the source folder;
# it clones the committed HEAD into a scratch folder and leaves it there for a look:
#   bench/test_command_time.sh [--cores 0,1] [--cache DIR] [--clone DIR]
# --cache names the compiler cache (default: a new empty one in the scratch folder, for a cold
# run); pass the cache of an earlier run, with another --clone, for a warm one.
set -uo pipefail
cores=0,1
scratch=$(mktemp -d /tmp/test-command-XXXXXX)
cache=$scratch/ccache
clone=$scratch/clone
while (($#)); do
  case "$1" in
    --cores) cores=$2; shift 2 ;;
    --cache) cache=$2; shift 2 ;;
    --clone) clone=$2; shift 2 ;;
    *) echo "usage: bench/test_command_time.sh [--cores LIST] [--cache DIR] [--clone DIR]" >&2; exit 2 ;;
  esac
done
src=$(pwd)
rm -rf "$clone" && git clone -q "$src" "$clone" || exit 1
cd "$clone" || exit 1
export CCACHE_DIR=$cache CI=true
log=$scratch/log
now() { date +%s.%N; }
since() { awk -v a="$1" -v b="$(now)" 'BEGIN { printf "%7.1f", b - a }'; }
step() { # step NAME COMMAND...: runs one step pinned to the cores and prints its seconds
  local name=$1 start rc
  shift
  start=$(now)
  taskset -c "$cores" "$@" >"$log.$name" 2>&1
  rc=$?
  printf '%-10s %s s%s\n' "$name" "$(since "$start")" "$( ((rc)) && echo "  (exit $rc, see $log.$name)")"
}
begin=$(now)
step build make build
# The fuzz build is the configure and build of tools/fuzz; its run then finds the targets built.
step fuzzbuild bash -c 'cmake -S . -B build-fuzz -G Ninja -DCMAKE_BUILD_TYPE=Debug -DKORVA_FUZZ=ON \
  -DKORVA_BUILD_TESTS=OFF -DCMAKE_CXX_COMPILER=clang++ >/dev/null && cmake --build build-fuzz --target fuzz_all -j "$(nproc)"'
step fuzzrun bash tools/fuzz
step ctest bash -c 'cd build && ctest --output-on-failure -j "$(nproc)" --timeout 600'
printf '%-10s %s s\n' total "$(since "$begin")"
grep -E 'tests passed|tests failed' "$log.ctest"
echo "fuzz targets run: $(grep -c '^fuzz: .* ok' "$log.fuzzrun") ok, $(grep -c 'FAILED' "$log.fuzzrun") failed"
echo "logs: $log.*"
