#!/bin/sh
# Times `bordereau-cli exporter` on 100,000 price rows in 2,000 sections (400 lots of four
# chapters each) against the same price rows without sections, for the workbook and the PDF,
# and prints the medians and their ratio against the goal: sections cost at most a fifth more.
# Wall time is what a user waits for; CPU time (user + system) is steadier on a busy machine.
# Environment: see pair_compare.sh.
set -eu
cd "$(dirname "$0")/../.."

. bench/export/pair_compare.sh

scripts/make-sample 100000 "$work/plain.json"
$PYTHON bench/export/add_sections.py "$work/plain.json" "$work/sections.json"

FIRST="without sections"
SECOND="with 2,000 sections"
FIRST_ARGS="$work/plain.json"
SECOND_ARGS="$work/sections.json"
RATIO="with / without sections"
GOAL=1.2
compare_all "Bordereau export of 100,000 price rows, with and without 2,000 sections"
