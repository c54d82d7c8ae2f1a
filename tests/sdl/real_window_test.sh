#!/bin/bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Runs a program in a real window on a virtual X server (Xvfb) and checks what the window shows
# and which keys the program gets.
#   real_window_test.sh pictures PROGRAM PROBE WORKDIR
#     runs a script in the window and headless: the screenshots must be the same, and the window
#     must show each of them stretched to 4:3
#   real_window_test.sh keys PROGRAM PROBE WORKDIR
#     types real key presses into the window, which the program logs, then closes the window
#   real_window_test.sh kret KRET PROBE WORKDIR DATA
#     the game itself from the menu to its error screen, in the window and headless
#   real_window_test.sh gridpad GRIDPAD PROBE WORKDIR DATA
#     the field editor with real key presses: a field drawn with F5, F3 and F4 and saved, the
#     window showing what the headless run shows, and the field file holding the new field
#   real_window_test.sh desktop-kret KRET PROBE WORKDIR DATA ICON.png
#   real_window_test.sh desktop-gridpad GRIDPAD PROBE WORKDIR DATA ICON.png
#     what a desktop user expects of the program's window: its title, its icon (the same pixels
#     as the installed 64 x 64 icon ICON.png), no mouse pointer over the
#     picture, F11 and Alt+Enter asking for full screen and back, and closing the window ending
#     the program with status 0, leaving its files whole (the game: a practice highscore, and a
#     playerfile saved just before)
#   real_window_test.sh controller KRET PROBE WORKDIR DATA STAND_IN
#     the game with a game controller connected (the stand-in preloaded): pressed once a
#     second, the pad's down button moves the menu's selection down; held in play, it walks the
#     You down a corridor, pushing an object twelve cells onto its destination
#   real_window_test.sh controller-repeat PROGRAM PROBE WORKDIR "" STAND_IN
#     the keys a held controller gives (the stand-in holding each control for 1.5 s): the pad's
#     down button and the stick held up repeat as a held key does, A gives one key
# Exit status 77 (skipped) when Xvfb is not installed.
set -u
mode=$1 program=$2 probe=$3 work=$4 data=${5:-} stand_in=${6:-}
title="KRET window test"
[ "$mode" = kret ] && title="Kret"
[ "$mode" = controller ] && title="Kret"
[ "$mode" = gridpad ] && title="Gridpad"
[ "$mode" = desktop-kret ] && title="Kret"
[ "$mode" = desktop-gridpad ] && title="Gridpad"

if ! command -v Xvfb > /dev/null; then
  echo "Xvfb is not installed: skipped"
  exit 77
fi

fail() {
  echo "FAIL: $*" >&2
  exit 1
}
[ -x "$probe" ] || fail "$probe is missing (it needs libx11-dev and libxtst-dev)"

rm -rf "$work"
mkdir -p "$work"
cd "$work" || exit 1

# The server picks a free display and writes its number.
Xvfb -displayfd 3 -screen 0 1280x1024x24 -nolisten tcp 3> display.txt 2> xvfb.log &
xvfb=$!
cleanup() {
  [ -n "${app:-}" ] && kill "$app" 2> /dev/null
  kill "$xvfb" 2> /dev/null
  wait 2> /dev/null
}
trap cleanup EXIT
for _ in $(seq 100); do
  [ -s display.txt ] && break
  sleep 0.1
done
[ -s display.txt ] || fail "Xvfb did not start: $(cat xvfb.log)"
export DISPLAY=":$(head -n1 display.txt)"
export SDL_VIDEODRIVER=x11 SDL_AUDIODRIVER=dummy
# In sanitizer builds: the X, GL and D-Bus libraries keep memory to the end of a windowed run.
windowed_asan="${ASAN_OPTIONS:+$ASAN_OPTIONS:}detect_leaks=0"

# Waits until FILE exists (the script wrote it), at most SECONDS (default 60).
wait_for() {
  for _ in $(seq $((${2:-60} * 10))); do
    [ -s "$1" ] && return 0
    kill -0 "$app" 2> /dev/null || break
    sleep 0.1
  done
  fail "$1 was not written"
}

# Waits for the program to end, at most 60 seconds; sets status.
wait_app() {
  for _ in $(seq 600); do
    kill -0 "$app" 2> /dev/null || break
    sleep 0.1
  done
  kill -0 "$app" 2> /dev/null && fail "the program did not end"
  wait "$app"
  status=$?
  app=
}

