#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Installs the Debian packages that building, playing and testing need (as root, or with sudo).
#   --web     also what the browser build needs (scripts/web.sh)
#   --tests   also what the tests need, the browser tests among them
set -euo pipefail
# file and dpkg-dev (with build-essential) are what "cpack -G DEB" needs to make the package.
packages=(build-essential cmake pkg-config libsdl2-dev libpng-dev zlib1g-dev file dpkg-dev)
# emscripten builds the browser build, python3 serves it.
web=(emscripten python3)
case "${1:-}" in
  --web) packages+=("${web[@]}") ;;
  --tests)
    # lintian checks the package, appstream the metainfo, desktop-file-utils the menu entries;
    # chromium, nodejs and npm run the browser tests.
    packages+=(libgtest-dev libbenchmark-dev xvfb libxtst-dev libxfixes-dev clang-format git
      clang libclang-rt-14-dev lintian appstream desktop-file-utils "${web[@]}" chromium nodejs npm)
    ;;
esac
missing=()
for p in "${packages[@]}"; do
  # Node.js from elsewhere brings its own npm.
  [ "$p" = npm ] && command -v npm >/dev/null && continue
  [ "$p" = nodejs ] && command -v node >/dev/null && continue
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
[ ${#missing[@]} -eq 0 ] && exit 0
sudo=""
[ "$(id -u)" -ne 0 ] && sudo="sudo"
echo "Installing: ${missing[*]}"
$sudo apt-get update -qq
DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -qq --no-install-recommends "${missing[@]}"
