#!/usr/bin/env bash
# The memory a run without a display holds after a long FlightGear feed: VALUES airspeeds (a
# million unless given), alternating so that each one is a new sensor reading, sent over UDP to
# `kv20 --headless --on --flightgear`, as a day and more of FlightGear's ten a second would be.
# Prints the peak resident size (VmHWM) once the splash is over and again after the feed, with the
# datagrams the system dropped for want of room; the goal is no growth beyond a MB or so.
#   bench/flightgear_rss.sh build-release/kv20 [VALUES] [extra options for kv20]
set -euo pipefail
kv20=$1
values=${2:-1000000}
shift $(( $# > 1 ? 2 : 1 ))
[[ -x $kv20 ]] || { echo "flightgear_rss.sh: $kv20 is not built" >&2; exit 2; }

port=$(python3 -c 'import socket; s = socket.socket(socket.AF_INET, socket.SOCK_DGRAM); s.bind(("127.0.0.1", 0)); print(s.getsockname()[1])')
"$kv20" --headless --on --flightgear "127.0.0.1:$port" "$@" 2>/dev/null &
pid=$!
trap 'kill "$pid" 2>/dev/null || true' EXIT
sleep 4  # the splash, and the first lines

hwm() { awk '/^VmHWM:/ { printf "%.1f", $2 / 1024 }' "/proc/$pid/status"; }
# The drops the system counted on the program's UDP socket (/proc/net/udp, last column).
drops() {
  local hex
  hex=$(printf '%04X' "$port")
  awk -v p=":$hex" '$2 ~ p"$" { print $NF; exit }' /proc/net/udp
}
before=$(hwm)
# In bursts that the program's socket buffer holds, each burst waiting until the last one is read.
python3 - "$port" "$values" <<'PY'
import socket, sys, time
port, values = int(sys.argv[1]), int(sys.argv[2])
s = socket.socket(socket.AF_INET, socket.SOCK_DGRAM)
speeds = [b"93.000000\n", b"94.000000\n"]
burst = 100
for start in range(0, values, burst):
    for i in range(start, min(start + burst, values)):
        s.sendto(speeds[i % 2], ("127.0.0.1", port))
    # The socket's queue, from /proc/net/udp: wait until it has room for another burst.
    while True:
        with open("/proc/net/udp") as f:
            queued = next((int(l.split()[4].split(":")[1], 16) for l in f
                           if l.split()[1].endswith(":%04X" % port)), 0)
        if queued < 16384:
            break
        time.sleep(0.001)
PY
sleep 1
after=$(hwm)
awk -v b="$before" -v a="$after" -v n="$values" -v d="$(drops)" 'BEGIN {
  printf "flightgear_rss (%d values over UDP, %d dropped)   VmHWM %6.1f MB after the splash, %6.1f MB after the values (+%.1f MB)\n", n, d, b, a, a - b
}'
