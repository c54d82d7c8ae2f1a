#!/bin/bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Runs one scripted session of a program on a fresh copy of a data folder and checks what the
# script's "#>" lines ask for:
#   #> args WORDS...   the program's command line ($DATA is the copied data folder, $DOSDATA
#                      the same with backslashes)
#   #> cwd DATA|EMPTY  where the program runs (default DATA)
#   #> delete NAME     remove a data file before the run
#   #> empty NAME      make a data file empty before the run
#   #> cut NAME BYTES  shorten a data file to that many bytes before the run (a missing one is
#                      made of zero bytes)
#   #> use FROM NAME   put a copy of the data file FROM in the place of NAME before the run
#   #> fields N        a field file of N fields instead (the fixture tool's "fields")
#   #> sets N          set files 1 to N and no further one (the fixture tool's "sets")
#   #> write NAME TEXT write a data file before the run; "\n" in TEXT is a line end (CR LF)
#   #> status N        the exit status (default 0)
#   #> stdout TEXT     standard output holds this line
#   #> beeps N         standard output holds this many console bells
#   #> absent NAME     the data file does not exist after the run
#   #> present NAME    the data file exists after the run
#   #> line NAME TEXT  after the run, the data file has this line (without its CR LF)
#   #> bytes NAME AT TEXT  after the run, the data file holds TEXT from byte AT (from 0) on
#   #> pixel PNG X Y RRGGBB  a screenshot the script took shows this colour at (X, Y)
#   #> colours PNG X1 Y1 X2 Y2 RRGGBB,...  the rectangle of a screenshot shows exactly these
#                      colours (in ascending order)
#   #> golden FILE     a file the script wrote (dump .txt, shot .png, audio .wav) equals its
#                      reference golden/SCRIPT/FILE beside the scripts (pictures by their pixels);
#                      with KRET_UPDATE_GOLDEN=1 in the environment the reference is rewritten
#   #> program gridpad the session runs the field editor instead of the game
#   #> stderr TEXT     standard error holds this text
#   #> size NAME BYTES the data file has this length after the run
#   #> then PROGRAM SCRIPT  afterwards PROGRAM (kret or gridpad) runs SCRIPT (a path relative to
#                      this script's folder) in the same folder; it must end with status 0
#   #> tone WAV HZ N [SECONDS]  the recording the script made holds N notes at HZ (within
#                      1 %) that last SECONDS or longer (default 0.02); kret_wav_notes, built
#                      beside the fixture tool, lists them
#   #> first SCRIPT    before the run (and before the lines below it) the game runs SCRIPT (a
#                      path relative to this script's folder) in the data folder; it must end
#                      with status 0
#   #> link NAME TARGET  the data file NAME is a symbolic link to TARGET (/dev/full: a full
#                      disk) before the run
#   #> folder NAME     a folder stands where the data file NAME is expected
#   #> hold NAME       another program holds the data file open (for reading) during the run
#   #> unchanged [NAME...]  every entry of the data folder but those named is as it was before
#                      the run: the same files, links and folders, each file byte for byte (the
#                      folder's lock file kret.lck, empty, may have been made by a save)
#   #> beside PROGRAM SCRIPT  while the program runs, PROGRAM (kret or gridpad) runs SCRIPT (a path
#                      relative to this script's folder) in the same folder at the same time (the
#                      two meet through files: "dump" writes one, "await" waits for one); it must
#                      end with status 0
#   #> signal FILE SIGNAL  once the program has written FILE (a "dump"), it gets SIGNAL (TERM,
#                      INT, HUP)
#   #> fsize BYTES     the program runs with its file size limit at BYTES (0: nothing can be
#                      written, a full disk)
#   #> watch           while the program runs, its memory (resident set) and its open files are
#                      sampled: in the second half of the run neither may exceed its largest
#                      value of the first half (memory by more than 10 % and 4 MB)
# Usage: run_session.sh SCRIPT DATA_DIR PROGRAM FIXTURE_TOOL [GRIDPAD]
set -u
script=$(realpath "$1") data_src=$2 program=$3 fixture_tool=$4 gridpad=${5:-}
kret=$program
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
data=$work/data
mkdir -p "$data" "$work/empty"
cp -r "$data_src"/. "$data"/

