#!/usr/bin/env bash
# The memory a replay of a long recording holds: a generated recording of LINES lines (a million
# unless given; sensor readings ten a second, alternating, as a flight simulator's feed records),
# replayed by `kv20 --headless --run`, against the replay of a one-line file. Prints both peak
# resident sizes (VmHWM, from GNU time's %M) and the replay's time; the goal is at most 64 MB
# above the one-line run.
#   bench/recording_rss.sh build-release/kv20 [LINES]
set -euo pipefail
kv20=$1
lines=${2:-1000000}
[[ -x $kv20 ]] || { echo "recording_rss.sh: $kv20 is not built" >&2; exit 2; }
folder=$(mktemp -d)
trap 'rm -rf "$folder"' EXIT

python3 - "$folder/day.scenario" "$lines" <<'PY'
import sys
path, lines = sys.argv[1], int(sys.argv[2])
with open(path, "w") as f:
    f.write("0 on\n")
    for n in range(1, lines):
        f.write(f"{n // 10}.{n % 10} sensor {600 + n % 2}\n")
PY
echo "0 on" >"$folder/one.scenario"

peak_mb() {  # the peak resident size of a run, in MB; the run's own output is dropped
  /usr/bin/time -o "$folder/peak" -f '%M' "$kv20" --headless --run "$1" >/dev/null 2>"$folder/err" || {
    echo "recording_rss.sh: the replay of $1 failed:" >&2
    cat "$folder/err" >&2
    exit 1
  }
  awk '{ printf "%.1f", $1 / 1024 }' "$folder/peak"
}
one=$(peak_mb "$folder/one.scenario")
start=$(date +%s.%N)
day=$(peak_mb "$folder/day.scenario")
took=$(awk -v a="$start" -v b="$(date +%s.%N)" 'BEGIN { printf "%.1f", b - a }')
size=$(awk -v b="$(stat -c %s "$folder/day.scenario")" 'BEGIN { printf "%.1f", b / 1e6 }')
above=$(awk -v a="$day" -v b="$one" 'BEGIN { printf "%.1f", a - b }')
echo "replay of $lines lines ($size MB): peak $day MB, $above MB above a one-line run ($one MB), in $took s"
awk -v above="$above" 'BEGIN { exit !(above <= 64) }' || {
  echo "recording_rss.sh: $above MB above a one-line run, over the goal of 64 MB" >&2
  exit 1
}
