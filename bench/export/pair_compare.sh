# Sourced by the comparisons of the same price rows exported two ways (sections_compare.sh,
# kinds_compare.sh): sets up $CLI and the folder $work, and defines `compare_all`. Before
# calling it, the script makes its projects under $work and sets FIRST and SECOND (the two
# ways' labels), FIRST_ARGS and SECOND_ARGS (the exporter's arguments before -o, split at
# blanks), RATIO (how the ratio line names the two) and GOAL (the most the second may cost, as
# a ratio of the first).
# Environment: BUILD (build folder, default build), RUNS (default 5), PDF_RUNS (default 3; 0
# leaves the PDF out).

BUILD=${BUILD:-build}
RUNS=${RUNS:-5}
PDF_RUNS=${PDF_RUNS:-3}
PYTHON=/usr/bin/python3
CLI=$BUILD/src/cli/bordereau-cli

if [ ! -x "$CLI" ]; then
    echo "$(basename "$0" .sh): $CLI is missing; build $BUILD first" >&2
    exit 1
fi

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT INT TERM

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
    # Alternate the two ways so that a busy machine slows them alike.
    while [ "$i" -lt "$2" ]; do
        # shellcheck disable=SC2086 # the arguments are split at blanks on purpose
        run "first$format" "$CLI" exporter $FIRST_ARGS -o "$work/first.$format"
        # shellcheck disable=SC2086
        run "second$format" "$CLI" exporter $SECOND_ARGS -o "$work/second.$format"
        i=$((i + 1))
    done
    rm -f "$work/first.$format" "$work/second.$format"
    echo "$format: medians of $2 runs"
    line "$FIRST" "first$format"
    line "$SECOND" "second$format"
    for field in 1 2; do
        label=$([ "$field" = 1 ] && echo "wall" || echo "CPU ")
        cost=$(ratio "$(median "second$format" "$field")" "$(median "first$format" "$field")")
        echo "  $RATIO, $label: ${cost}x   (goal <= ${GOAL}x: $(verdict "$cost" "<=" "$GOAL"))"
    done
}

compare_all() { # compare_all TITLE
    echo "$1"
    echo
    compare xlsx "$RUNS"
    if [ "$PDF_RUNS" -gt 0 ]; then
        echo
        compare pdf "$PDF_RUNS"
    fi
}
