#!/usr/bin/env bash
# A key's way to the LCD in instructions (callgrind), which a shared machine's load cannot move:
# kv20 runs switched on in a real X server (Xvfb) under callgrind, bench/key_latency.py gives it
# keys, and only the key events' delivery and the run loop's passes are counted (a pass without its
# wait for the next event, so the present, the paint and the hand-over to X are in). The figure
# per key also carries the passes of the 100 ms ticks that fall between keys and each second's
# telemetry line.
#   bench/key_instructions.sh build-release/kv20 [KEYS]     (default 100 keys)
set -euo pipefail
kv20=$1
keys=${2:-100}
command -v valgrind >/dev/null || { echo "key_instructions: valgrind is not installed" >&2; exit 2; }

display=""
for n in $(seq 90 120); do
  if [ ! -e "/tmp/.X11-unix/X$n" ] && [ ! -e "/tmp/.X$n-lock" ]; then display=":$n"; break; fi
done
[ -n "$display" ] || { echo "key_instructions: no free X display number" >&2; exit 1; }

work=$(mktemp -d)
Xvfb "$display" -screen 0 1280x1024x24 -nolisten tcp >/dev/null 2>&1 &
xvfb=$!
kv20_pid=""
trap 'kill $kv20_pid $xvfb 2>/dev/null || true; rm -rf "$work"' EXIT
for _ in $(seq 50); do [ -e "/tmp/.X11-unix/X${display#:}" ] && break; sleep 0.1; done

DISPLAY=$display QT_QPA_PLATFORM=xcb valgrind --tool=callgrind --collect-atstart=no \
  '--toggle-collect=QGuiApplicationPrivate::processKeyEvent*' '--toggle-collect=kv20::run_pass*' \
  '--toggle-collect=kv20::session::Bench::pump_messages*' \
  --callgrind-out-file="$work/keys" "$kv20" --on >/dev/null 2>&1 &
kv20_pid=$!
sleep 25  # the splash under callgrind, and the first lines
callgrind_control -z "$kv20_pid" >/dev/null 2>&1
# key_latency.py presses Return once, then the keys; its times under callgrind mean nothing.
DISPLAY=$display python3 "$(dirname "$0")/key_latency.py" --keys "$keys" >/dev/null
callgrind_control -d "$kv20_pid" >/dev/null 2>&1
for _ in $(seq 50); do
  dump=$(ls "$work"/keys.* 2>/dev/null | tail -1 || true)
  [ -n "$dump" ] && grep -q '^totals:' "$dump" && break
  sleep 0.2
done
[ -n "$dump" ] || { echo "key_instructions: callgrind wrote nothing" >&2; exit 1; }
awk -v k="$((keys + 1))" '/^totals:/ {
    printf "key to changed LCD, in instructions (callgrind): %d per key (%d keys)\n", $2 / k, k
}' "$dump"
