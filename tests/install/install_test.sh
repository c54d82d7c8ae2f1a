#!/bin/bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Installs the build into a temporary prefix and starts the installed launchers as a user
# would: from an empty folder with a new home, the per-user data folder is filled and a played
# field's highscore is stored there; files the user has are never replaced; a folder holding
# the game's files, or a search path given, is used as asked.
# Usage: install_test.sh CMAKE BUILD_DIR SCRIPT_DIR
set -u
cmake=$1 build=$2 scripts=$(realpath "$3")
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
failed=0
fail() { echo "FAIL: $*"; failed=1; }

prefix=$work/prefix
"$cmake" --install "$build" --prefix "$prefix" >"$work/install.log" || {
  cat "$work/install.log"
  echo "FAIL: cmake --install"
  exit 1
}
for f in bin/kret bin/gridpad share/applications/kret.desktop share/applications/gridpad.desktop \
  share/icons/hicolor/scalable/apps/kret.svg share/icons/hicolor/scalable/apps/gridpad.svg \
  share/man/man6/kret.6 share/man/man6/gridpad.6 share/kret/krettot.fld; do
  [ -e "$prefix/$f" ] || fail "not installed: $f"
done
# Shipped data are exactly the files the build makes, never a highscore or playerfile.
ls "$prefix/share/kret" | grep -q -i -E '^(hisc|player)' && fail "installed a highscore or playerfile"

# run HOME XDG CWD PROGRAM ARGS...: runs an installed launcher headless with that environment.
run() {
  local home=$1 xdg=$2 cwd=$3 program=$4
  shift 4
  (cd "$cwd" && if [ -n "$xdg" ]; then export XDG_DATA_HOME=$xdg; else unset XDG_DATA_HOME; fi &&
    HOME=$home "$prefix/bin/$program" --headless "$@") >"$work/out" 2>&1
  status=$?
}
same_as_shipped() { cmp -s "$prefix/share/kret/$1" "$2/$1"; }

# 1. First run from an empty folder: the per-user folder is made and filled, a field is played
# to its end and its highscore stored there; the folder the game started in stays empty.
home=$work/home empty=$work/empty user=$work/home/.local/share/kret
mkdir -p "$home" "$empty"
run "$home" "" "$empty" kret --script "$scripts/play_field_one.script"
[ $status -eq 0 ] || { cat "$work/out"; fail "first run ended with status $status"; }
for f in "$prefix"/share/kret/*; do
  same_as_shipped "$(basename "$f")" "$user" || fail "per-user folder lacks $(basename "$f")"
done
grep -q "Installed Player" "$user/hisc.dat" 2>/dev/null || fail "highscore not stored in $user"
[ -z "$(ls -A "$empty")" ] || fail "the game wrote into the folder it started in: $(ls -A "$empty")"
ls -A "$user" | grep -q '^\.' && fail "a temporary copy was left behind"

# 2. Later runs copy only what is lacking: a field file the user changed, the highscores and a
# playerfile stay as they are; a deleted shipped file comes back.
head -c 483 "$prefix/share/kret/krettot.fld" >"$user/krettot.fld"
printf 'mine\r\n' >"$user/player.000"
cp "$user/hisc.dat" "$work/hisc.before"
rm "$user/help.txt"
run "$home" "" "$empty" kret --script "$scripts/to_menu.script"
[ $status -eq 0 ] || { cat "$work/out"; fail "second run ended with status $status"; }
[ "$(stat -c %s "$user/krettot.fld")" = 483 ] || fail "the user's field file was replaced"
cmp -s "$work/hisc.before" "$user/hisc.dat" || fail "the highscores were changed"
[ "$(cat "$user/player.000")" = $'mine\r' ] || fail "the playerfile was changed"
same_as_shipped help.txt "$user" || fail "a lacking file was not copied again"

# 3. XDG_DATA_HOME, when absolute, holds the per-user folder; a relative one is not used.
run "$home" "$work/xdg" "$empty" kret --script "$scripts/to_menu.script"
[ $status -eq 0 ] && same_as_shipped krettot.fld "$work/xdg/kret" || fail "XDG_DATA_HOME not used"
home2=$work/home2
mkdir -p "$home2"
run "$home2" "relative" "$empty" kret --script "$scripts/to_menu.script"
[ $status -eq 0 ] && [ -e "$home2/.local/share/kret/krettot.fld" ] && [ ! -e "$empty/relative" ] ||
  fail "a relative XDG_DATA_HOME was used"

# 4. A folder holding the game's files is played where it is; the per-user folder is not made.
here=$work/here home3=$work/home3
mkdir -p "$here" "$home3"
cp "$prefix"/share/kret/* "$here"/
run "$home3" "" "$here" kret --script "$scripts/to_menu.script"
[ $status -eq 0 ] && [ -e "$here/hisc.dat" ] || fail "the current folder with the files was not used"
[ -e "$home3/.local" ] && fail "a per-user folder was made although the current one held the files"

# 5. A search path given is used as asked, whatever it holds (here: nothing, so the missing
# files are reported); in any case and written together with another option.
echo "wait 5" >"$work/wait.script"
for option in "/P=$work/nothing" "/nosb/path=$work/nothing" "--path $work/nothing"; do
  # shellcheck disable=SC2086
  run "$home3" "" "$empty" kret $option --script "$work/wait.script"
  [ $status -eq 1 ] && grep -q "missing" "$work/out" || fail "search path '$option' not used as given"
done
[ -e "$home3/.local" ] && fail "a per-user folder was made although a search path was given"

# 6. Gridpad from an empty folder works in the per-user folder (a new one here), and a script
# named relative to where the user stands is found.
home4=$work/home4
mkdir -p "$home4"
cp "$scripts/gridpad_start.script" "$empty/start.script"
run "$home4" "" "$empty" gridpad --script start.script
[ $status -eq 0 ] || { cat "$work/out"; fail "gridpad ended with status $status"; }
same_as_shipped krettot.fld "$home4/.local/share/kret" || fail "gridpad's per-user folder not filled"
[ "$(ls -A "$empty")" = start.script ] || fail "gridpad wrote into the folder it started in"
rm "$empty/start.script"

# 7. A per-user folder that cannot be made is reported, and nothing starts.
touch "$work/file"
run "$work/file/home" "" "$empty" kret --script "$scripts/to_menu.script"
[ $status -eq 1 ] && grep -q "cannot make the data folder" "$work/out" ||
  fail "an unmakeable data folder was not reported (status $status)"

[ $failed -eq 0 ] && echo "install test passed"
exit $failed
