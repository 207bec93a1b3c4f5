#!/bin/sh
# Times `bordereau-cli exporter … --document decompte --situation N --pdf` on a generated
# project of ROWS rows with STATEMENTS statements (the last one printed), and prints the medians
# of wall and CPU time of RUNS runs against the goal of at most 3 s. On a busy machine the CPU
# time is the figure to read: the wall time counts the other processes' turns too.
#   bench/progress/decompte_pdf.sh [ROWS] [STATEMENTS] [RUNS]
# Environment: BUILD (the build folder, default build).
set -eu
cd "$(dirname "$0")/../.."

ROWS=${1:-5000}
STATEMENTS=${2:-12}
RUNS=${3:-5}
BUILD=${BUILD:-build}
CLI=$BUILD/src/cli/bordereau-cli
GOAL=3

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT INT TERM
scripts/make-sample "$ROWS" "$work/sample.json"
bench/progress/add_statements.py "$work/sample.json" "$work/projet.json" "$STATEMENTS"

i=0
while [ "$i" -lt "$RUNS" ]; do
    # Wall time, then CPU time (user + system), steadier on a busy machine.
    /usr/bin/time -f "%e %U %S" -a -o "$work/runs" env QT_QPA_PLATFORM=offscreen "$CLI" \
        exporter "$work/projet.json" --document decompte --situation "$STATEMENTS" \
        -o "$work/decompte.pdf" >/dev/null
    i=$((i + 1))
done
median() {
    awk -v field="$1" '{ print (field == 1) ? $1 : $2 + $3 }' "$work/runs" | sort -n |
        awk '{ t[NR] = $1 } END { printf "%.3f", t[int((NR + 1) / 2)] }'
}
wall=$(median 1)
cpu=$(median 2)
pages=$(pdfinfo "$work/decompte.pdf" 2>/dev/null | awk '/^Pages:/ { print $2 }')
verdict() { echo "$1 $GOAL" | awk '{ print ($1 <= $2) ? "met" : "missed" }'; }
echo "Décompte PDF, $ROWS rows, statement $STATEMENTS of $STATEMENTS, ${pages:-?} pages," \
    "medians of $RUNS runs: wall $wall s (goal <= $GOAL s: $(verdict "$wall")), CPU $cpu s" \
    "(goal <= $GOAL s: $(verdict "$cpu"))"
