#!/bin/bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Whole-process figures of a headless scripted session of a complete demo (demo_session.script):
# wall, user and system seconds and peak memory over RUNS runs after one warm-up, each as
# minimum, median and maximum.
# Usage: bench/demo_bench.sh [BUILD_DIR] [RUNS]
set -euo pipefail
top="$(cd "$(dirname "$0")/.." && pwd)"
build=$(realpath "${1:-$top/build/release}") runs=${2:-9}
script=$top/bench/demo_session.script
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cp "$build"/game/* "$work"/
cd "$work"
for ((i = 0; i <= runs; i++)); do
  /usr/bin/time -f "%e %U %S %M" -o "$work/time" "$build/src/game/kret" --headless \
    --script "$script" >/dev/null 2>&1 || { echo "run $i failed"; exit 1; }
  [ $i -gt 0 ] && cat "$work/time" >>"$work/times"
  rm -f hisc.dat hisc2.dat
done
column() { awk "{print \$$1}" "$work/times" | sort -g | awk '{v[NR]=$1} END {printf "%s %s %s", v[1], v[int((NR+1)/2)], v[NR]}'; }
printf '%-14s %10s %10s %10s\n' figure min median max
read -r a b c <<<"$(column 1)"; printf '%-14s %10s %10s %10s\n' "wall s" "$a" "$b" "$c"
read -r a b c <<<"$(column 2)"; printf '%-14s %10s %10s %10s\n' "user s" "$a" "$b" "$c"
read -r a b c <<<"$(column 3)"; printf '%-14s %10s %10s %10s\n' "system s" "$a" "$b" "$c"
read -r a b c <<<"$(column 4)"; printf '%-14s %10s %10s %10s\n' "peak KB" "$a" "$b" "$c"
