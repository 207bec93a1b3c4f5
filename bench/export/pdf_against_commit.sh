#!/bin/sh
# Times `bordereau-cli exporter SAMPLE -o out.pdf` of this tree against that of an earlier
# commit (by default 5442b36, before the French figures and the amount columns sized to their
# widest figure) on one generated project, run in turns so that a busy machine slows both
# alike, and prints the medians of wall and CPU time and the ratios new / old against the goal
# of at most 1.1 (this tree no more than 10 % slower).
# This tree's CLI opens the PDF writer as a module beside it (bordereau-pdf.so, built with the
# bordereau-cli target); the commit's may link it in. Both are timed as a user runs them.
# Wall time is what a user waits for; CPU time (user + system) is steadier on a busy machine.
#   bench/export/pdf_against_commit.sh [COMMIT] [ROWS] [RUNS]
# Environment: BUILD (this tree's build folder, default build), JOBS (default 1), OLD_CLI (an
# already built bordereau-cli of the commit, to skip its build).
set -eu
cd "$(dirname "$0")/../.."

COMMIT=${1:-5442b36}
ROWS=${2:-100000}
RUNS=${3:-5}
BUILD=${BUILD:-build}
JOBS=${JOBS:-1}
GOAL=1.1
NEW_CLI=$BUILD/src/cli/bordereau-cli

. bench/commit_build.sh
. bench/run_stats.sh

work=$(mktemp -d)
trap commit_cleanup EXIT INT TERM

commit_cli "$COMMIT"
scripts/make-sample "$ROWS" "$work/projet.json"

# Each CLI writes a PDF once before the timed runs, which also checks that both can.
for which in old new; do
    cli=$([ "$which" = old ] && echo "$old_cli" || echo "$NEW_CLI")
    "$cli" exporter "$work/projet.json" -o "$work/$which.pdf" >/dev/null
    if [ "$(head -c 5 "$work/$which.pdf")" != "%PDF-" ]; then
        echo "pdf_against_commit: $cli wrote no PDF" >&2
        exit 1
    fi
done
old_size=$(wc -c <"$work/old.pdf")
new_size=$(wc -c <"$work/new.pdf")

i=0
while [ "$i" -lt "$RUNS" ]; do
    # Which build runs first changes every turn.
    if [ $((i % 2)) -eq 0 ]; then
        run old-pdf "$old_cli" exporter "$work/projet.json" -o "$work/old.pdf"
        run new-pdf "$NEW_CLI" exporter "$work/projet.json" -o "$work/new.pdf"
    else
        run new-pdf "$NEW_CLI" exporter "$work/projet.json" -o "$work/new.pdf"
        run old-pdf "$old_cli" exporter "$work/projet.json" -o "$work/old.pdf"
    fi
    i=$((i + 1))
done

size=$(wc -c <"$work/projet.json")
echo "PDF export of $ROWS rows ($(ratio "$size" 1048576) MiB project): medians of $RUNS runs," \
    "$COMMIT against this tree"
for which in old new; do
    pdf_size=$([ "$which" = old ] && echo "$old_size" || echo "$new_size")
    printf '  %-4s wall %7.3f s   CPU %7.3f s   peak %6s MB   PDF %6s MiB\n' "$which" \
        "$(median "$which-pdf" 1)" "$(median "$which-pdf" 2)" "$(peak_mb "$which-pdf")" \
        "$(ratio "$pdf_size" 1048576)"
done
wall=$(ratio "$(median new-pdf 1)" "$(median old-pdf 1)")
cpu=$(ratio "$(median new-pdf 2)" "$(median old-pdf 2)")
echo "  new / old: wall ${wall}x (goal <= $GOAL: $(verdict "$wall" "<=" "$GOAL")), CPU ${cpu}x" \
    "(goal <= $GOAL: $(verdict "$cpu" "<=" "$GOAL"))"
