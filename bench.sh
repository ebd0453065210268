#!/usr/bin/env bash
# Builds the benchmarks in Release and prints one table of medians.
set -euo pipefail
cd "$(dirname "$0")"

scripts/install-deps.sh
cmake -S . -B build-release -G Ninja -DCMAKE_BUILD_TYPE=Release
cmake --build build-release --target kv20_bench
QT_QPA_PLATFORM=offscreen build-release/bench/kv20_bench \
  --benchmark_repetitions=5 --benchmark_report_aggregates_only=true \
  --benchmark_display_aggregates_only=true "$@" 2>/dev/null | grep -v '_mean\|_stddev\|_cv'
