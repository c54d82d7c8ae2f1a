#!/bin/bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Every way of ending a competition at "PRESS ANY KEY !" keeps the solved field: closing the
# window (the script's close), SIGTERM, SIGINT and SIGHUP. The program ends between its
# operations, with the status its manual gives (0 after close; ended by the signal otherwise,
# which a shell sees as 128 + its number), and leaves no temporary file.
# Usage: ending_test.sh DATA_DIR KRET FIXTURE_TOOL
set -u
data_src=$1 kret=$2 fixture_tool=$3
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
failed=0
for way in close TERM INT HUP; do
  data=$work/$way
  mkdir -p "$data" && cp -r "$data_src"/. "$data"/
  "$fixture_tool" fields "$data" 3 || exit 1
  end=$'wait 600'
  [ "$way" = close ] && end=close
  cat >"$work/$way.script" <<SCRIPT
until 30 10 Kretmar ! V1.02 Beta
key Down Down Down
until 25 24 ENTER = Enter the competition-mode
key Enter
until 10 16 What's your name ?
wait 2
type ada
key Enter
until 15 28 Press a key to continue
wait 2
key Space
until 22 58 Esc = Escape compo
wait 0.5
key Right Up Right Right Right Down Right
until 11 58 PRESS ANY KEY !
dump at_key.txt
$end
SCRIPT
  (cd "$data" && exec "$kret" --headless --script "$work/$way.script") >"$work/$way.out" 2>&1 &
  pid=$!
  # The program says where it is by the file it writes there.
  for _ in $(seq 6000); do
    [ -e "$data/at_key.txt" ] && break
    kill -0 "$pid" 2>/dev/null || break
    sleep 0.01
  done
  [ "$way" = close ] || kill -s "$way" "$pid"
  wait "$pid"
  got=$?
  want=0
  [ "$way" = close ] || want=$((128 + $(kill -l "$way")))
  fail() {
    echo "FAIL ($way): $*"
    cat "$work/$way.out"
    failed=1
  }
  [ "$got" = "$want" ] || fail "exit status $got, wanted $want"
  [ "$(sed -n 4p "$data/player.000" 2>/dev/null | tr -d '\r ')" = 2 ] ||
    fail "the solved field was not saved: $(cat -v "$data/player.000" 2>&1)"
  leftover=$(cd "$data" && ls -A | grep '^\.' || true)
  [ -z "$leftover" ] || fail "left behind: $leftover"
done
exit $failed
