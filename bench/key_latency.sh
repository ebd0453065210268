#!/usr/bin/env bash
# A key's way to the LCD in the real window on a real X server (Xvfb), measured from outside the
# program by bench/key_latency.py: kv20 is started switched on, left to finish its splash, and then
# given keys through XTest while the LCD is read back with XGetImage.
#   bench/key_latency.sh build-release/kv20 [--keys N]
set -euo pipefail
kv20=$1
shift

display=""
for n in $(seq 90 120); do
  if [ ! -e "/tmp/.X11-unix/X$n" ] && [ ! -e "/tmp/.X$n-lock" ]; then display=":$n"; break; fi
done
[ -n "$display" ] || { echo "key_latency: no free X display number" >&2; exit 1; }

Xvfb "$display" -screen 0 1280x1024x24 -nolisten tcp >/dev/null 2>&1 &
xvfb=$!
kv20_pid=""
trap 'kill $kv20_pid $xvfb 2>/dev/null || true' EXIT
for _ in $(seq 50); do [ -e "/tmp/.X11-unix/X${display#:}" ] && break; sleep 0.1; done

DISPLAY=$display QT_QPA_PLATFORM=xcb "$kv20" --on >/dev/null 2>&1 &
kv20_pid=$!
sleep 5  # the splash, and the first lines
DISPLAY=$display python3 "$(dirname "$0")/key_latency.py" "$@"
