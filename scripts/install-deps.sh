#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Installs the Debian packages that building, playing and testing need (as root, or with sudo).
set -euo pipefail
# file and dpkg-dev (with build-essential) are what "cpack -G DEB" needs to make the package.
packages=(build-essential cmake pkg-config libsdl2-dev libpng-dev zlib1g-dev file dpkg-dev)
if [ "${1:-}" = "--tests" ]; then
  # lintian checks the package, appstream the metainfo, desktop-file-utils the menu entries.
  packages+=(libgtest-dev libbenchmark-dev xvfb libxtst-dev libxfixes-dev clang-format git
    clang libclang-rt-14-dev lintian appstream desktop-file-utils)
fi
missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
[ ${#missing[@]} -eq 0 ] && exit 0
sudo=""
[ "$(id -u)" -ne 0 ] && sudo="sudo"
echo "Installing: ${missing[*]}"
$sudo apt-get update -qq
DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -qq --no-install-recommends "${missing[@]}"
