#!/bin/sh
# Times `bordereau-cli verifier` and `normaliser` of this tree against those of an earlier
# commit on the same 100,000-row project, run in turns so that a busy machine slows both
# alike, and prints the medians, the peak memory and the ratios old / new (time: 1.00 or more
# means this tree is at least as fast; memory: 1.00 or more means it takes no more).
# The commit is built in a temporary worktree (Release, the bordereau-cli target only).
#   bench/compare-commit.sh [COMMIT] [ROWS] [RUNS]
# Environment: BUILD (this tree's build folder, default build), JOBS (default 2), OLD_CLI (an
# already built bordereau-cli of the commit, to skip its build).
# Peak memory is the process's maximum resident set, as /usr/bin/time -f %M reports it.
set -eu
cd "$(dirname "$0")/.."

COMMIT=${1:-b8a32d5}
ROWS=${2:-100000}
RUNS=${3:-11}
BUILD=${BUILD:-build}
JOBS=${JOBS:-2}
NEW_CLI=$BUILD/src/cli/bordereau-cli

. bench/commit_build.sh
. bench/run_stats.sh

work=$(mktemp -d)
trap commit_cleanup EXIT INT TERM

commit_cli "$COMMIT"
scripts/make-sample "$ROWS" "$work/projet.json"

for command in verifier normaliser; do
    if [ "$("$old_cli" "$command" "$work/projet.json" | cksum)" != \
        "$("$NEW_CLI" "$command" "$work/projet.json" | cksum)" ]; then
        echo "compare-commit: $command answers differently from $COMMIT" >&2
        exit 1
    fi
done

i=0
while [ "$i" -lt "$RUNS" ]; do
    for command in verifier normaliser; do
        # Which build runs first changes every turn.
        if [ $((i % 2)) -eq 0 ]; then
            run "old-$command" "$old_cli" "$command" "$work/projet.json"
            run "new-$command" "$NEW_CLI" "$command" "$work/projet.json"
        else
            run "new-$command" "$NEW_CLI" "$command" "$work/projet.json"
            run "old-$command" "$old_cli" "$command" "$work/projet.json"
        fi
    done
    i=$((i + 1))
done

size=$(wc -c <"$work/projet.json")
echo "Sample: $ROWS rows, $(ratio "$size" 1048576) MiB; medians of $RUNS runs, $COMMIT against this tree"
for command in verifier normaliser; do
    for which in old new; do
        printf '  %-10s %-4s wall %7.3f s   CPU %7.3f s   peak %6s MB\n' "$command" "$which" \
            "$(median "$which-$command" 1)" "$(median "$which-$command" 2)" \
            "$(peak_mb "$which-$command")"
    done
    wall=$(ratio "$(median "old-$command" 1)" "$(median "new-$command" 1)")
    cpu=$(ratio "$(median "old-$command" 2)" "$(median "new-$command" 2)")
    memory=$(ratio "$(peak_mb "old-$command")" "$(peak_mb "new-$command")")
    echo "  $command old / new: wall ${wall}x, CPU ${cpu}x, peak memory ${memory}x" \
        "(goal >= 1.0: $(verdict "$wall" ">=" 1) $(verdict "$cpu" ">=" 1) $(verdict "$memory" ">=" 1))"
done
