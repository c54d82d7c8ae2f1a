#!/bin/bash
# SPDX-License-Identifier: GPL-3.0-or-later
# The window's running costs, measured on a virtual X server (Xvfb, 1280 x 1024, so the window
# opens at 1280 x 960): the CPU share of the process over ten seconds of waiting in play, in the
# menu, in the field selector and on the error screen; the time from a key press to the changed
# frame (60 presses of S in play, which prints "on"/"off"); peak memory of a windowed and of a
# headless run.
#   bench/window_bench.sh [--controller] [BUILD_DIR]     (default build/release; needs Xvfb)
# With --controller a game controller is connected all the time (SDL's virtual one).
set -u
controller=
if [ "${1:-}" = --controller ]; then
  controller=yes
  shift
fi
top="$(cd "$(dirname "$0")/.." && pwd)"
build="$(cd "${1:-$top/build/release}" && pwd)"
kret="$build/src/game/kret"
bench="$build/bench/window_bench"
probe="$build/tests/sdl/window_probe"
for f in "$kret" "$bench" "$probe"; do
  [ -x "$f" ] || { echo "missing $f: build first (with tests, X11, XTest and XDamage)"; exit 1; }
done
work="$(mktemp -d)"
Xvfb -displayfd 3 -screen 0 1280x1024x24 -nolisten tcp 3> "$work/display.txt" 2> "$work/xvfb.log" &
xvfb=$!
app=
cleanup() {
  [ -n "$app" ] && kill "$app" 2> /dev/null
  kill "$xvfb" 2> /dev/null
  wait 2> /dev/null
  rm -rf "$work"
}
trap cleanup EXIT
for _ in $(seq 100); do
  [ -s "$work/display.txt" ] && break
  sleep 0.1
done
export DISPLAY=":$(head -n1 "$work/display.txt")"
export SDL_AUDIODRIVER="${SDL_AUDIODRIVER:-dummy}"

mkdir "$work/data" "$work/broken"
cp "$build"/game/* "$work/data/"
cp "$build"/game/* "$work/broken/"
# A set file too big for its buffer: play with set 2 ends on the error screen.
head -c 2007 /dev/zero > "$work/broken/set2.img"
printf '\375\0\0\0\0\320\7' | dd of="$work/broken/set2.img" conv=notrunc status=none

# start DATA KEYS...: starts the game in a window, waits for the menu, types the keys.
start() {
  local data=$1
  shift
  if [ -n "$controller" ]; then
    (cd "$work" && LD_PRELOAD="$build/bench/kret_virtual_controller.so" exec "$kret" --path "$data") > /dev/null 2>&1 &
  else
    (cd "$work" && exec "$kret" --path "$data") > /dev/null 2>&1 &
  fi
  app=$!
  # The start-up messages, then a key ends the story after its first step; the menu's first
  # colour chaser follows.
  sleep 6
  "$probe" keys Kret space > /dev/null
  sleep 6
  [ $# -gt 0 ] && "$probe" keys Kret "$@" > /dev/null
  sleep 2
}
stop() {
  kill "$app" 2> /dev/null
  wait "$app" 2> /dev/null
  app=
}

start "$work/data" Down Down Return
echo "play:        $("$bench" cpu "$app" 10)"
echo "play:        $("$bench" latency Kret s 60)"
echo "window:      $("$bench" peak "$app")"
stop
start "$work/data"
echo "menu:        $("$bench" cpu "$app" 10)"
stop
start "$work/data" Down Return
echo "selector:    $("$bench" cpu "$app" 10)"
stop
start "$work/broken" Right Down Down Return
echo "error:       $("$bench" cpu "$app" 10)"
stop
cat > "$work/session.txt" << 'SCRIPT'
wait 12
key Down Down Enter
wait 5
SCRIPT
kib=$( (cd "$work" && /usr/bin/time -f %M "$kret" --headless --path "$work/data" --script session.txt) 2>&1 > /dev/null | tail -n1)
echo "headless:    peak $kib KiB"
