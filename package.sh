#!/usr/bin/env bash
# Builds the Debian package dist/kv20_VERSION_amd64.deb: the program in Release, its desktop
# entry, icon and manual page, and the FlightGear protocol file. Installs what is missing first.
#   sudo apt-get install ./dist/kv20_*.deb
set -euo pipefail
cd "$(dirname "$0")"

# help2man writes the manual page; dpkg-shlibdeps (dpkg-dev) and file work out the package's
# Depends from the libraries the program uses.
scripts/install-deps.sh help2man dpkg-dev file

cmake --preset release
cmake --build --preset package
cpack --preset deb
ls -l dist/*.deb
