#!/usr/bin/env bash
# The headless automatic on one core, school by school: hours placed of the open hours,
# seconds, steps and backtracks, then what `plantool stats` finds in the result (collisions and
# broken rules, gaps in class plans that must have none).
#
# The schools: the example school and the generated ones of bench/automatic/ as they are
# (a share of their lessons taken out, each with a legal place), and the generated ones with
# every placement taken out ("-leer"), where the run places the whole school. The Gymnasium of
# real size (Gymnasium-gross: 36 classes, 110 teachers, 1,872 teacher hours) and its hard
# variant (Gymnasium-schwer: twelve blocked periods for every teacher, two free days for the
# part-timers) are written by `make_example_school --gross` and `--schwer`.
#
#   bench/automatic_run.sh            after `make build`, from the source folder
#   PLANTOOL=/other/plantool bench/automatic_run.sh   another build's automatic, to compare
#                                     (STATS_PLANTOOL: the build whose stats judge the results)
#   SECONDS_LIMIT=60 SEED=1           the run's time limit and seed
set -euo pipefail
tool=${PLANTOOL:-build/tools/plantool/plantool}
stats_tool=${STATS_PLANTOOL:-$tool}
seconds=${SECONDS_LIMIT:-60}
seed=${SEED:-1}
out=$(mktemp -d)
trap 'rm -rf "$out"' EXIT
schools=(examples/Lindenpark.BAL)
for generated in Gymnasium Gymnasium-gross Gymnasium-schwer; do
    schools+=("bench/automatic/$generated.BAL")
    grep -a -v '^"PL",' "bench/automatic/$generated.BAL" > "$out/$generated-leer.BAL"
    schools+=("$out/$generated-leer.BAL")
done
for school in "${schools[@]}"; do
    name=$(basename "$school")
    result="$out/result-$name"
    printf '%s: ' "$name"
    taskset -c 0 "$tool" auto "$school" "$result" --seconds "$seconds" --seed "$seed" 2>/dev/null || true
    { "$stats_tool" stats "$result" || true; } > "$out/stats.txt"
    problems=$(grep -a -o 'im gesetzten Plan ([0-9]*)' "$out/stats.txt" | grep -o '[0-9]*' || echo 0)
    gaps=$(grep -a -o 'cken in Klassenpl.nen ([0-9]*)' "$out/stats.txt" | grep -o '[0-9]*' || echo 0)
    printf '  stats: %s Kollisionen und Regelverst\xc3\xb6\xc3\x9fe, %s L\xc3\xbccken in Klassenpl\xc3\xa4nen\n' \
        "${problems:-0}" "${gaps:-0}"
done
