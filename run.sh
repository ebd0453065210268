#!/usr/bin/env bash
# Installs what is missing, builds the simulator in Release and opens its window.
set -euo pipefail
cd "$(dirname "$0")"

scripts/install-deps.sh
cmake --preset release
cmake --build --preset release --target kv20

# Without a display the toolkit would only abort with a message about platform plugins.
if [ -z "${DISPLAY:-}" ] && [ -z "${WAYLAND_DISPLAY:-}" ] && [ -z "${QT_QPA_PLATFORM:-}" ]; then
  cat >&2 <<'MSG'
run.sh: the simulator is built (build-release/kv20) but there is no display to open its window on.
  On a desktop, run ./run.sh from a terminal inside the graphical session.
  Over SSH, connect with X forwarding (ssh -X) or set DISPLAY, e.g. DISPLAY=:0 ./run.sh
  On a machine without any screen, run it in a virtual one: xvfb-run -a ./run.sh
MSG
  exit 1
fi

exec build-release/kv20
