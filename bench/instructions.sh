#!/usr/bin/env bash
# Instructions per pass under callgrind, which a shared machine cannot disturb: every screen at
# every row of its list, editing or not, in a pass that draws (as after a change) and in a resting
# pass (nothing changed, nothing drawn), each with the costliest state; a pass within an hour of the
# headless scenario resting on the main screen and on ASI SETUP; then the processor time of 24
# simulated hours headless. Each figure is printed with its goal and its earlier measures.
#   bench/instructions.sh [BUILD_DIR]     (default build-release; needs kv20_pass_cost built)
set -euo pipefail
cd "$(dirname "$0")/.."
build=${1:-build-release}
tool=$build/bench/kv20_pass_cost
[[ -x $tool ]] || { echo "instructions.sh: $tool is not built (cmake --build $build --target kv20_pass_cost)" >&2; exit 2; }
command -v valgrind >/dev/null || { echo "instructions.sh: valgrind is not installed" >&2; exit 2; }

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

# Prints the instructions the tool counted divided by the passes it reports.
per_pass() {
    local out=$work/callgrind.out
    valgrind --tool=callgrind --collect-atstart=no --callgrind-out-file="$out" "$tool" "$@" \
        >"$work/stdout" 2>"$work/stderr" || { cat "$work/stderr" >&2; exit 1; }
    local passes total
    passes=$(awk '/^passes/ {print $2}' "$work/stdout")
    total=$(awk '/^(summary|totals):/ {print $2; exit}' "$out")
    echo $((total / passes))
}

# Earlier measures of the same (GCC 12, x86-64), per build type: pixel by pixel through lcd_plot
# with the frame compared byte by byte and numbers from snprintf ("pixelwise"), and drawing by
# bytes in every pass ("every pass", commit 2c9c002).
type=$(awk -F= '/^CMAKE_BUILD_TYPE:/ {print $2}' "$build/CMakeCache.txt")
declare -A was
case $type in
    Release) was=([drawn_main]="12561 in every pass; 90605 pixelwise"
                  [drawn_costliest]="22118 in every pass, log_view"
                  [rest_costliest]="22118: every pass drew"
                  [hour_main]="12089 in every pass; 84592 pixelwise"
                  [hour_asi_setup]="12970 in every pass; 149767 pixelwise"
                  [day_seconds]="0.94 s in every pass; 5.5 s pixelwise") ;;
    *) was=() ;;
esac
earlier() { [[ -n ${was[$1]:-} ]] && printf '  (was %s)' "${was[$1]}"; return 0; }

echo "== instructions per pass (callgrind, $type)"
printf "%-62s %7d instr/pass%s\n" "a drawn pass of the main flight screen" \
    "$(per_pass drawn main 2000)" "$(earlier drawn_main)"

# Every state in one run, a callgrind dump after each: "drawn|rest SCREEN CURSOR EDITING".
states_out=$work/states
valgrind --tool=callgrind --collect-atstart=no --callgrind-out-file="$states_out" "$tool" states 200 \
    >"$work/stdout" 2>"$work/stderr" || { cat "$work/stderr" >&2; exit 1; }
n=$(awk '/^passes/ {print $2}' "$work/stdout")
for f in "$states_out".*; do
    name=$(sed -n 's/^desc: Trigger: Client Request: //p' "$f")
    total=$(awk '/^(summary|totals):/ {print $2; exit}' "$f")
    echo "$((total / n)) $name"
done | sort -n >"$work/per_state"
# Lines "COST drawn|rest SCREEN CURSOR EDITING"; the costliest of each kind, as "SCREEN at row
# CURSOR" with ", editing" where it is.
count=$(awk '$2 == "drawn"' "$work/per_state" | wc -l)
costliest() {
    awk -v kind="$1" '$2 == kind' "$work/per_state" | sort -n | tail -1 |
        awk '{ printf "%d %s at row %d%s\n", $1, $3, $4, $5 == 1 ? ", editing" : "" }'
}
read -r drawn_cost drawn_name <<<"$(costliest drawn)"
read -r rest_cost rest_name <<<"$(costliest rest)"
printf "%-62s %7d instr/pass  (goal 10000)%s\n" "a drawn pass, costliest of $count screen states" \
    "$drawn_cost" "$(earlier drawn_costliest)"
printf "%-62s %s\n" "  (that is $drawn_name)" ""
printf "%-62s %7d instr/pass  (goal 500)%s\n" "a resting pass, costliest of $count screen states" \
    "$rest_cost" "$(earlier rest_costliest)"
printf "%-62s %s\n" "  (that is $rest_name)" ""
printf "%-62s %7d instr/pass%s\n" "a pass within an hour headless on the main screen" \
    "$(per_pass hour main)" "$(earlier hour_main)"
printf "%-62s %7d instr/pass%s\n" "a pass within an hour headless on ASI SETUP" \
    "$(per_pass hour asi_setup)" "$(earlier hour_asi_setup)"
# Parked on the ground: nothing the main screen shows changes, though the flashing phase flips at
# every sample; an hour is 36000 ticks.
parked_passes=$(per_pass hour parked)
parked_total=$(awk '/^(summary|totals):/ {print $2; exit}' "$work/callgrind.out")
printf "%-62s %7d instr/tick  (goal 800; was 2112 when the phase redrew)\n" \
    "a tick parked on the main screen, nothing shown differently" "$((parked_total / 36000))"
printf "%-62s %7d instr/pass\n" "  (a pass of it)" "$parked_passes"

# The day is timed, not counted: under callgrind it would take minutes. bench/side_by_side.sh sets
# it beside a build of an earlier commit run in turn on the same machine, the measure that counts
# on a shared one.
seconds=()
for _ in 1 2 3 4 5; do seconds+=("$("$tool" day | awk '/^seconds/ {print $2}')"); done
median=$(printf '%s\n' "${seconds[@]}" | sort -n | sed -n 3p)
printf "%-62s %7.2f s%s\n" "24 simulated hours headless, processor time (median of 5)" "$median" \
    "$(earlier day_seconds)"
