#!/usr/bin/env bash
# Instructions per pass under callgrind, which a shared machine cannot disturb, for the main flight
# screen and ASI SETUP (the costliest screen): a pass on its own (run_pass with a host that shows
# nothing) and a pass within an hour of the headless scenario resting on that screen; then the
# processor time of 24 simulated hours headless. Each figure is printed with its baseline, measured
# the same way on the pixel-by-pixel drawing it replaced.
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

# Baselines: the same measurements on the drawing that went pixel by pixel through lcd_plot, the
# frame compared byte by byte and numbers formatted with snprintf (GCC 12, x86-64), per build type.
type=$(awk -F= '/^CMAKE_BUILD_TYPE:/ {print $2}' "$build/CMakeCache.txt")
declare -A baseline
case $type in
    Release) baseline=([pass_main]=90605 [pass_asi_setup]=150501 [hour_main]=84592
                       [hour_asi_setup]=149767 [day_seconds]=5.5) ;;
    RelWithDebInfo) baseline=([pass_main]=116753 [pass_asi_setup]=265013 [hour_main]=108985
                              [hour_asi_setup]=264210 [day_seconds]=0) ;;
    *) echo "instructions.sh: no baseline for a $type build" >&2; exit 2 ;;
esac

row() {
    local key=$1 label=$2 now
    shift 2
    now=$(per_pass "$@")
    awk -v l="$label" -v n="$now" -v b="${baseline[$key]}" \
        'BEGIN { printf "%-58s %9d instr/pass  (was %d: %.1fx fewer)\n", l, n, b, b / n }'
}

echo "== instructions per pass (callgrind, $type)"
row pass_main "one pass of the main flight screen" pass main 2000
row pass_asi_setup "one pass of ASI SETUP (the costliest screen before)" pass asi_setup 2000
# Every screen in its typical moment: the costliest of them.
costliest=0
costliest_name=
for screen in main main_menu asi_setup zero_asi log_menu log_view log_erase log_busy disp_setup \
    contrast adc_values calibrate done flight_toggle reset_distance max_airspeed; do
    n=$(per_pass pass "$screen" 500)
    if ((n > costliest)); then costliest=$n costliest_name=$screen; fi
done
printf "%-58s %9d instr/pass  (goal 30000)\n" "one pass of the costliest screen now: $costliest_name" "$costliest"
row hour_main "a pass within an hour headless on the main screen" hour main
row hour_asi_setup "a pass within an hour headless on ASI SETUP" hour asi_setup

# The day is timed, not counted: under callgrind it would take minutes. The baseline is the median
# of runs of the old code taken in turn with the new on this project's shared 2-core machine, so
# the ratio is rough; the hour's instruction counts above are the exact measure.
seconds=()
for _ in 1 2 3 4 5; do seconds+=("$("$tool" day | awk '/^seconds/ {print $2}')"); done
median=$(printf '%s\n' "${seconds[@]}" | sort -n | sed -n 3p)
awk -v l="24 simulated hours headless, processor time (median of 5)" -v n="$median" \
    -v b="${baseline[day_seconds]}" 'BEGIN {
    if (b > 0) printf "%-58s %9.2f s           (was %.1f s: %.1fx less)\n", l, n, b, b / n
    else printf "%-58s %9.2f s\n", l, n
}'
