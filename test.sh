#!/usr/bin/env bash
# Installs what is missing, builds everything and runs every test: first the normal build (with
# the window's tests on Qt's offscreen platform), then the core and its tests again under
# AddressSanitizer and UndefinedBehaviorSanitizer with a shorter soak.
set -euo pipefail
cd "$(dirname "$0")"

scripts/install-deps.sh

export QT_QPA_PLATFORM=offscreen

cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo
cmake --build build
(cd build && ctest --output-on-failure -j2)

cmake -S . -B build-asan -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DKV20_SANITIZE=ON \
  -DKV20_HOST=OFF -DKV20_BENCH=OFF
cmake --build build-asan --target kv20_tests kv20_session_tests kv20_scenario
export ASAN_OPTIONS=halt_on_error=1:detect_leaks=1:abort_on_error=1
export UBSAN_OPTIONS=halt_on_error=1:print_stacktrace=1
(cd build-asan && KV20_SOAK_PASSES=100000 ctest --output-on-failure -j2)
