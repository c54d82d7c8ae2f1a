#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Builds Kret and Gridpad for the browser into build/web/ (the pages and what they load) and
# serves them on 127.0.0.1: the game at index.html, the field editor at gridpad.html.
#   --build-only   only builds
# KRET_WEB_PORT sets the port (default 8000). The data files, the font tables and the icons
# come from a native build (KRET_HOST_BUILD, default build/web-host), made first.
set -euo pipefail
top="$(cd "$(dirname "$0")/.." && pwd)"
build_only=0
case "${1:-}" in
  --build-only) build_only=1 ;;
  "") ;;
  *) echo "usage: $0 [--build-only]" >&2; exit 2 ;;
esac
bash "$top/scripts/install-deps.sh" --web
jobs="$(nproc)"
[ "$jobs" -gt 8 ] && jobs=8
host="${KRET_HOST_BUILD:-$top/build/web-host}"
if [ -z "${KRET_HOST_BUILD:-}" ]; then
  cmake -S "$top" -B "$host" -DCMAKE_BUILD_TYPE=Release -DKRET_TESTS=OFF -DKRET_SDL=OFF >/dev/null
fi
cmake --build "$host" -j"$jobs" --target gamedata kret_platform kret_icon_kret kret_icon_gridpad
# Debian's emscripten finds its JavaScript tools in Debian's node modules.
export NODE_PATH=/usr/share/nodejs
out="$top/build/web"
rm -rf "$out"
emcmake cmake -S "$top/web" -B "$top/build/web-obj" -DKRET_HOST_BUILD="$host" \
  -DKRET_WEB_OUT="$out" -DKRET_WERROR=ON >/dev/null
cmake --build "$top/build/web-obj" -j"$jobs"
[ "$build_only" = 1 ] && exit 0
port="${KRET_WEB_PORT:-8000}"
echo "Kret:    http://127.0.0.1:$port/"
echo "Gridpad: http://127.0.0.1:$port/gridpad.html"
cd "$out"
exec python3 -m http.server "$port" --bind 127.0.0.1
