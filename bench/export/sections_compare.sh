#!/bin/sh
# Times `bordereau-cli exporter` on 100,000 price rows in 2,000 sections (400 lots of four
# chapters each) against the same price rows without sections, for the workbook and the PDF,
# and prints the medians and their ratio against the goal: sections cost at most a fifth more.
# Wall time is what a user waits for; CPU time (user + system) is steadier on a busy machine.
# Environment: BUILD (build folder, default build), RUNS (default 5), PDF_RUNS (default 3; 0
# leaves the PDF out).
set -eu
cd "$(dirname "$0")/../.."

BUILD=${BUILD:-build}
RUNS=${RUNS:-5}
PDF_RUNS=${PDF_RUNS:-3}
PYTHON=/usr/bin/python3
CLI=$BUILD/src/cli/bordereau-cli

if [ ! -x "$CLI" ]; then
    echo "sections_compare: $CLI is missing; build $BUILD first" >&2
    exit 1
fi

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT INT TERM

scripts/make-sample 100000 "$work/plain.json"
$PYTHON bench/export/add_sections.py "$work/plain.json" "$work/sections.json"

run() { # run NAME COMMAND...: appends "wall cpu peak_kB" of one run to NAME
    name=$1
    shift
    $PYTHON bench/export/run_once.py "$@" >>"$work/$name"
}

. bench/run_stats.sh

line() { # line LABEL NAME
    printf '  %-28s wall %7.3f s   CPU %7.3f s   peak %6s MB\n' "$1" "$(median "$2" 1)" \
        "$(median "$2" 2)" "$(peak_mb "$2")"
}

compare() { # compare FORMAT RUNS
    format=$1
    i=0
    # Alternate the two projects so that a busy machine slows them alike.
    while [ "$i" -lt "$2" ]; do
        run "plain$format" "$CLI" exporter "$work/plain.json" -o "$work/plain.$format"
        run "sections$format" "$CLI" exporter "$work/sections.json" -o "$work/sections.$format"
        i=$((i + 1))
    done
    rm -f "$work/plain.$format" "$work/sections.$format"
    echo "$format: medians of $2 runs"
    line "without sections" "plain$format"
    line "with 2,000 sections" "sections$format"
    for field in 1 2; do
        label=$([ "$field" = 1 ] && echo "wall" || echo "CPU ")
        cost=$(ratio "$(median "sections$format" "$field")" "$(median "plain$format" "$field")")
        echo "  with / without sections, $label: ${cost}x   (goal <= 1.2x: $(verdict "$cost" "<=" 1.2))"
    done
}

echo "Bordereau export of 100,000 price rows, with and without 2,000 sections"
echo
compare xlsx "$RUNS"
if [ "$PDF_RUNS" -gt 0 ]; then
    echo
    compare pdf "$PDF_RUNS"
fi
