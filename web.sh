#!/usr/bin/env bash
# The web page: ./web.sh builds it into build-web/site/, ./web.sh serve [PORT] serves it on
# 127.0.0.1 (default 8020), ./web.sh test runs its checks (node, then headless Chromium) and
# prints its figures. Installs what is missing first, as the other scripts do.
set -euo pipefail
cd "$(dirname "$0")"

command=${1:-build}
case "$command" in
  build | serve | test) ;;
  *)
    echo "usage: ./web.sh [build | serve [PORT] | test]" >&2
    exit 2
    ;;
esac
port=${2:-8020}
if [ "$command" = serve ] && { ! [[ "$port" =~ ^[0-9]+$ ]] || [ "$port" -lt 1 ] || [ "$port" -gt 65535 ]; }; then
  echo "web.sh: the port must be a number from 1 to 65535, not '$port'" >&2
  exit 2
fi

web_packages=(emscripten python3)
# Debian's emscripten runs its tools under node; a node from elsewhere is kept when present.
command -v node >/dev/null 2>&1 || web_packages+=(nodejs)
if [ "$command" = test ]; then
  web_packages+=(chromium)
  command -v npm >/dev/null 2>&1 || web_packages+=(npm)
fi
scripts/install-deps.sh "${web_packages[@]}"

# Debian's emscripten finds its JavaScript modules (acorn and others) in /usr/share/nodejs, where
# Debian's node looks by itself and any other node does not.
export NODE_PATH=/usr/share/nodejs${NODE_PATH:+:$NODE_PATH}

emcmake cmake --preset web >/dev/null
cmake --build --preset web

case "$command" in
  serve)
    echo "web.sh: serving build-web/site on http://127.0.0.1:$port/ (Ctrl+C ends)"
    exec python3 -m http.server "$port" --bind 127.0.0.1 --directory build-web/site
    ;;
  test)
    (cd tests/web && npm ci --no-audit --no-fund --silent)
    # The loader fetches its .wasm under node unless handed the bytes; the check hands them over.
    node --test tests/web/golden.test.mjs tests/web/every_host.test.mjs
    node --test --test-concurrency=1 tests/web/browser.test.mjs
    ;;
esac
