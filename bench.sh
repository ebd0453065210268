#!/usr/bin/env bash
# Builds the benchmarks in Release and prints one table of medians, then the instructions a pass
# costs, drawn and resting, and the start-up against a bare window on the offscreen and xcb
# platforms (callgrind), the memory a run without a display holds after a million FlightGear values
# and the memory a replay of a million-line recording holds (and, in the table, a FlightGear value
# from its socket to a sensor reading, by UDP and by WebSocket); then the window's figures on a real X
# server (Xvfb): its processor time while resting, a key's way to the screen (from inside, from
# outside through XTest, and in instructions under callgrind), and the never-waiting loop's passes
# per second. With KV20_BASELINE naming a Release
# build of an earlier commit (bench/side_by_side.sh says how to make one), 24 simulated hours are
# also timed against it side by side.
set -euo pipefail
cd "$(dirname "$0")"

scripts/install-deps.sh valgrind time
cmake --preset release
cmake --build --preset release --target kv20_bench kv20 kv20_pass_cost kv20_bare_window kv20_scenario

echo "== offscreen platform and the core"
QT_QPA_PLATFORM=offscreen build-release/bench/kv20_bench \
  --benchmark_repetitions=5 --benchmark_report_aggregates_only=true \
  --benchmark_display_aggregates_only=true "$@" 2>/dev/null | grep -v '_mean\|_stddev\|_cv'

bench/instructions.sh build-release
if [[ -n ${KV20_BASELINE:-} ]]; then
  bench/side_by_side.sh "$KV20_BASELINE" build-release
else
  echo "== side by side with an earlier commit: skipped (KV20_BASELINE=BUILD_DIR, see bench/side_by_side.sh)"
fi
bench/startup.sh build-release
echo "== memory of a run without a display after a long FlightGear feed"
bench/flightgear_rss.sh build-release/kv20
echo "== memory of a replay of a million-line recording"
bench/recording_rss.sh build-release/kv20

echo "== X server (Xvfb), xcb platform"
bench/idle_cpu.sh build-release/kv20
xvfb-run -a -s "-screen 0 1280x1024x24" env QT_QPA_PLATFORM=xcb build-release/bench/kv20_bench \
  --benchmark_filter='window_key_to_screen|window_passes_per_second' 2>/dev/null
bench/key_latency.sh build-release/kv20
bench/key_instructions.sh build-release/kv20
