#!/bin/sh
# Times `bordereau-cli exporter` on 100,000 price rows as a bordereau des prix unitaires (every
# unit price written in words) against the same rows as today's bpde, for the workbook and the
# PDF, and prints the medians and their ratio against the goal: the bpu costs at most 1.5 times
# the bpde. Wall time is what a user waits for; CPU time (user + system) is steadier on a busy
# machine.
# Environment: see pair_compare.sh.
set -eu
cd "$(dirname "$0")/../.."

. bench/export/pair_compare.sh

scripts/make-sample 100000 "$work/rows.json"

FIRST="bpde"
SECOND="bpu (prices in words)"
FIRST_ARGS="$work/rows.json"
SECOND_ARGS="$work/rows.json --document bpu"
RATIO="bpu / bpde"
GOAL=1.5
compare_all "Bordereau export of 100,000 price rows, as a bpu and as a bpde"
