#!/bin/bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Builds the Debian package with cpack and checks it with dpkg-deb: its dependencies are the
# runtime packages the programs need, its file list holds the commands, the programs and their
# libraries, the data files, menu entries, icons and manual pages (and no highscore); unpacked
# into a scratch root, its kret plays from there.
# Usage: package_test.sh CPACK BUILD_DIR SCRIPT_DIR
set -u
cpack=$1 build=$2 scripts=$(realpath "$3")
for tool in dpkg-deb dpkg-shlibdeps file; do
  command -v $tool >/dev/null || { echo "FAIL: $tool is missing (install dpkg-dev and file)"; exit 1; }
done
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
failed=0
fail() { echo "FAIL: $*"; failed=1; }

"$cpack" -G DEB --config "$build/CPackConfig.cmake" -B "$work/out" >"$work/cpack.log" 2>&1 || {
  cat "$work/cpack.log"
  echo "FAIL: cpack"
  exit 1
}
deb=$(ls "$work"/out/kret_*.deb)
depends=$(dpkg-deb -f "$deb" Depends)
echo "Depends: $depends"
names=$(tr ',' '\n' <<<"$depends" | sed 's/^ *//; s/ .*//')
for package in libc6 libstdc++6 libsdl2-2.0-0; do
  grep -q -x -F "$package" <<<"$names" || fail "no dependency on $package"
done
[ "$(dpkg-deb -f "$deb" Section)" = games ] || fail "section is not games"

dpkg-deb -c "$deb" | awk '{print $6}' | sed 's|^\./|/|' >"$work/files"
for f in /usr/bin/kret /usr/bin/gridpad /usr/lib/kret/kret /usr/lib/kret/gridpad \
  /usr/lib/kret/libkret-platform.so /usr/lib/kret/kret-sdl.so /usr/share/kret/krettot.fld \
  /usr/share/kret/field.dmo /usr/share/kret/help.txt /usr/share/applications/kret.desktop \
  /usr/share/applications/gridpad.desktop /usr/share/icons/hicolor/scalable/apps/kret.svg \
  /usr/share/icons/hicolor/scalable/apps/gridpad.svg /usr/share/man/man6/kret.6 \
  /usr/share/man/man6/gridpad.6; do
  grep -q -x -F "$f" "$work/files" || fail "not in the package: $f"
done
grep -i -E '/(hisc|player)[^/]*$' "$work/files" && fail "the package holds a highscore or playerfile"
grep -v -E '^/usr/(bin|lib/kret|share/(kret|applications|icons|man))(/|$)' "$work/files" |
  grep -v -x -E '/usr/|/usr/lib/|/usr/share/' && fail "files outside the program's folders"

# Unpacked into a scratch root, the launcher finds its programs and data there.
dpkg-deb -x "$deb" "$work/root"
mkdir -p "$work/home" "$work/empty"
(cd "$work/empty" && env -u XDG_DATA_HOME HOME="$work/home" "$work/root/usr/bin/kret" --headless \
  --script "$scripts/play_field_one.script") >"$work/run.log" 2>&1 || {
  cat "$work/run.log"
  fail "the unpacked kret did not run"
}
grep -q "Installed Player" "$work/home/.local/share/kret/hisc.dat" 2>/dev/null ||
  fail "the unpacked kret stored no highscore"

[ $failed -eq 0 ] && echo "package test passed"
exit $failed
