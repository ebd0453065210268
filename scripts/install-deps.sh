#!/usr/bin/env bash
# Installs the Debian packages that building, testing and running the simulator need, and only
# those that are missing. Packages named as arguments are added to the list (package.sh does so
# with what packaging needs).
set -euo pipefail

packages=(
  g++ cmake ninja-build pkg-config
  libgtest-dev libgmock-dev libbenchmark-dev
  qt6-base-dev qt6-websockets-dev libgl-dev libxcb1-dev
  libjpeg62-turbo-dev libgif-dev
  clang-format
  xvfb xauth
  python3-junitparser libxml2-utils
)
packages+=("$@")

missing=()
for p in "${packages[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed"; then
    missing+=("$p")
  fi
done

if [ ${#missing[@]} -eq 0 ]; then
  exit 0
fi

echo "install-deps: installing ${missing[*]}"
if [ "$(id -u)" -eq 0 ]; then
  sudo_cmd=()
elif command -v sudo >/dev/null 2>&1; then
  sudo_cmd=(sudo)
else
  echo "install-deps: these packages are missing and I am not root and there is no sudo:" >&2
  echo "  ${missing[*]}" >&2
  echo "install-deps: install them as root with: apt-get install ${missing[*]}" >&2
  exit 1
fi

# Another apt (a fresh desktop's automatic updates, a second install) may hold the package lock:
# wait up to ten minutes for it rather than give up at once.
echo "install-deps: waiting for the package lock if another apt holds it (up to 10 minutes)"
apt_get=("${sudo_cmd[@]}" env DEBIAN_FRONTEND=noninteractive apt-get -o DPkg::Lock::Timeout=600)
if ! "${apt_get[@]}" update -qq ||
   ! "${apt_get[@]}" install -y -qq --no-install-recommends "${missing[@]}"; then
  echo "install-deps: apt-get could not install: ${missing[*]}" >&2
  exit 1
fi
