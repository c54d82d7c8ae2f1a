#!/bin/bash
# SPDX-License-Identifier: GPL-3.0-or-later
# A program that only writes to the terminal opens no window: with the window backend and no
# X display at all, "kret /?" prints its help text and ends with status 0.
#   console_phase_test.sh KRET WORKDIR
set -u
program=$1 work=$2
rm -rf "$work"
mkdir -p "$work"
cd "$work" || exit 1
env -u DISPLAY -u WAYLAND_DISPLAY SDL_VIDEODRIVER=x11 SDL_AUDIODRIVER=dummy "$program" "/?" \
  > out.txt 2>&1
status=$?
if [ "$status" != 0 ] || ! grep -q "Valid commandline options are:" out.txt; then
  echo "FAIL: kret /? ended with $status:" >&2
  cat out.txt >&2
  exit 1
fi
echo "passed"
