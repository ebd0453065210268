#!/usr/bin/env bash
# Builds the Debian package dist/kv20_VERSION_amd64.deb: the program in Release, its desktop
# entry, AppStream metadata, icon and manual page, the FlightGear protocol file, the web page
# (/usr/share/kv20/web, for FlightGear's web server to serve), and its changelog and copyright
# file. Installs what is missing first.
#   sudo apt-get install ./dist/kv20_*.deb
# With --check, then checks the package it built as Debian and software centres would: lintian
# and appstreamcli must report no error and no warning.
# KV20_MAINTAINER="Name <address>" in the environment sets the package's maintainer.
set -euo pipefail
cd "$(dirname "$0")"

check=false
case "${1-}" in
  "") ;;
  --check) check=true ;;
  *)
    echo "usage: ./package.sh [--check]" >&2
    exit 2
    ;;
esac

# help2man writes the manual page; dpkg-shlibdeps (dpkg-dev) and file work out the package's
# Depends from the libraries the program uses; lintian and appstream check the result.
scripts/install-deps.sh help2man dpkg-dev file lintian appstream

# The web page goes in too, for FlightGear's web server to serve (/usr/share/kv20/web).
./web.sh build
cmake --preset release -DKV20_WEB_SITE="$PWD/build-web/site"
cmake --build --preset package
# Only the package just built is left in dist/, so what is checked is what was built.
rm -f dist/kv20_*.deb
cpack --preset deb
ls -l dist/*.deb

if ! $check; then
  exit 0
fi

deb=$(ls dist/kv20_*.deb)
root=$(mktemp -d)
trap 'rm -rf "$root"' EXIT
dpkg-deb -x "$deb" "$root"

status=0
echo "package.sh: lintian $deb"
# Informational tags are shown too; only errors and warnings fail. Lintian warns when run as
# root, which says nothing about the package.
lintian --display-info --fail-on error,warning "$deb" \
  2> >(grep -v '^running with root privileges' >&2) || status=1
# appstreamcli fails on errors and warnings; its infos and pedantic hints are only shown.
for metainfo in "$root"/usr/share/metainfo/*.xml; do
  echo "package.sh: appstreamcli validate ${metainfo#"$root"/}"
  appstreamcli validate --no-net "$metainfo" || status=1
done
if [ ! -e "$metainfo" ]; then
  echo "package.sh: the package has no AppStream metadata under usr/share/metainfo" >&2
  status=1
fi

if [ $status -ne 0 ]; then
  echo "package.sh: $deb does not pass its checks" >&2
else
  echo "package.sh: $deb passes lintian and appstreamcli"
fi
exit $status
