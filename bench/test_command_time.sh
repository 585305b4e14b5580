#!/usr/bin/env bash
# Times the README's test command step by step on a fresh clone, as CI runs it: the build, the
# fuzz build, the fuzz run and CTest, each in seconds and in CPU seconds (user plus system, of the
# step and every process it started), and the totals. Run from the source folder;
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
cpu_total=0
step() { # step NAME COMMAND...: runs one step pinned to the cores and prints its seconds
  local name=$1 start rc cpu
  shift
  start=$(now)
  /usr/bin/time -f '%U %S' -o "$log.$name.cpu" taskset -c "$cores" "$@" >"$log.$name" 2>&1
  rc=$?
  cpu=$(awk '{ printf "%.1f", $1 + $2 }' "$log.$name.cpu")
  cpu_total=$(awk -v a="$cpu_total" -v b="$cpu" 'BEGIN { printf "%.1f", a + b }')
  printf '%-10s %s s  %8s CPU s%s\n' "$name" "$(since "$start")" "$cpu" "$( ((rc)) && echo "  (exit $rc, see $log.$name)")"
}
begin=$(now)
step build make build
# The fuzz build is the configure and build of tools/fuzz; its run then finds the targets built.
step fuzzbuild bash -c 'cmake -S . -B build-fuzz -G Ninja -DCMAKE_BUILD_TYPE=Debug -DKORVA_FUZZ=ON \
  -DKORVA_BUILD_TESTS=OFF -DCMAKE_CXX_COMPILER=clang++ >/dev/null && cmake --build build-fuzz --target fuzz_all -j "$(nproc)"'
step fuzzrun bash tools/fuzz
step ctest bash -c 'cd build && ctest --output-on-failure -j "$(nproc)" --timeout 600'
printf '%-10s %s s  %8s CPU s (%s CPU minutes)\n' total "$(since "$begin")" "$cpu_total" \
  "$(awk -v c="$cpu_total" 'BEGIN { printf "%.1f", c / 60 }')"
grep -E 'tests passed|tests failed' "$log.ctest"
echo "fuzz targets run: $(grep -c '^fuzz: .* ok' "$log.fuzzrun") ok, $(grep -c 'FAILED' "$log.fuzzrun") failed"
echo "logs: $log.*"
