#!/bin/bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Builds the Debian package with cpack and checks it: lintian finds no error and no warning;
# its dependencies are the runtime packages the programs need; it holds the commands in
# /usr/games, the programs and their libraries in /usr/lib/games/kret, the data files in
# /usr/share/games/kret, menu entries, icons, metainfo, compressed manual pages, the copyright
# file and the changelog, and nothing else (no highscore, no maintainer script); no file names
# the folders it was built in; unpacked into a scratch root, its kret plays from there.
# Usage: package_test.sh CPACK BUILD_DIR SCRIPT_DIR SOURCE_DIR SANITIZED
set -u
cpack=$1 build=$(realpath "$2") scripts=$(realpath "$3") source=$(realpath "$4") sanitized=$5
for tool in dpkg-deb dpkg-shlibdeps file lintian; do
  command -v $tool >/dev/null ||
    { echo "FAIL: $tool is missing (scripts/install-deps.sh --tests installs it)"; exit 1; }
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

# lintian, as root too (CI runs as root); overrides shipped in the package apply.
lintian_root=()
[ "$(id -u)" = 0 ] && lintian_root=(--allow-root)
lintian "${lintian_root[@]}" --fail-on error,warning "$deb" >"$work/lintian.log" 2>&1 ||
  fail "lintian: $(cat "$work/lintian.log")"
grep -E '^[EW]:' "$work/lintian.log" && fail "lintian reports errors or warnings"

depends=$(dpkg-deb -f "$deb" Depends)
echo "Depends: $depends"
names=$(tr ',' '\n' <<<"$depends" | sed 's/^ *//; s/ .*//')
for package in libc6 libstdc++6 libsdl2-2.0-0; do
  grep -q -x -F "$package" <<<"$names" || fail "no dependency on $package"
done
[ "$(dpkg-deb -f "$deb" Section)" = games ] || fail "section is not games"
dpkg-deb -e "$deb" "$work/control"
for script in preinst postinst prerm postrm; do
  [ -e "$work/control/$script" ] && fail "the package has a maintainer script: $script"
done

dpkg-deb -c "$deb" | awk '{print $6}' | sed 's|^\./|/|' >"$work/files"
# The same bytes from every build: every file's time is the newest changelog entry's.
stamp=$(sed -n 's/^ -- .*>  //p' "$source/dist/changelog" | head -n1)
when=$(TZ=UTC date -d "$stamp" '+%Y-%m-%d %H:%M')
times=$(TZ=UTC dpkg-deb -c "$deb" | awk '{print $4, $5}' | sort -u)
[ "$times" = "$when" ] || fail "the package's file times are not the changelog's ($when): $times"
for f in /usr/games/kret /usr/games/gridpad /usr/lib/games/kret/kret /usr/lib/games/kret/gridpad \
  /usr/lib/games/kret/libkret-platform.so /usr/lib/games/kret/kret-sdl.so \
  /usr/share/games/kret/krettot.fld /usr/share/games/kret/field.dmo \
  /usr/share/games/kret/help.txt /usr/share/applications/kret.desktop \
  /usr/share/applications/gridpad.desktop /usr/share/icons/hicolor/scalable/apps/kret.svg \
  /usr/share/icons/hicolor/16x16/apps/kret.png /usr/share/icons/hicolor/256x256/apps/gridpad.png \
  /usr/share/man/man6/kret.6.gz /usr/share/man/man6/gridpad.6.gz /usr/share/doc/kret/copyright \
  /usr/share/doc/kret/changelog.gz; do
  grep -q -x -F "$f" "$work/files" || fail "not in the package: $f"
done
grep -q -E '^/usr/share/metainfo/[^/]+\.metainfo\.xml$' "$work/files" || fail "no metainfo"
grep -i -E '/(hisc|player)[^/]*$' "$work/files" && fail "the package holds a highscore or playerfile"
grep -v -E '^/usr/(games|lib/games/kret|share/(games/kret|applications|icons|man|doc/kret|metainfo|lintian/overrides))(/|$)' \
  "$work/files" | grep -v -x -E '/usr/|/usr/lib/|/usr/lib/games/|/usr/share/|/usr/share/games/|/usr/share/doc/|/usr/share/lintian/' &&
  fail "files outside the program's folders"

dpkg-deb -x "$deb" "$work/root"
# Compressed as Debian wants it: gzip -9 (extra flags 2), no name and no time stamp.
for gz in "$work"/root/usr/share/man/man6/*.gz "$work/root/usr/share/doc/kret/changelog.gz"; do
  header=$(od -An -tx1 -N10 "$gz" | tr -d ' \n')
  [ "${header:6:10}" = 0000000000 ] && [ "${header:16:2}" = 02 ] ||
    fail "$(basename "$gz") is not compressed with gzip -9n (header $header)"
done
# The same bytes from any build folder: no file names the folders of the source or the build
# (the sanitizers' reports name source files, so their builds are not looked at).
[ "$sanitized" = ON ] || for folder in "$source" "$build"; do
  hits=$(grep -r -l -F "$folder" "$work/root")
  [ -z "$hits" ] || fail "files name the folder $folder: $hits"
done

# Unpacked into a scratch root, the launcher finds its programs and data there.
mkdir -p "$work/home" "$work/empty"
(cd "$work/empty" && env -u XDG_DATA_HOME HOME="$work/home" "$work/root/usr/games/kret" --headless \
  --script "$scripts/play_field_one.script") >"$work/run.log" 2>&1 || {
  cat "$work/run.log"
  fail "the unpacked kret did not run"
}
grep -q "Installed Player" "$work/home/.local/share/kret/hisc.dat" 2>/dev/null ||
  fail "the unpacked kret stored no highscore"

[ $failed -eq 0 ] && echo "package test passed"
exit $failed
