#!/bin/bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Installs the build into a temporary prefix and starts the installed launchers as a user
# would: from an empty folder with a new home, the per-user data folder is filled and a played
# field's highscore is stored there; an upgrade's pictures and texts reach that folder while
# the player's highscores and fields stay; a folder holding the game's files, or a search path
# given, is used as asked; gridpad edits where asked and says where; links planted in the
# per-user folder are never followed.
# Usage: install_test.sh CMAKE BUILD_DIR SCRIPT_DIR BINDIR PROGRAMS_DIR DATA_DIR
set -u
cmake=$1 build=$2 scripts=$(realpath "$3") bindir=$4 programs=$5 datadir=$6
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
shipped=$prefix/$datadir
for f in $bindir/kret $bindir/gridpad $programs/kret $programs/gridpad \
  share/applications/kret.desktop share/applications/gridpad.desktop \
  share/icons/hicolor/scalable/apps/kret.svg share/icons/hicolor/48x48/apps/gridpad.png \
  share/man/man6/kret.6.gz share/man/man6/gridpad.6.gz share/doc/kret/copyright \
  share/doc/kret/changelog.gz $datadir/krettot.fld; do
  [ -e "$prefix/$f" ] || fail "not installed: $f"
done
# Shipped data are exactly the files the build makes, never a highscore or playerfile.
ls "$shipped" | grep -q -i -E '^(hisc|player)' && fail "installed a highscore or playerfile"

# run HOME XDG CWD PROGRAM ARGS...: runs an installed launcher headless with that environment.
run() {
  local home=$1 xdg=$2 cwd=$3 program=$4
  shift 4
  (cd "$cwd" && if [ -n "$xdg" ]; then export XDG_DATA_HOME=$xdg; else unset XDG_DATA_HOME; fi &&
    HOME=$home "$prefix/$bindir/$program" --headless "$@") >"$work/out" 2>&1
  status=$?
}
same_as_shipped() { cmp -s "$shipped/$1" "$2/$1"; }

