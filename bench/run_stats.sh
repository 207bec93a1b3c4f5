# Sourced by the comparison scripts: statistics over the runs a script appended, as
# "wall cpu peak_kB" lines, to files in its folder $work.

# median NAME FIELD: the median of a column (1 wall, 2 CPU) over the runs.
median() {
    cut -d' ' -f"$2" "$work/$1" | sort -n |
        awk '{ v[NR] = $1 } END { print (NR % 2) ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2 }'
}

peak_mb() {
    cut -d' ' -f3 "$work/$1" | sort -n | tail -n 1 | awk '{ printf "%.1f", $1 / 1024 }'
}

ratio() {
    awk -v a="$1" -v b="$2" 'BEGIN { printf "%.2f", a / b }'
}

verdict() { # verdict VALUE >=|<= GOAL
    awk -v v="$1" -v op="$2" -v g="$3" \
        'BEGIN { ok = (op == ">=") ? v >= g : v <= g; print ok ? "met" : "MISSED" }'
}
