#!/usr/bin/env bash
# 24 simulated hours headless (switched on, the sensor at a cruising reading, nothing else), played
# by kv20_scenario of two builds in turn, five times each, so that whatever else the machine does
# weighs on both alike: the median processor time (user and system) of each and their ratio.
#   bench/side_by_side.sh BASELINE_BUILD [BUILD]     (BUILD defaults to build-release)
# The baseline is a Release build of an earlier commit in a worktree of its own, for instance
#   git worktree add /tmp/base-da2d8f7 da2d8f7
#   (cd /tmp/base-da2d8f7 && cmake --preset release && cmake --build --preset release --target kv20_scenario)
#   bench/side_by_side.sh /tmp/base-da2d8f7/build-release
set -euo pipefail
cd "$(dirname "$0")/.."
[[ $# -ge 1 ]] || { echo "usage: bench/side_by_side.sh BASELINE_BUILD [BUILD]" >&2; exit 2; }
baseline=$1/tools/kv20_scenario
current=${2:-build-release}/tools/kv20_scenario
for program in "$baseline" "$current"; do
    [[ -x $program ]] || { echo "side_by_side.sh: $program is not built" >&2; exit 2; }
done

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
printf '0 on\n3 sensor 800\n86400 expect-lamp dark\n' >"$work/day.scenario"

# Processor seconds of one run, user and system together.
cpu_seconds() {
    local TIMEFORMAT='%U %S'
    { time "$1" "$work/day.scenario" >/dev/null 2>&1; } 2>"$work/time"
    awk '{ printf "%.3f\n", $1 + $2 }' "$work/time"
}

base_times=()
now_times=()
for _ in 1 2 3 4 5; do
    base_times+=("$(cpu_seconds "$baseline")")
    now_times+=("$(cpu_seconds "$current")")
done
median() { printf '%s\n' "$@" | sort -n | sed -n 3p; }
base=$(median "${base_times[@]}")
now=$(median "${now_times[@]}")
echo "== 24 simulated hours headless, side by side (processor time, median of 5 runs each)"
awk -v b="$base" -v n="$now" -v bp="$1" -v np="${2:-build-release}" -v all_b="${base_times[*]}" \
    -v all_n="${now_times[*]}" 'BEGIN {
    printf "%-62s %7.3f s  (runs: %s)\n", "baseline " bp, b, all_b
    printf "%-62s %7.3f s  (runs: %s)\n", "this build " np, n, all_n
    printf "%-62s %7.1fx less  (goal: 20x less than da2d8f7)\n", "ratio", b / n
}'