args=() cwd=$data status=0 failed=0 holders=() watch=0 fsize=unlimited besides=() signal=
golden=$(dirname "$(realpath "$script")")/golden/$(basename "$script" .script)
# A directive is "#> VERB REST"; REST is taken as it stands after one blank, $DATA expanded.
directives=$(grep '^#> ' "$script" | sed 's/^#> //')
if bad=$(grep -n '^#>' "$script" | grep -v '^[0-9]*:#> [^ ]'); then
  echo "FAIL: a \"#>\" line without its verb after one blank in $script: $bad" && exit 1
fi
split() {
  verb=${line%% *} rest=${line#* }
  [ "$verb" = "$line" ] && rest=
  rest=${rest//\$DOSDATA/${data//\//\\}}
  rest=${rest//\$DATA/$data}
}
while IFS= read -r line; do
  split
  case $verb in
    args) read -r -a args <<<"$rest" ;;
    cwd) [ "$rest" = EMPTY ] && cwd=$work/empty ;;
    delete) rm -f "$data/$rest" ;;
    empty) : >"$data/$rest" ;;
    cut) read -r name bytes <<<"$rest" && truncate -s "$bytes" "$data/$name" ;;
    use) read -r from name <<<"$rest" && cp "$data/$from" "$data/$name" ;;
    fields | sets) "$fixture_tool" "$verb" "$data" "$rest" || exit 1 ;;
    status) status=$rest ;;
    write)
      name=${rest%% *} text=${rest#* }
      crlf=$'\r\n'
      printf '%s' "${text//\\n/$crlf}" >"$data/$name"
      ;;
    program) [ "$rest" = gridpad ] && program=$gridpad ;;
    first)
      first=$(realpath "$(dirname "$script")/$rest")
      (cd "$data" && "$kret" --headless --script "$first") >/dev/null 2>&1 ||
        { echo "FAIL: $rest did not run through" && exit 1; }
      ;;
    link) read -r name target <<<"$rest" && rm -rf "${data:?}/$name" && ln -s "$target" "$data/$name" ;;
    watch) watch=1 ;;
    fsize) fsize=$((rest / 1024)) ;;
    beside) besides+=("$rest") ;;
    signal) signal=$rest ;;
    folder) rm -rf "${data:?}/$rest" && mkdir "$data/$rest" ;;
    hold)
      # A reader that keeps the file open until the run is over.
      (exec 3<"$data/$rest" && exec sleep 600) &
      holders+=($!)
      ;;
    # Checked after the run (below).
    stdout | beeps | absent | present | line | bytes | pixel | colours | golden | stderr | \
      unchanged | size | then | tone) ;;
    # A misspelt line would otherwise check nothing and pass.
    *) echo "FAIL: unknown line '#> $line' in $script" && exit 1 ;;
  esac
done <<<"$directives"

# What the data folder holds: every entry with its kind and link target, each file's checksum.
folder_state() {
  (cd "$data" && find . -mindepth 1 ! \( -name kret.lck -type f -empty \) -printf '%P %y %l\n' |
    sort && find . -type f ! \( -name kret.lck -empty \) -print0 | sort -z | xargs -0 -r sha256sum)
}
folder_state >"$work/before"

# The programs beside this one, started first.
beside_pids=() beside_n=0
for entry in "${besides[@]}"; do
  read -r other other_script <<<"$entry"
  other_program=$kret
  [ "$other" = gridpad ] && other_program=$gridpad
  beside_n=$((beside_n + 1))
  (cd "$cwd" && exec "$other_program" --headless \
    --script "$(realpath "$(dirname "$script")/$other_script")") \
    >"$work/beside$beside_n.out" 2>"$work/beside$beside_n.err" &
  beside_pids+=($!)
done

