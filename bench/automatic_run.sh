#!/usr/bin/env bash
# The headless automatic on the example school and on the generated Gymnasium-size school, on
# one core: hours placed of the open hours, seconds, steps and backtracks. Run from the source
# folder after `make build`; the plans written go to a temporary folder.
set -euo pipefail
tool=${PLANTOOL:-build/tools/plantool/plantool}
seconds=${SECONDS_LIMIT:-60}
out=$(mktemp -d)
trap 'rm -rf "$out"' EXIT
for school in examples/Lindenpark.BAL bench/automatic/Gymnasium.BAL; do
    printf '%s: ' "$school"
    taskset -c 0 "$tool" auto "$school" "$out/$(basename "$school")" --seconds "$seconds" 2>/dev/null || true
done
