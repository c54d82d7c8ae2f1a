#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# The browser tests: the built pages (SITE, from scripts/web.sh) and a copy of them that loads
# the session data instead of the shipped data (for the screens of the sessions' golden files),
# in headless Chromium driven by puppeteer-core, installed here at the version the lockfile pins.
# Usage: run.sh SITE SESSION_DATA WORK
set -euo pipefail
here="$(cd "$(dirname "$0")" && pwd)"
top="$(cd "$here/../.." && pwd)"
site="$(realpath "$1")" session_data="$(realpath "$2")" work="$3"
mkdir -p "$work"
work="$(realpath "$work")"

fixture="$work/fixture-site"
rm -rf "$fixture" "$work/shots"
mkdir -p "$fixture"
cp "$site"/*.html "$site"/kret.js "$site"/kret.wasm "$site"/gridpad.js "$site"/gridpad.wasm \
  "$fixture"/
packager=/usr/share/emscripten/tools/file_packager
[ -x "$packager" ] || packager="$(dirname "$(realpath "$(command -v emcc)")")/tools/file_packager"
NODE_PATH=/usr/share/nodejs "$packager" "$fixture/kretdata.data" --preload "$session_data@/data" \
  --js-output="$fixture/kretdata.js" --no-node >/dev/null

cp "$here/package.json" "$here/package-lock.json" "$here"/*.mjs "$work"/
if ! cmp -s "$here/package-lock.json" "$work/node_modules/.kret-lock" 2>/dev/null; then
  (cd "$work" && npm ci --no-audit --no-fund --loglevel=error)
  cp "$here/package-lock.json" "$work/node_modules/.kret-lock"
fi
cd "$work"
node --test-reporter=tap web_test.mjs \
  "$site" "$fixture" "$top" "$work/shots" 2>&1 || {
  echo "browser tests failed; their screenshots are in $work/shots" >&2
  exit 1
}
