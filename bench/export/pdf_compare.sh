#!/bin/sh
# Times `bordereau-cli exporter --pdf`: on the 2,000-row example against LibreOffice turning the
# project's own workbook into a PDF (when soffice is installed), and on 25,000, 50,000 and
# 100,000 generated rows, to show time per row staying flat and the peak memory.
# Wall time is what a user waits for; CPU time (user + system) is steadier on a busy machine.
# Environment: BUILD (build folder, default build), RUNS (default 3), SOFFICE_RUNS (default 3).
set -eu
cd "$(dirname "$0")/../.."

BUILD=${BUILD:-build}
RUNS=${RUNS:-3}
SOFFICE_RUNS=${SOFFICE_RUNS:-3}
PYTHON=/usr/bin/python3
CLI=$BUILD/src/cli/bordereau-cli
EXAMPLE=examples/grand-chantier-2000-lignes.json

if [ ! -x "$CLI" ]; then
    echo "pdf_compare: $CLI is missing; build $BUILD first" >&2
    exit 1
fi

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT INT TERM

# run NAME COMMAND...: appends "wall cpu peak_kB" of one run to NAME, peak as /usr/bin/time
# reports it.
run() {
    name=$1
    shift
    /usr/bin/time -o "$work/time.txt" -f '%e %U %S %M' "$@" >/dev/null 2>"$work/err.txt" || {
        cat "$work/err.txt" >&2
        exit 1
    }
    awk '{ printf "%s %.2f %s\n", $1, $2 + $3, $4 }' "$work/time.txt" >>"$work/$name"
}

. bench/run_stats.sh

line() { # line LABEL NAME
    printf '  %-30s wall %7.3f s   CPU %7.3f s   peak %6s MB\n' "$1" "$(median "$2" 1)" \
        "$(median "$2" 2)" "$(peak_mb "$2")"
}

echo "Bordereau PDF export: medians of $RUNS runs"
echo
echo "2,000 rows ($EXAMPLE)"
i=0
while [ "$i" -lt "$RUNS" ]; do
    run pdf2k "$CLI" exporter "$EXAMPLE" -o "$work/ours.pdf"
    i=$((i + 1))
done
line "bordereau-cli exporter --pdf" pdf2k
if command -v soffice >/dev/null 2>&1; then
    "$CLI" exporter "$EXAMPLE" -o "$work/bordereau.xlsx" >/dev/null
    profile="-env:UserInstallation=file://$work/lo-profile"
    # The first start creates LibreOffice's profile; it is not counted.
    soffice "$profile" --headless --convert-to pdf --outdir "$work/lo" "$work/bordereau.xlsx" \
        >/dev/null 2>&1
    i=0
    while [ "$i" -lt "$SOFFICE_RUNS" ]; do
        run soffice soffice "$profile" --headless --convert-to pdf --outdir "$work/lo" \
            "$work/bordereau.xlsx"
        i=$((i + 1))
    done
    line "soffice --convert-to pdf (xlsx)" soffice
    for field in 1 2; do
        label=$([ "$field" = 1 ] && echo "wall" || echo "CPU ")
        speedup=$(ratio "$(median soffice "$field")" "$(median pdf2k "$field")")
        echo "  soffice / bordereau-cli, $label: ${speedup}x   (goal >= 20x: $(verdict "$speedup" ">=" 20))"
    done
else
    echo "  soffice is not installed: the LibreOffice comparison is skipped."
fi

echo
echo "Generated rows"
for rows in 25000 50000 100000; do
    scripts/make-sample "$rows" "$work/p$rows.json"
    i=0
    while [ "$i" -lt "$RUNS" ]; do
        run "pdf$rows" "$CLI" exporter "$work/p$rows.json" -o "$work/p$rows.pdf"
        i=$((i + 1))
    done
    rm -f "$work/p$rows.pdf"
    line "$rows rows" "pdf$rows"
    awk -v c="$(median "pdf$rows" 2)" -v n="$rows" \
        'BEGIN { printf "  %-30s %.1f us CPU per row\n", "", c / n * 1e6 }'
done
growth=$(awk -v a="$(median pdf100000 2)" -v b="$(median pdf25000 2)" 'BEGIN { printf "%.2f", a / b / 4 }')
echo "  CPU per row at 100,000 / at 25,000: ${growth}   (linear: near 1; goal <= 1.25: $(verdict "$growth" "<=" 1.25))"
memory=$(peak_mb pdf100000)
echo "  peak memory at 100,000 rows: $memory MB   (goal <= 300 MB: $(verdict "$memory" "<=" 300))"
