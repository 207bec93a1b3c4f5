# shellcheck shell=sh disable=SC2034,SC2154
# Sourced by the scripts that time this tree's bordereau-cli against an earlier commit's.
# The caller sets $work (an empty temporary folder), $BUILD (this tree's build folder) and
# $JOBS, and calls commit_cleanup when it leaves.

# commit_cli COMMIT: builds this tree's bordereau-cli target (with the modules it loads) and
# sets old_cli to the commit's bordereau-cli: $OLD_CLI when set, else one built from a
# temporary worktree under $work (Release, the bordereau-cli target only).
commit_cli() {
    cmake --build "$BUILD" --target bordereau-cli -j"$JOBS" >/dev/null
    if [ -n "${OLD_CLI:-}" ]; then
        old_cli=$OLD_CLI
        return
    fi
    git worktree add --detach "$work/old" "$1" >/dev/null 2>&1
    cmake -S "$work/old" -B "$work/old-build" -DCMAKE_BUILD_TYPE=Release >/dev/null
    cmake --build "$work/old-build" --target bordereau-cli -j"$JOBS" >/dev/null
    old_cli=$work/old-build/src/cli/bordereau-cli
}

# commit_cleanup: removes the temporary worktree, if one was made, and $work.
commit_cleanup() {
    if [ -d "$work/old" ]; then
        git worktree remove --force "$work/old" || true
    fi
    rm -rf "$work"
}

# run NAME COMMAND...: appends "wall cpu peak_kB" of one run, its output discarded, to
# $work/NAME.
run() {
    name=$1
    shift
    /usr/bin/python3 bench/export/run_once.py "$@" >>"$work/$name"
}
