#!/usr/bin/env bash
# The headless automatic on one core, school by school and seed by seed: hours placed of the
# open hours, seconds until the plan was complete ("-" when it was not), seconds in all, then
# what `plantool stats` finds in the result (collisions and broken rules, gaps in class plans
# that must have none), the teachers who lost the free days they need, the sum of the
# teachers' ratings and the findings of the plan tests "Verletzung von Vorgaben" (the teachers'
# rules: daily maximum, free days, ...) and "Aufeinanderfolgende Tage", and the teachers' free
# periods between their lessons, summed and of the teacher with the most (`plantool teachers`).
#
# The schools: the example school and the generated ones of bench/automatic/ as they are
# (a share of their lessons taken out, each with a legal place), and the generated ones with
# every placement taken out ("-leer"), where the run places the whole school. The Gymnasium of
# real size (Gymnasium-gross: 36 classes, 110 teachers, 1,872 teacher hours) and its hard
# variant (Gymnasium-schwer: twelve blocked periods for every teacher, two free days for the
# part-timers) are written by `make_example_school --gross` and `--schwer`; the shapes
# (Gymnasium-bloecke, -doppel11, -freietage, -teilzeit and the school at the record's capacity,
# Kapazitaet) by `make_example_school --form NAME`. Each of them had a complete placement
# before its lessons were taken out.
#
#   bench/automatic_run.sh            after `make build`, from the source folder
#   PLANTOOL=/other/plantool bench/automatic_run.sh   another build's automatic, to compare
#                                     (STATS_PLANTOOL: the build whose stats judge the results)
#   SECONDS_LIMIT=60 SEEDS="1 2 3"    the run's time limit and seeds
#   CPU=0                             the core the runs are pinned to
set -euo pipefail
tool=${PLANTOOL:-build/tools/plantool/plantool}
stats_tool=${STATS_PLANTOOL:-$tool}
seconds=${SECONDS_LIMIT:-60}
seeds=${SEEDS:-1 2 3}
cpu=${CPU:-0}
out=$(mktemp -d)
trap 'rm -rf "$out"' EXIT
schools=(examples/Lindenpark.BAL)
for generated in Gymnasium Gymnasium-gross Gymnasium-schwer Gymnasium-bloecke Gymnasium-doppel11 \
                 Gymnasium-freietage Gymnasium-teilzeit Kapazitaet; do
    schools+=("bench/automatic/$generated.BAL")
    grep -a -v '^"PL",' "bench/automatic/$generated.BAL" > "$out/$generated-leer.BAL"
    schools+=("$out/$generated-leer.BAL")
done
printf '| %s | %s | %s | %s | %s | %s | %s | %s | %s | %s | %s | %s | %s |\n' Schule Seed "gesetzt/offen" \
    "s bis komplett" "s gesamt" "Regelverst." "Luecken" "freie Tage verloren" "Lehrerbewertung" "Vorgaben verletzt" \
    "Folgetage" "Lehrerluecken" "meiste"
for school in "${schools[@]}"; do
    name=$(basename "$school" .BAL)
    for seed in $seeds; do
        result="$out/result-$name-$seed.BAL"
        line=$(taskset -c "$cpu" "$tool" auto "$school" "$result" --seconds "$seconds" --seed "$seed" 2>/dev/null || true)
        placed=$(sed -n 's/^\([0-9]*\) von \([0-9]*\) offenen.*/\1\/\2/p' <<<"$line")
        spent=$(sed -n 's/.*, \([0-9.]*\) s, .*/\1/p' <<<"$line")
        complete=-
        if [ -n "$placed" ] && [ "${placed%/*}" = "${placed#*/}" ]; then complete=$spent; fi
        { "$stats_tool" stats "$result" || true; } > "$out/stats.txt"
        { "$stats_tool" teachers "$result" || true; } > "$out/teachers.txt"
        problems=$(grep -a -o 'im gesetzten Plan ([0-9]*)' "$out/stats.txt" | grep -o '[0-9]*' || echo 0)
        gaps=$(grep -a -o 'cken in Klassenpl.nen ([0-9]*)' "$out/stats.txt" | grep -o '[0-9]*' || echo 0)
        lost=$(sed -n 's/.*freien Tage: \([0-9]*\).*/\1/p' "$out/teachers.txt")
        rating=$(sed -n 's/^Bewertung der Lehrerpl.*(Summe): \([0-9-]*\).*/\1/p' "$out/teachers.txt")
        rules=$(sed -n 's/^Verletzung von Vorgaben: \([0-9]*\).*/\1/p' "$out/teachers.txt")
        days=$(sed -n 's/^Aufeinanderfolgende Tage: \([0-9]*\).*/\1/p' "$out/teachers.txt")
        teacherGaps=$(sed -n 's/^L.*cken in Lehrerpl.*nen (Summe): \([0-9]*\).*/\1/p' "$out/teachers.txt")
        worst=$(sed -n 's/^Meiste L.*cken einer Lehrkraft: \([0-9]*\).*/\1/p' "$out/teachers.txt")
        printf '| %s | %s | %s | %s | %s | %s | %s | %s | %s | %s | %s | %s | %s |\n' "$name" "$seed" "${placed:-?}" \
            "$complete" "${spent:-?}" "${problems:-0}" "${gaps:-0}" "${lost:-?}" "${rating:-?}" "${rules:-?}" "${days:-?}" \
            "${teacherGaps:-?}" "${worst:-?}"
    done
done