if [ "$watch" = 1 ]; then
  # A small quarantine, so that the address sanitizer's keeping of freed memory does not look
  # like growth.
  export ASAN_OPTIONS="${ASAN_OPTIONS:+$ASAN_OPTIONS:}quarantine_size_mb=1"
  (cd "$cwd" && exec "$program" --headless --script "$(realpath "$script")" "${args[@]}") \
    >"$work/stdout" 2>"$work/stderr" &
  pid=$!
  # Sampled without starting a process, often: a run of the release build takes a tenth of a
  # second or so.
  shopt -s nullglob
  while kill -0 "$pid" 2>/dev/null; do
    rss=
    { while read -r key value _; do
      [ "$key" = VmRSS: ] && rss=$value && break
    done <"/proc/$pid/status"; } 2>/dev/null
    fds=("/proc/$pid/fd"/*)
    [ -n "$rss" ] && echo "$rss ${#fds[@]}" >>"$work/samples"
    sleep 0.001
  done
  shopt -u nullglob
  wait "$pid"
  got=$?
elif [ -n "$signal" ]; then
  read -r signal_file signal_name <<<"$signal"
  (cd "$cwd" && exec "$program" --headless --script "$(realpath "$script")" "${args[@]}") \
    >"$work/stdout" 2>"$work/stderr" &
  pid=$!
  for _ in $(seq 6000); do
    [ -e "$cwd/$signal_file" ] && break
    kill -0 "$pid" 2>/dev/null || break
    sleep 0.01
  done
  kill -s "$signal_name" "$pid" 2>/dev/null
  wait "$pid"
  got=$?
elif [ "$fsize" != unlimited ]; then
  # The limit holds for every file the program writes: its output goes through pipes.
  mkfifo "$work/out.fifo" "$work/err.fifo"
  cat <"$work/out.fifo" >"$work/stdout" &
  readers=($!)
  cat <"$work/err.fifo" >"$work/stderr" &
  readers+=($!)
  (cd "$cwd" && ulimit -f "$fsize" && exec "$program" --headless --script "$(realpath "$script")" "${args[@]}") \
    >"$work/out.fifo" 2>"$work/err.fifo"
  got=$?
  wait "${readers[@]}"
else
  (cd "$cwd" && "$program" --headless --script "$(realpath "$script")" "${args[@]}") \
    >"$work/stdout" 2>"$work/stderr"
  got=$?
fi
for holder in "${holders[@]}"; do kill "$holder" 2>/dev/null; done
for i in "${!beside_pids[@]}"; do
  wait "${beside_pids[$i]}"
  beside_status=$?
  if [ "$beside_status" != 0 ]; then
    echo "FAIL: the program beside, ${besides[$i]}, ended with status $beside_status"
    cat "$work/beside$((i + 1)).err"
    failed=1
  fi
done

fail() {
  echo "FAIL: $*"
  failed=1
}
[ "$got" = "$status" ] || fail "exit status $got, wanted $status"
if [ "$watch" = 1 ]; then
  why=$(awk '{ rss[NR] = $1; fds[NR] = $2 }
    END {
      if (NR < 8) { print "only " NR " samples"; exit 1 }
      half = int(NR / 2)
      for (i = 1; i <= NR; i++) {
        if (i <= half) { if (rss[i] > r1) r1 = rss[i]; if (fds[i] > f1) f1 = fds[i] }
        else { if (rss[i] > r2) r2 = rss[i]; if (fds[i] > f2) f2 = fds[i] }
      }
      printf "%d samples; memory %d KB, then %d KB; open files %d, then %d\n", NR, r1, r2, f1, f2
      exit !(r2 <= r1 * 1.1 + 4096 && f2 <= f1)
    }' "$work/samples" 2>&1) || fail "memory or open files grew: $why"
  echo "watched: $why"
fi
while IFS= read -r line; do
  split
  case $verb in
    stdout) grep -qxF -- "$rest" "$work/stdout" || fail "no line '$rest' on standard output" ;;
    beeps)
      n=$(tr -cd '\a' <"$work/stdout" | wc -c)
      [ "$n" = "$rest" ] || fail "$n beeps, wanted $rest"
      ;;
    absent) [ ! -e "$data/$rest" ] || fail "$rest was left behind" ;;
    present) [ -e "$data/$rest" ] || fail "$rest is missing" ;;
    line)
      name=${rest%% *} text=${rest#* }
      tr -d '\r' <"$data/$name" | grep -qxF -- "$text" || fail "$name has no line '$text'"
      ;;
    bytes)
      name=${rest%% *} text=${rest#* }
      at=${text%% *} text=${text#* }
      seen=$(tail -c +$((at + 1)) "$data/$name" | head -c ${#text})
      [ "$seen" = "$text" ] || fail "$name holds '$seen' at $at, wanted '$text'"
      ;;
    pixel)
      read -r png x y want <<<"$rest"
      seen=$("$fixture_tool" pixel "$cwd/$png" "$x" "$y")
      [ "$seen" = "$want" ] || fail "$png shows $seen at $x,$y, wanted $want"
      ;;
    colours)
      read -r png x1 y1 x2 y2 want <<<"$rest"
      seen=$("$fixture_tool" colours "$cwd/$png" "$x1" "$y1" "$x2" "$y2")
      [ "$seen" = "$want" ] || fail "$png shows $seen in $x1,$y1-$x2,$y2, wanted $want"
      ;;
    golden)
      made=$cwd/$rest reference=$golden/$rest
      if [ ! -f "$made" ]; then
        fail "the script wrote no $rest"
      elif [ "${KRET_UPDATE_GOLDEN:-}" = 1 ]; then
        mkdir -p "$golden" && cp "$made" "$reference" && echo "rewrote $reference"
      elif [ ! -f "$reference" ]; then
        fail "no reference $reference (KRET_UPDATE_GOLDEN=1 makes it)"
      else
        case $rest in
          *.png) why=$("$fixture_tool" same-image "$made" "$reference") ||
            fail "$rest differs from its reference: $why" ;;
          *.txt) why=$(diff -u "$reference" "$made") ||
            fail "$rest differs from its reference:"$'\n'"$why" ;;
          *) cmp -s "$made" "$reference" || fail "$rest differs from its reference" ;;
        esac
      fi
      ;;
    stderr) grep -qF -- "$rest" "$work/stderr" || fail "no '$rest' on standard error" ;;
    unchanged)
      # Entries named may differ; every other one is as it was.
      read -r -a allowed <<<"$rest"
      keep() {
        local name
        while IFS= read -r entry; do
          name=${entry%% *}
          [ "${entry#*  ./}" != "$entry" ] && name=${entry#*  ./}
          for a in "${allowed[@]}"; do [ "$name" = "$a" ] && continue 2; done
          printf '%s\n' "$entry"
        done
      }
      folder_state >"$work/after"
      why=$(diff <(keep <"$work/before") <(keep <"$work/after")) ||
        fail "the data folder changed:"$'\n'"$why"
      ;;
    size)
      read -r name bytes <<<"$rest"
      seen=$(stat -c %s "$data/$name" 2>/dev/null || echo none)
      [ "$seen" = "$bytes" ] || fail "$name has $seen bytes, wanted $bytes"
      ;;
    then)
      read -r next next_script <<<"$rest"
      next_program=$kret
      [ "$next" = gridpad ] && next_program=$gridpad
      (cd "$cwd" && "$next_program" --headless \
        --script "$(realpath "$(dirname "$script")/$next_script")") >>"$work/stdout" 2>>"$work/stderr"
      got=$?
      [ "$got" = 0 ] || fail "$next with $next_script: exit status $got, wanted 0"
      ;;
    tone)
      read -r wav hz want least <<<"$rest"
      notes=$("$(dirname "$fixture_tool")/kret_wav_notes" "$cwd/$wav") || fail "cannot read $wav"
      n=$(awk -v hz="$hz" -v least="${least:-0.02}" \
        '$2 >= least && $3 > hz * 0.99 && $3 < hz * 1.01' <<<"$notes" | wc -l)
      [ "$n" = "$want" ] || fail "$wav holds $n notes at $hz Hz, wanted $want:"$'\n'"$notes"
      ;;
  esac
done <<<"$directives"

if [ "$failed" = 1 ]; then
  echo "--- standard output"
  cat -v "$work/stdout"
  echo "--- standard error"
  cat "$work/stderr"
  exit 1
fi
exit 0
