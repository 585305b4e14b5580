#!/usr/bin/env bash
# The headless automatic on the example school and on the generated Gymnasium-size school, on
# one core: hours placed of the open hours, seconds, steps and backtracks. The generated files
# hold a share of lessons taken out again (each with a legal place); the last run starts the
# Gymnasium from an empty placed plan, where the run also meets the limit of 500 steps. Run
# from the source folder after `make build`; the plans written go to a temporary folder.
set -euo pipefail
tool=${PLANTOOL:-build/tools/plantool/plantool}
seconds=${SECONDS_LIMIT:-60}
out=$(mktemp -d)
trap 'rm -rf "$out"' EXIT
grep -a -v '^"PL",' bench/automatic/Gymnasium.BAL > "$out/Gymnasium-leer.BAL"
for school in examples/Lindenpark.BAL bench/automatic/Gymnasium.BAL "$out/Gymnasium-leer.BAL"; do
    printf '%s: ' "$(basename "$school")"
    taskset -c 0 "$tool" auto "$school" "$out/result-$(basename "$school")" --seconds "$seconds" 2>/dev/null || true
    printf '  stats: '
    { "$tool" stats "$out/result-$(basename "$school")" || true; } | tail -1
done