# 1. First run from an empty folder: the per-user folder is made and filled, a field is played
# to its end and its highscore stored there; the folder the game started in stays empty.
home=$work/home empty=$work/empty user=$work/home/.local/share/kret
mkdir -p "$home" "$empty"
run "$home" "" "$empty" kret --script "$scripts/play_field_one.script"
[ $status -eq 0 ] || { cat "$work/out"; fail "first run ended with status $status"; }
for f in "$shipped"/*; do
  same_as_shipped "$(basename "$f")" "$user" || fail "per-user folder lacks $(basename "$f")"
done
grep -q "Installed Player" "$user/hisc.dat" 2>/dev/null || fail "highscore not stored in $user"
[ -z "$(ls -A "$empty")" ] || fail "the game wrote into the folder it started in: $(ls -A "$empty")"
ls -A "$user" | grep -q '^\.' && fail "a temporary copy was left behind"

# 2. An upgrade: version B ships another help text and another picture. The player's folder
# gets both (the copy keeps the mode it had), and keeps A's highscores, the field file the
# player edited and a playerfile; a deleted data file comes back.
printf 'mine\r\n' >"$user/player.000"
head -c 483 "$shipped/krettot.fld" >"$user/krettot.fld"
cp "$user/hisc.dat" "$work/hisc.before"
chmod 600 "$user/help.txt"
rm "$user/set2.img"
{
  printf '\016 UPGRADED HELP OF VERSION B\r\n'
  tail -n +2 "$shipped/help.txt"
} >"$work/help.b"
cp "$work/help.b" "$shipped/help.txt"
# Other colours for 16 bytes of pixels in the middle of the logo.
cp "$shipped/kretlogo.img" "$work/logo.b"
middle=$(($(stat -c %s "$work/logo.b") / 2))
tr '\000-\377' '\001-\377\000' <"$shipped/kretlogo.img" |
  dd of="$work/logo.b" bs=1 skip=$middle seek=$middle count=16 conv=notrunc status=none
cp "$work/logo.b" "$shipped/kretlogo.img"
run "$home" "" "$empty" kret --script "$scripts/help_first_line.script"
[ $status -eq 0 ] || { cat "$work/out"; fail "the upgraded game did not show B's help ($status)"; }
cmp -s "$work/help.b" "$user/help.txt" || fail "the upgrade's help text did not reach the player"
cmp -s "$work/logo.b" "$user/kretlogo.img" || fail "the upgrade's picture did not reach the player"
[ "$(stat -c %a "$user/help.txt")" = 600 ] || fail "the refreshed copy lost its mode"
[ "$(stat -c %s "$user/krettot.fld")" = 483 ] || fail "the player's field file was replaced"
cmp -s "$work/hisc.before" "$user/hisc.dat" || fail "the highscores were changed"
[ "$(cat "$user/player.000")" = $'mine\r' ] || fail "the playerfile was changed"
same_as_shipped set2.img "$user" || fail "a lacking file was not copied again"
ls -A "$user" | grep -q '^\.' && fail "a temporary copy was left behind"

# 3. Links planted in the per-user folder are replaced, never written through; the player's
# own file stays whatever it is. Nothing outside the folder changes.
echo "victim" >"$work/victim"
ln -sf "$work/victim" "$user/titel.kmv"
run "$home" "" "$empty" kret --script "$scripts/to_menu.script"
[ $status -eq 0 ] || { cat "$work/out"; fail "the run with planted links ended with $status"; }
[ "$(cat "$work/victim")" = victim ] || fail "a copy was written through a planted link"
[ -L "$user/titel.kmv" ] && fail "a planted link was left in place of a data file"
same_as_shipped titel.kmv "$user" || fail "the data file behind a planted link was not copied"

# 4. XDG_DATA_HOME, when absolute, holds the per-user folder; a relative one is not used.
run "$home" "$work/xdg" "$empty" kret --script "$scripts/to_menu.script"
[ $status -eq 0 ] && same_as_shipped krettot.fld "$work/xdg/kret" || fail "XDG_DATA_HOME not used"
home2=$work/home2
mkdir -p "$home2"
run "$home2" "relative" "$empty" kret --script "$scripts/to_menu.script"
[ $status -eq 0 ] && [ -e "$home2/.local/share/kret/krettot.fld" ] && [ ! -e "$empty/relative" ] ||
  fail "a relative XDG_DATA_HOME was used"

# 5. A folder holding the game's files is played where it is; the per-user folder is not made.
here=$work/here home3=$work/home3
mkdir -p "$here" "$home3"
cp "$shipped"/* "$here"/
run "$home3" "" "$here" kret --script "$scripts/to_menu.script"
[ $status -eq 0 ] && [ -e "$here/hisc.dat" ] || fail "the current folder with the files was not used"
[ -e "$home3/.local" ] && fail "a per-user folder was made although the current one held the files"

# 6. A search path given is used as asked, whatever it holds (here: nothing, so the missing
# files are reported); in any case and written together with another option.
echo "wait 5" >"$work/wait.script"
for option in "/P=$work/nothing" "/nosb/path=$work/nothing" "--path $work/nothing"; do
  # shellcheck disable=SC2086
  run "$home3" "" "$empty" kret $option --script "$work/wait.script"
  [ $status -eq 1 ] && grep -q "missing" "$work/out" || fail "search path '$option' not used as given"
done
[ -e "$home3/.local" ] && fail "a per-user folder was made although a search path was given"

# 7. A script the launcher cannot find reaches the program as given, which reports it.
run "$home" "" "$empty" kret --script "$work/no-such-folder/x.script"
[ $status -eq 2 ] && grep -q "no-such-folder/x.script" "$work/out" ||
  fail "a script in a missing folder was not reported as given (status $status): $(cat "$work/out")"

# 8. Gridpad from an empty folder works in the per-user folder (a new one here) and says so; a
# script named relative to where the user stands is found there.
home4=$work/home4
mkdir -p "$home4"
cp "$scripts/gridpad_start.script" "$empty/start.script"
run "$home4" "" "$empty" gridpad --script start.script
[ $status -eq 0 ] || { cat "$work/out"; fail "gridpad ended with status $status"; }
same_as_shipped krettot.fld "$home4/.local/share/kret" || fail "gridpad's per-user folder not filled"
grep -q -x "gridpad: editing the fields in $home4/.local/share/kret" "$work/out" ||
  fail "gridpad did not say which folder it edits: $(cat "$work/out")"
[ "$(ls -A "$empty")" = start.script ] || fail "gridpad wrote into the folder it started in"

# 9. Gridpad in a folder with set1.img but no field file starts a new collection there (and an
# empty field file is a collection too); --path names the folder.
new=$work/new home5=$work/home5
mkdir -p "$new" "$home5"
cp "$shipped/set1.img" "$new"/
run "$home5" "" "$new" gridpad --script "$empty/start.script"
[ $status -eq 0 ] && grep -q -x "gridpad: starting a new collection of fields in $new" "$work/out" ||
  fail "gridpad did not start a new collection in $new: $(cat "$work/out")"
: >"$new/krettot.fld"
run "$home5" "" "$new" gridpad --script "$empty/start.script"
grep -q -x "gridpad: editing the fields in $new" "$work/out" ||
  fail "an empty field file was taken for none: $(cat "$work/out")"
rm "$new/krettot.fld"
run "$home5" "" "$empty" gridpad --path "$new" --script start.script
[ $status -eq 0 ] && grep -q -x "gridpad: editing the fields in $new" "$work/out" ||
  fail "gridpad --path did not edit in $new (status $status): $(cat "$work/out")"
[ -e "$home5/.local" ] && fail "gridpad made a per-user folder although it was to edit in $new"
rm "$empty/start.script"

# 10. A per-user folder that cannot be made is reported, and nothing starts.
touch "$work/file"
run "$work/file/home" "" "$empty" kret --script "$scripts/to_menu.script"
[ $status -eq 1 ] && grep -q "cannot make the data folder" "$work/out" ||
  fail "an unmakeable data folder was not reported (status $status)"

[ $failed -eq 0 ] && echo "install test passed"
exit $failed
