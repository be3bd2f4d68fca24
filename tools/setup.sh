#!/usr/bin/env bash
# Installs everything the build, the program and the tests need on a fresh Debian machine.
set -euo pipefail
here="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"

packages=(
  build-essential cmake ninja-build pkg-config git
  qt6-base-dev qt6-base-dev-tools libqt6sql6-sqlite qt6-svg-dev libqt6svg6 qt6-translations-l10n
  libgl-dev libxkbcommon-dev
  libsqlite3-dev sqlite3
  libgtest-dev libgmock-dev googletest libbenchmark-dev
  mdbtools
  xvfb xauth imagemagick x11-utils
  fonts-dejavu-core fonts-liberation2 fonts-noto-core
  clang
  desktop-file-utils appstream
)

missing=()
# Node.js may come from elsewhere with its own npm; Debian's packages only when it is absent.
command -v npm >/dev/null 2>&1 || packages+=(nodejs npm)
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed' || missing+=("$p")
done
if [ ${#missing[@]} -gt 0 ]; then
  export DEBIAN_FRONTEND=noninteractive
  apt-get update -q
  apt-get install -y -q --no-install-recommends "${missing[@]}"
fi

# The independent Jet reader used by the tests.
if [ ! -d "$here/tests/oracle/node_modules/mdb-reader" ]; then
  (cd "$here/tests/oracle" && npm install --no-audit --no-fund --loglevel=error)
fi
