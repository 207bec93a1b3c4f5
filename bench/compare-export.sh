#!/bin/sh
# Times `bordereau-cli exporter` against openpyxl writing the same workbook (10,000 rows) and
# against a bare libxlsxwriter program writing the same values with one format (100,000 rows),
# and prints medians, ratios and peak memory against the goals. Wall time is what a user waits
# for; CPU time (user + system) is steadier on a machine that other work keeps busy.
# Environment: BUILD (build folder, default build), RUNS (default 5), PEER_RUNS (default 3).
set -eu
cd "$(dirname "$0")/.."

BUILD=${BUILD:-build}
RUNS=${RUNS:-5}
PEER_RUNS=${PEER_RUNS:-3}
PYTHON=/usr/bin/python3
CLI=$BUILD/src/cli/bordereau-cli
FLOOR=$BUILD/bench/export/xlsx-floor

for program in "$CLI" "$FLOOR"; do
    if [ ! -x "$program" ]; then
        echo "compare-export: $program is missing; build $BUILD first" >&2
        exit 1
    fi
done

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT INT TERM

scripts/make-sample 10000 "$work/p10k.json"
scripts/make-sample 100000 "$work/p100k.json"
$PYTHON bench/export/project_to_tsv.py "$work/p100k.json" "$work/p100k.tsv"

# run NAME COMMAND...: appends "wall cpu peak_kB" of one run to NAME.
run() {
    name=$1
    shift
    $PYTHON bench/export/run_once.py "$@" >>"$work/$name"
}

. bench/run_stats.sh

# Alternate the programs so that a busy machine slows them alike.
i=0
while [ "$i" -lt "$RUNS" ]; do
    run cli10k "$CLI" exporter "$work/p10k.json" -o "$work/cli10k.xlsx"
    if [ "$i" -lt "$PEER_RUNS" ]; then
        run py10k "$PYTHON" bench/export/openpyxl_peer.py "$work/p10k.json" "$work/py10k.xlsx"
    fi
    run cli100k "$CLI" exporter "$work/p100k.json" -o "$work/cli100k.xlsx"
    run floor100k "$FLOOR" "$work/p100k.tsv" "$work/floor100k.xlsx"
    i=$((i + 1))
done

line() { # line LABEL NAME
    printf '  %-24s wall %7.3f s   CPU %7.3f s   peak %6s MB\n' "$1" "$(median "$2" 1)" \
        "$(median "$2" 2)" "$(peak_mb "$2")"
}

echo "Bordereau workbook export: medians of $RUNS runs ($PEER_RUNS for openpyxl)"
echo
echo "10,000 rows"
line "bordereau-cli exporter" cli10k
line "openpyxl" py10k
for field in 1 2; do
    label=$([ "$field" = 1 ] && echo "wall" || echo "CPU ")
    speedup=$(ratio "$(median py10k "$field")" "$(median cli10k "$field")")
    echo "  openpyxl / bordereau-cli, $label: ${speedup}x   (goal >= 50x: $(verdict "$speedup" ">=" 50))"
done
echo
echo "100,000 rows"
line "bordereau-cli exporter" cli100k
line "bare libxlsxwriter" floor100k
for field in 1 2; do
    label=$([ "$field" = 1 ] && echo "wall" || echo "CPU ")
    overhead=$(ratio "$(median cli100k "$field")" "$(median floor100k "$field")")
    echo "  bordereau-cli / bare libxlsxwriter, $label: ${overhead}x   (goal <= 1.3x: $(verdict "$overhead" "<=" 1.3))"
done
memory=$(peak_mb cli100k)
echo "  bordereau-cli peak memory: $memory MB   (goal <= 150 MB: $(verdict "$memory" "<=" 150))"
