#!/usr/bin/env bash
# The running instrument left alone for 10 s in a real X server (Xvfb): the processor time it
# takes, and the time the X server spends on it, each as a share of one core.
#   bench/idle_cpu.sh build-release/kv20 [extra options for kv20]
set -euo pipefail
kv20=$1
shift

display=""
for n in $(seq 90 120); do
  if [ ! -e "/tmp/.X11-unix/X$n" ] && [ ! -e "/tmp/.X$n-lock" ]; then display=":$n"; break; fi
done
[ -n "$display" ] || { echo "idle_cpu: no free X display number" >&2; exit 1; }

Xvfb "$display" -screen 0 1280x1024x24 -nolisten tcp >/dev/null 2>&1 &
xvfb=$!
kv20_pid=""
trap 'kill $kv20_pid $xvfb 2>/dev/null || true' EXIT
for _ in $(seq 50); do [ -e "/tmp/.X11-unix/X${display#:}" ] && break; sleep 0.1; done

DISPLAY=$display QT_QPA_PLATFORM=xcb "$kv20" --on "$@" >/dev/null 2>&1 &
kv20_pid=$!
sleep 5  # the splash, and the first lines

cpu_ticks() { awk '{ print $14 + $15 }' "/proc/$1/stat"; }
hz=$(getconf CLK_TCK)
k0=$(cpu_ticks $kv20_pid); x0=$(cpu_ticks $xvfb); t0=$(date +%s.%N)
sleep 10
k1=$(cpu_ticks $kv20_pid); x1=$(cpu_ticks $xvfb); t1=$(date +%s.%N)
awk -v k="$((k1 - k0))" -v x="$((x1 - x0))" -v hz="$hz" -v t0="$t0" -v t1="$t1" -v opts="$*" 'BEGIN {
  s = t1 - t0
  printf "idle_cpu_kv20%s/xcb (10 s, running, no input)   %6.2f %% of a core\n", opts == "" ? "" : " " opts, 100 * k / hz / s
  printf "idle_cpu_xvfb%s/xcb                              %6.2f %% of a core\n", opts == "" ? "" : " " opts, 100 * x / hz / s
}'