case "$mode" in
  pictures)
    shots="graphics1 graphics2 text vga"
    grabbed="graphics2 text vga"
    cat > session.txt << 'SCRIPT'
wait 0.5
shot graphics1.png
key Space
wait 0.5
shot graphics2.png
wait 2
key Space
wait 0.5
shot text.png
wait 2
key Space
wait 0.5
shot vga.png
wait 4
key Space
SCRIPT
    mkdir real headless
    (cd real && ASAN_OPTIONS=$windowed_asan exec "$program" --script ../session.txt > out.txt 2>&1) &
    app=$!
    for shot in $grabbed; do
      wait_for "real/$shot.png"
      sleep 0.3
      "$probe" grab "$title" "real/window-$shot.png" > "real/window-$shot.txt" ||
        fail "cannot grab the window for $shot"
    done
    # A wide window: the picture keeps 4:3, centred between black bars.
    "$probe" resize "$title" 1000 500 || fail "cannot resize the window"
    sleep 0.5
    "$probe" grab "$title" real/window-wide.png > real/window-wide.txt ||
      fail "cannot grab the resized window"
    wait_app
    [ "$status" = 0 ] || fail "the windowed run ended with $status: $(cat real/out.txt)"
    (cd headless && "$program" --headless --script ../session.txt > out.txt 2>&1) ||
      fail "the headless run failed: $(cat headless/out.txt)"
    for shot in $shots; do
      "$probe" same "real/$shot.png" "headless/$shot.png" || fail "$shot: window and headless differ"
    done
    # The desktop is 1280 x 1024: the window opens at twice 640 x 480.
    grep -q "window 1280x960" real/window-graphics2.txt ||
      fail "window size: $(cat real/window-graphics2.txt)"
    grep -q "window 1000x500" real/window-wide.txt || fail "resized: $(cat real/window-wide.txt)"
    "$probe" shows headless/vga.png real/window-wide.png || fail "resized window: wrong picture"
    for shot in $grabbed; do
      "$probe" shows "headless/$shot.png" "real/window-$shot.png" ||
        fail "$shot: the window does not show the screen"
    done
    ;;
  kret)
    # A set file too big for its buffer brings up the error screen when play starts with it.
    cp "$data"/* . || fail "no game data in $data"
    head -c 2007 /dev/zero > set2.img
    printf '\375\0\0\0\0\320\7' | dd of=set2.img conv=notrunc status=none
    # A story of one item ("z" unscrambles to colour 26), which shows no text: the menu comes
    # within seconds.
    printf 'z\r\n' > story.kmv
    cat > session.txt << 'SCRIPT'
# Past the start-up messages, the story and the colour chaser; set 2, then Play.
until 25 15 ENTER = List of sets, cursor l/r to change setnumber
key Right Down Down Enter
until 9 17 An error has occured.
wait 1
shot error.png
# Long enough for the test to find and grab the window on a loaded machine.
wait 6
key Esc
SCRIPT
    mkdir real headless
    (cd real && ASAN_OPTIONS=$windowed_asan exec "$program" --path .. --script ../session.txt > out.txt 2>&1) &
    app=$!
    wait_for real/error.png
    sleep 0.3
    "$probe" grab "$title" real/window-error.png > real/window-error.txt ||
      fail "cannot grab the window"
    wait_app
    [ "$status" = 1 ] || fail "Esc on the error screen should end with 1, not $status: $(cat real/out.txt)"
    (cd headless && "$program" --headless --path .. --script ../session.txt > out.txt 2>&1)
    [ -s headless/error.png ] || fail "the headless run failed: $(cat headless/out.txt)"
    "$probe" same real/error.png headless/error.png || fail "window and headless differ"
    "$probe" shows headless/error.png real/window-error.png || fail "the window does not show the screen"
    # The FM card is fitted where an audio device opens, and only there.
    grep -qx "Adlib compatible sound card detected." real/out.txt ||
      fail "no FM card with an audio device: $(cat real/out.txt)"
    # Without a sound device (ALSA with no device configured at all), one line says so and the
    # sound library says nothing.
    printf 'until 30 10 Kretmar ! V1.02 Beta\nclose\n' > close.txt
    : > no-devices.conf
    (cd real && SDL_AUDIODRIVER=alsa ALSA_CONFIG_PATH=../no-devices.conf \
      ASAN_OPTIONS=$windowed_asan exec "$program" --path .. --script ../close.txt \
      > silent.txt 2> silent-errors.txt) &
    app=$!
    wait_app
    grep -qx "No Adlib compatible sound card found." real/silent.txt ||
      fail "an FM card without an audio device: $(cat real/silent.txt)"
    [ "$(cat real/silent-errors.txt)" = "kret: no audio device; playing without sound" ] ||
      fail "without a sound device the program said: $(cat real/silent-errors.txt)"
    ;;
  controller)
    [ -f "$stand_in" ] || fail "no controller stand-in $stand_in"
    cp "$data"/* . || fail "no game data in $data"
    printf 'z\r\n' > story.kmv
    cat > session.txt << 'SCRIPT'
# The menu comes; the controller's presses move its selection from the first entry on.
until 25 15 ENTER = List of sets, cursor l/r to change setnumber
until 25 13 ENTER = List of levels, cursor l/r to change levelnummer
close
SCRIPT
    # SDL_CONTROLLER_BUTTON_DPAD_DOWN is button 12.
    SDL_JOYSTICK_ALLOW_BACKGROUND_EVENTS=1 KRET_VIRTUAL_PRESS=12 LD_PRELOAD="$stand_in" \
      ASAN_OPTIONS="$windowed_asan:verify_asan_link_order=0" "$program" --path . \
      --script session.txt > out.txt 2>&1 &
    app=$!
    wait_app
    [ "$status" = 0 ] || fail "the menu did not follow the controller (status $status): $(tail -n 30 out.txt)"
    # One field: a corridor, the You at its top, the object below it and its destination twelve
    # cells further down. Held, the pad's down button solves it; one key per press would not.
    outside=!!!!!!!!!!!!!!!!!!
    {
      printf '111%s141%s121%s' $outside $outside $outside
      for _ in $(seq 11); do printf '101%s' $outside; done
      printf '131%s111%s' $outside $outside
      for _ in $(seq 7); do printf '!!!%s' $outside; done
    } > krettot.fld
    [ "$(stat -c %s krettot.fld)" = 483 ] || fail "the corridor field is not one record"
    cat > play.txt << 'SCRIPT'
until 25 15 ENTER = List of sets, cursor l/r to change setnumber
key Down Down
until 25 16 ENTER = Play selected level with selected graphics
key Enter
until 22 58 Esc = Escape to menu
shot ready.png
until 11 58 PRESS ANY KEY ! 30
close
SCRIPT
    SDL_JOYSTICK_ALLOW_BACKGROUND_EVENTS=1 KRET_VIRTUAL_HOLD=button:12 KRET_VIRTUAL_READY=ready.png \
      LD_PRELOAD="$stand_in" ASAN_OPTIONS="$windowed_asan:verify_asan_link_order=0" "$program" \
      --path . --script play.txt > play.out 2>&1 &
    app=$!
    wait_app
    [ "$status" = 0 ] || fail "the held button did not solve the field (status $status): $(tail -n 30 play.out)"
    ;;
  controller-repeat)
    [ -f "$stand_in" ] || fail "no controller stand-in $stand_in"
    # Held in turn, 1.5 s each: the pad's down button (SDL's button 12), the left stick up
    # (axis 1) and A (button 0). The first hold starts once the program logs keys.
    SDL_JOYSTICK_ALLOW_BACKGROUND_EVENTS=1 KRET_VIRTUAL_HOLD="button:12 axis:1:-32767 button:0" \
      KRET_VIRTUAL_READY=keys.txt LD_PRELOAD="$stand_in" \
      ASAN_OPTIONS="$windowed_asan:verify_asan_link_order=0" "$program" keylog keys.txt \
      > out.txt 2>&1 &
    app=$!
    wait_for held.done 60
    "$probe" close "$title" || fail "cannot close the window"
    wait_app
    [ "$status" = 0 ] || fail "the program ended with $status: $(cat out.txt)"
    down=$(grep -cx "00 50" keys.txt) up=$(grep -cx "00 48" keys.txt) enter=$(grep -cx 0d keys.txt)
    others=$(grep -cvx -e "00 50" -e "00 48" -e 0d keys.txt)
    echo "held 1.5 s: down $down keys, stick up $up, A $enter"
    # The press, a repeat 0.5 s later and then 25 a second: 26 or 27 keys in 1.5 s. A repeat
    # is skipped while the key before it still waits in the buffer, so a program starved of
    # time on a loaded machine takes fewer; more than 29 means the timing is wrong.
    for count in "$down" "$up"; do
      [ "$count" -ge 13 ] && [ "$count" -le 29 ] ||
        fail "a held direction gave $count keys in 1.5 s, not about 26 (down $down, up $up)"
    done
    [ "$enter" = 1 ] || fail "A held gave $enter keys, not one"
    [ "$others" = 0 ] || fail "other keys: $(cat keys.txt)"
    ;;
  gridpad)
    mkdir real headless
    cp "$data"/* real/ && cp "$data"/* headless/ || fail "no game data in $data"
    fields=$(stat -c %s real/krettot.fld)
    # The keys of the headless run come from its script, those of the window from the X server;
    # both take a shot when the save asks for its "y".
    cat > headless.txt << 'SCRIPT'
key Space Enter F5 F3 F4 Esc Down Down Enter
until 23 59 Ok (y/n) ? 60
wait 0.5
shot edited.png
key y
SCRIPT
    cat > window.txt << 'SCRIPT'
until 26 33 Press any key.
until 23 59 Ok (y/n) ? 60
wait 0.5
shot edited.png
wait 60
SCRIPT
    (cd headless && "$program" --headless --script ../headless.txt > out.txt 2>&1) ||
      fail "the headless run failed: $(cat headless/out.txt)"
    (cd real && ASAN_OPTIONS=$windowed_asan exec "$program" --script ../window.txt > out.txt 2>&1) &
    app=$!
    sleep 1
    "$probe" keys "$title" space Return F5 F3 F4 Escape Down Down Return ||
      fail "cannot type into the window"
    wait_for real/edited.png
    "$probe" keys "$title" y Up Up Up Return y || fail "cannot type into the window"
    wait_app
    [ "$status" = 0 ] || fail "quitting should end with 0, not $status: $(cat real/out.txt)"
    "$probe" same real/edited.png headless/edited.png || fail "window and headless differ"
    [ "$(stat -c %s real/krettot.fld)" = $((fields + 483)) ] || fail "no field was added"
    [ "$(tail -c 483 real/krettot.fld | head -c 4)" = 4230 ] ||
      fail "the new field is not the drawn one"
    ;;
  desktop-kret | desktop-gridpad)
    cp "$data"/* . || fail "no game data in $data"
    printf 'z\r\n' > story.kmv # a story of one item: the menu comes within seconds
    if [ "$mode" = desktop-kret ]; then
      # A practice record on field 1, made headless beforehand; then in the window a
      # competition whose playerfile is saved when field 1 is solved, and the window is closed
      # while field 2 is played.
      cat > practice.txt << 'SCRIPT'
until 30 10 Kretmar ! V1.02 Beta
key Down Down
until 25 16 ENTER = Play selected level with selected graphics
key Enter
until 2 58 MOVES:
wait 0.5
key Left Left Down Right Right Right Right Left Left Up Up Right Right
until 11 58 PRESS ANY KEY !
wait 3
key Space
wait 2
key Enter
type Window Player
key Enter
until 30 10 Kretmar ! V1.02 Beta
key q
wait 1
SCRIPT
      "$program" --headless --path . --script practice.txt > practice.out 2>&1 ||
        fail "the headless practice run failed: $(cat practice.out)"
      grep -q "Window Player" hisc.dat || fail "the headless practice run stored no record"
      cp hisc.dat hisc.before
      # Keys that come too early for a screen that waits for one (it discards waiting keys
      # first) are pressed again: a Space does nothing in play.
      cat > session.txt << 'SCRIPT'
until 30 10 Kretmar ! V1.02 Beta
key Down Down Down
until 25 24 ENTER = Enter the competition-mode
key Enter
until 10 16 What's your name ?
# The entry's cursor: it takes keys from now on.
until 10 35 ☼
type ada
key Enter
until 15 28 Press a key to continue
wait 2
key Space
wait 2
key Space
until 22 58 Esc = Escape compo
wait 0.5
key Left Left Down Right Right Right Right Left Left Up Up Right Right
until 11 58 PRESS ANY KEY !
wait 3
key Space
wait 3
dump solved.txt
key Space
wait 3
key Space
wait 600
SCRIPT
    else
      cat > session.txt << 'SCRIPT'
wait 0.5
key Space
wait 1
shot ready.png
wait 600
SCRIPT
    fi
    cp krettot.fld fields.before
    args=(--script session.txt)
    [ "$mode" = desktop-kret ] && args+=(--path .)
    ASAN_OPTIONS=$windowed_asan "$program" "${args[@]}" > out.txt 2>&1 &
    app=$!
    # Two fields played in real time, slow under the sanitizers: the playerfile is saved when
    # the first is solved.
    ready=ready.png
    [ "$mode" = desktop-kret ] && ready=solved.txt
    wait_for $ready 150
    sleep 2
    "$probe" pointer "$title" > pointer.txt || fail "over the window: $(cat pointer.txt)"
    "$probe" icon "$title" icon.png > icon.txt 2>&1 || fail "the window's icon: $(cat icon.txt)"
    "$probe" same icon.png "$stand_in" || fail "the window's icon is not the installed one"
    "$probe" fullscreen "$title" F11 Alt+Return > fullscreen.txt || fail "cannot press the keys"
    [ "$(cat fullscreen.txt)" = $'fullscreen add\nfullscreen remove' ] ||
      fail "F11 and Alt+Enter should ask for full screen and back: $(cat fullscreen.txt)"
    "$probe" close "$title" || fail "cannot close the window"
    wait_app
    [ "$status" = 0 ] || fail "closing the window should end with 0, not $status: $(cat out.txt)"
    ls ./*.new 2> /dev/null && fail "a file was left half saved"
    if [ "$mode" = desktop-kret ]; then
      [ "$(head -c 20 player.000 2> /dev/null)" = "ADA                 " ] &&
        [ "$(sed -n 4p player.000 | tr -d '\r ')" = 2 ] ||
        fail "the playerfile does not hold field 2: $(cat player.000)"
      cmp -s hisc.dat hisc.before || fail "the practice table changed"
      [ "$(stat -c %s hisc2.dat)" = 385 ] || fail "the competition table is not whole"
    fi
    cmp -s krettot.fld fields.before || fail "the field file changed"
    ;;
  keys)
    ASAN_OPTIONS=$windowed_asan "$program" keylog keys.txt > out.txt 2>&1 &
    app=$!
    # Each pair: the X key pressed, the key the program must get (hex bytes; "-" for none).
    pairs=(
      a 61 Shift+a 41 Shift+1 21 space 20 Return 0d KP_Enter 0d BackSpace 08 Tab 09
      Up "00 48" Down "00 50" Left "00 4b" Right "00 4d"
      KP_Up "00 48" KP_Down "00 50" KP_Left "00 4b" KP_Right "00 4d"
      Home "00 47" End "00 4f" Prior "00 49" Next "00 51" Insert "00 52" Delete "00 53"
      F1 "00 3b" F2 "00 3c" F5 "00 3f" F10 "00 44"
      Control+a 01 Control+c 03 Control+z 1a
      F11 - F11 - Alt+Return - Alt+Return -
      Num_Lock - KP_8 38 KP_4 34 KP_Enter 0d Num_Lock - KP_8 "00 48"
      Caps_Lock - b 42 Shift+b 62 Caps_Lock - b 62
      eacute 82 udiaeresis 81 Escape 1b
    )
    presses=() expected=()
    for ((i = 0; i < ${#pairs[@]}; i += 2)); do
      presses+=("${pairs[i]}")
      [ "${pairs[i + 1]}" = - ] || expected+=("${pairs[i + 1]}")
    done
    "$probe" keys "$title" "${presses[@]}" || fail "cannot type into the window"
    sleep 0.5
    "$probe" close "$title" || fail "cannot close the window"
    wait_app
    [ "$status" = 0 ] || fail "the program ended with $status: $(cat out.txt)"
    printf '%s\n' "${expected[@]}" > expected.txt
    diff expected.txt keys.txt > keys.diff || fail "keys differ (expected, got):
$(cat keys.diff)"
    ;;
  *)
    fail "unknown mode $mode"
    ;;
esac
echo "passed"
