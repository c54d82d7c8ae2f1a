#!/bin/bash
# SPDX-License-Identifier: GPL-3.0-or-later
# A build without SDL (KRET_SDL=OFF) makes a headless-only game, and an absolute
# CMAKE_INSTALL_BINDIR installs launchers that find the programs and data: the programs built
# unoptimised in WORKDIR (kept, so that a later run builds only what changed) and installed
# without the data component, whose files are put in place from the main build's DATA_DIR.
# Usage: headless_only_test.sh CMAKE CXX SOURCE_DIR WORKDIR SCRIPT_DIR DATA_DIR
set -u
cmake=$1 cxx=$2 source=$3 work=$4 scripts=$(realpath "$5") data=$6
failed=0
fail() { echo "FAIL: $*"; failed=1; }
build=$work/build prefix=$work/prefix commands=$work/elsewhere/commands
rm -rf "$prefix" "$work/elsewhere" "$work/home"
mkdir -p "$work/home"
"$cmake" -S "$source" -B "$build" -DCMAKE_CXX_COMPILER="$cxx" -DCMAKE_BUILD_TYPE=Debug \
  -DKRET_SDL=OFF -DKRET_TESTS=OFF -DKRET_WERROR=ON -DCMAKE_INSTALL_PREFIX="$prefix" \
  -DCMAKE_INSTALL_BINDIR="$commands" >"$work/configure.log" 2>&1 ||
  { cat "$work/configure.log"; echo "FAIL: configure with KRET_SDL=OFF"; exit 1; }
"$cmake" --build "$build" -j4 --target kret gridpad distfiles icons >"$work/build.log" 2>&1 ||
  { tail -40 "$work/build.log"; echo "FAIL: build with KRET_SDL=OFF"; exit 1; }
"$cmake" --install "$build" --component Unspecified >"$work/install.log" 2>&1 ||
  { cat "$work/install.log"; echo "FAIL: install"; exit 1; }
mkdir -p "$prefix/share/games/kret"
cp "$data"/* "$prefix/share/games/kret"/
[ -x "$commands/kret" ] && [ -x "$commands/gridpad" ] || fail "no launchers in $commands"
find "$prefix" -name 'kret-sdl*' | grep -q . && fail "a window module was installed"

cd "$work/home" || exit 1
HOME=$work/home "$commands/kret" --headless --script "$scripts/to_menu.script" >out.txt 2>&1 ||
  fail "the headless game did not run from $commands: $(cat out.txt)"
HOME=$work/home "$commands/kret" >out.txt 2>err.txt
status=$?
[ $status -eq 1 ] && grep -q "no window" err.txt ||
  fail "asked for a window, the headless-only game ended with $status: $(cat err.txt)"

[ $failed -eq 0 ] && echo "headless-only build passed"
exit $failed
