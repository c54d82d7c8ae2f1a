#!/bin/bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Without a display (no DISPLAY, no WAYLAND_DISPLAY, no SDL_VIDEODRIVER), each program says so
# in one line on stderr and ends with status 1 at once, instead of running unseen.
#   no_display_test.sh KRET GRIDPAD DATA WORKDIR
set -u
kret=$1 gridpad=$2 data=$3 work=$4
failed=0
fail() { echo "FAIL: $*" >&2; failed=1; }
rm -rf "$work"
mkdir -p "$work"
cp "$data"/* "$work"/
cd "$work" || exit 1
for program in "$kret" "$gridpad"; do
  name=$(basename "$program")
  start=$(date +%s%N)
  env -u DISPLAY -u WAYLAND_DISPLAY -u SDL_VIDEODRIVER timeout 20 "$program" >out.txt 2>err.txt
  status=$?
  took=$((($(date +%s%N) - start) / 1000000))
  expected="$name: no display (DISPLAY and WAYLAND_DISPLAY are unset); --headless runs without one"
  [ $status -eq 1 ] || fail "$name ended with status $status"
  [ $took -lt 1000 ] || fail "$name took $took ms to end"
  [ "$(cat err.txt)" = "$expected" ] || fail "$name said on stderr: $(cat err.txt)"
  [ -s out.txt ] && fail "$name printed: $(cat out.txt)"
  echo "$name: status $status after $took ms"
done
[ $failed -eq 0 ] && echo "passed"
exit $failed
