#!/bin/sh
# Times `bordereau-cli exporter` on 100,000 price rows as a bordereau des prix unitaires (every
# unit price written in words) against the same rows as today's bpde, for the workbook and the
# PDF, and prints the medians and their ratio against the goal: the bpu costs at most 1.5 times
# the bpde. Wall time is what a user waits for; CPU time (user + system) is steadier on a busy
# machine.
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
    echo "kinds_compare: $CLI is missing; build $BUILD first" >&2
    exit 1
fi

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT INT TERM

scripts/make-sample 100000 "$work/rows.json"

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
    # Alternate the two kinds so that a busy machine slows them alike.
    while [ "$i" -lt "$2" ]; do
        run "bpde$format" "$CLI" exporter "$work/rows.json" -o "$work/bpde.$format"
        run "bpu$format" "$CLI" exporter "$work/rows.json" --document bpu -o "$work/bpu.$format"
        i=$((i + 1))
    done
    rm -f "$work/bpde.$format" "$work/bpu.$format"
    echo "$format: medians of $2 runs"
    line "bpde" "bpde$format"
    line "bpu (prices in words)" "bpu$format"
    for field in 1 2; do
        label=$([ "$field" = 1 ] && echo "wall" || echo "CPU ")
        cost=$(ratio "$(median "bpu$format" "$field")" "$(median "bpde$format" "$field")")
        echo "  bpu / bpde, $label: ${cost}x   (goal <= 1.5x: $(verdict "$cost" "<=" 1.5))"
    done
}

echo "Bordereau export of 100,000 price rows, as a bpu and as a bpde"
echo
compare xlsx "$RUNS"
if [ "$PDF_RUNS" -gt 0 ]; then
    echo
    compare pdf "$PDF_RUNS"
fi
