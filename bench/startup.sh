#!/usr/bin/env bash
# Start-up to the first frame, in instructions under callgrind (which a shared machine cannot
# disturb): from the start of the process to the first time its window's backing store is flushed
# to the screen, for kv20 as a user starts it and for a bare Qt 6 window of the same size
# (kv20_bare_window); on Qt's offscreen platform, then, where Xvfb is installed, on the xcb platform
# against a real X server.
#   bench/startup.sh [BUILD_DIR]     (default build-release; needs kv20 and kv20_bare_window)
set -euo pipefail
cd "$(dirname "$0")/.."
build=${1:-build-release}
for program in "$build/kv20" "$build/bench/kv20_bare_window"; do
    [[ -x $program ]] || { echo "startup.sh: $program is not built" >&2; exit 2; }
done
command -v valgrind >/dev/null || { echo "startup.sh: valgrind is not installed" >&2; exit 2; }

work=$(mktemp -d)
xvfb=""
trap 'rm -rf "$work"; [[ -z $xvfb ]] || kill "$xvfb" 2>/dev/null || true' EXIT

# Instructions up to the first flush: callgrind writes them out as it enters the flush; the
# program is then stopped, since kv20 would run on.
to_first_frame() {
    local name=$1 program=$2 pid
    valgrind --tool=callgrind --dump-before='QBackingStore::flush*' \
        --callgrind-out-file="$work/$name" "$program" >/dev/null 2>&1 &
    pid=$!
    for _ in $(seq 600); do
        [[ -s $work/$name.1 ]] && grep -q '^summary:\|^totals:' "$work/$name.1" && break
        sleep 0.2
    done
    kill "$pid" 2>/dev/null || true
    wait "$pid" 2>/dev/null || true
    [[ -s $work/$name.1 ]] || { echo "startup.sh: $name showed no frame within two minutes" >&2; exit 1; }
    awk '/^(summary|totals):/ {print $2; exit}' "$work/$name.1"
}

# Both programs on the platform QT_QPA_PLATFORM names.
compare() {
    local platform=$1 bare kv20
    bare=$(to_first_frame "bare-$platform" "$build/bench/kv20_bare_window")
    kv20=$(to_first_frame "kv20-$platform" "$build/kv20")
    echo "== start-up to the first frame ($platform, callgrind)"
    awk -v b="$bare" -v k="$kv20" 'BEGIN {
        printf "%-58s %12d instructions\n", "a bare Qt 6 window", b
        printf "%-58s %12d instructions  (%.3fx the bare window; goal 1.2x)\n", "kv20", k, k / b
    }'
}

QT_QPA_PLATFORM=offscreen compare offscreen

if ! command -v Xvfb >/dev/null; then
    echo "== start-up on xcb: skipped, Xvfb is not installed"
    exit 0
fi
display=""
for n in $(seq 90 120); do
    if [[ ! -e /tmp/.X11-unix/X$n && ! -e /tmp/.X$n-lock ]]; then display=":$n"; break; fi
done
[[ -n $display ]] || { echo "startup.sh: no free X display number" >&2; exit 1; }
Xvfb "$display" -screen 0 1280x1024x24 -nolisten tcp >/dev/null 2>&1 &
xvfb=$!
for _ in $(seq 50); do [[ -e /tmp/.X11-unix/X${display#:} ]] && break; sleep 0.1; done
DISPLAY=$display QT_QPA_PLATFORM=xcb compare xcb
