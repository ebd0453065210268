#!/usr/bin/env bash
# Installs what is missing, checks the formatting, builds everything and runs every test: first
# the normal build (with the window's tests on Qt's offscreen platform), then the web page, then
# the Release build of the benchmarks (built only), then everything again, the window included,
# under AddressSanitizer and UndefinedBehaviorSanitizer with a shorter soak.
set -euo pipefail
cd "$(dirname "$0")"

scripts/install-deps.sh

export QT_QPA_PLATFORM=offscreen

# A file clang-format would change fails the run before anything is built.
find src tests tools bench fuzz \( -name '*.cpp' -o -name '*.h' \) -print0 |
  xargs -0 clang-format --dry-run -Werror || {
  echo "test.sh: the files above are not formatted; run clang-format -i on them" >&2
  exit 1
}

cmake --preset dev
cmake --build --preset dev
ctest --preset dev

# The web page: built with emscripten, checked under node against the golden frames and in
# headless Chromium, whose recordings the native runner just built replays.
./web.sh test

# The Release build ./bench.sh measures, built but not run here: an optimiser-only warning (with
# -Werror) must not leave the benchmarks unbuildable without anyone seeing it.
cmake --preset release
cmake --build --preset release --target kv20 kv20_bench kv20_pass_cost kv20_bare_window

# The test preset sets these too; the build needs them as well, since it runs the test programs
# to list their tests. Leaks that belong to the system's libraries are in tests/lsan.supp.
export ASAN_OPTIONS=halt_on_error=1:detect_leaks=1:abort_on_error=1
export UBSAN_OPTIONS=halt_on_error=1:print_stacktrace=1
export LSAN_OPTIONS=suppressions=$PWD/tests/lsan.supp:print_suppressions=0
cmake --preset asan
cmake --build --preset asan
ctest --preset asan

# The libFuzzer targets (clang): built, then each runs briefly from the inputs kept for it, so that
# a change clang warns about or one that leaves a target unbuildable shows here rather than at the
# next long fuzzing. What they find in that time fails the run; new inputs stay in build-fuzz/.
scripts/install-deps.sh clang libclang-rt-14-dev zlib1g-dev
unset ASAN_OPTIONS UBSAN_OPTIONS LSAN_OPTIONS
cmake --preset fuzz
cmake --build --preset fuzz
fuzz_briefly() {
  local target=$1
  shift
  mkdir -p "build-fuzz/smoke-$target"
  "build-fuzz/fuzz/$target" -max_total_time=10 -artifact_prefix="build-fuzz/smoke-$target-" \
    "build-fuzz/smoke-$target" "$@" \
    >"build-fuzz/smoke-$target.log" 2>&1 || {
    tail -40 "build-fuzz/smoke-$target.log" >&2
    echo "test.sh: $target found a fault (build-fuzz/smoke-$target.log)" >&2
    exit 1
  }
  echo "test.sh: $target ran 10 s from its inputs, no fault"
}
fuzz_briefly kv20_fuzz fuzz/regressions
fuzz_briefly kv20_fuzz_datagram
fuzz_briefly kv20_fuzz_scenario -dict=fuzz/scenario.dict examples fuzz/seeds/scenario
fuzz_briefly kv20_fuzz_picture fuzz/seeds/picture
fuzz_briefly kv20_fuzz_student fuzz/seeds/student
fuzz_briefly kv20_fuzz_text_search
fuzz_briefly kv20_fuzz_lesson_link fuzz/seeds/lesson_link
