#!/bin/bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Fails when an include climbs a floor: platform knows nothing above it, and within it the
# emulated PC (src/platform/pc) knows nothing of the host it runs on (src/platform/host); shared
# uses only the PC; the game, the editor and the data tool use shared and the PC but never each
# other, and reach the host only from a program's main.cpp; only src/platform/host/sdl (and its
# tests) include SDL. An include that leaves its folder with "../" is refused everywhere, since
# it would get round these rules. A bare include ("name.h") is found as the compiler finds it:
# beside the file, else in a folder that a floor puts on the include path (src/editor, src/game,
# tools; tests/support for the tests; dist/icon, the programs' icons, for their main.cpp), and
# that folder's floor must be one the file may use.
# Only src/platform/host/web, the page backend of the browser build, includes emscripten.
# Usage: floor_check.sh SOURCE_DIR
set -u
top=$1
bad=0
game_dirs="game|flow|play|scores|presentation"
# Folders whose headers a bare include can reach, with the floor each belongs to.
bare_roots="src/editor:editor src/game:game tools:tools tests/support:support dist/icon:dist"
# FOLDER FORBIDDEN-FIRST-COMPONENTS [FORBIDDEN-PREFIXES [FILES-EXEMPT-FROM-THE-PREFIXES]]
# (extended regular expressions, or ""): the first component of an include path, a prefix of
# it ("platform/host"), and the files (relative to the top) the prefixes do not apply to.
check() {
  local folder=$1 forbidden=$2 prefixes=${3:-} exempt=${4:-}
  [ -d "$top/$folder" ] || return 0
  while IFS= read -r hit; do
    echo "$hit"
    bad=1
  done < <(
    find "$top/$folder" -name '*.h' -o -name '*.cpp' | sort | while IFS= read -r file; do
      rel=${file#"$top"/}
      dir=$(dirname "$file")
      grep -nE '^[[:space:]]*#[[:space:]]*include[[:space:]]*"' "$file" | while IFS= read -r line; do
        target=$(sed -E 's/^[^"]*"([^"]*)".*/\1/' <<<"${line#*:}")
        first=${target%%/*}
        where="$rel:${line%%:*}"
        if [[ $target == ../* || $target == */../* ]]; then
          echo "$where: \"$target\" leaves its folder"
        elif [[ $target != */* ]]; then
          [ -e "$dir/$target" ] && continue
          found=
          for root in $bare_roots; do
            if [ -e "$top/${root%%:*}/$target" ]; then
              found=${root#*:}
              break
            fi
          done
          if [ -z "$found" ]; then
            echo "$where: \"$target\" is neither beside it nor in a folder of a floor"
          elif [ -n "$forbidden" ] && grep -qxE "$forbidden" <<<"$found"; then
            echo "$where: \"$target\" (in the $found floor) is above or beside the floor of $folder"
          fi
        elif [ -n "$forbidden" ] && grep -qxE "$forbidden" <<<"$first"; then
          echo "$where: \"$target\" is above or beside the floor of $folder"
        elif [ -n "$prefixes" ] && grep -qE "^($prefixes)/" <<<"$target" &&
          ! { [ -n "$exempt" ] && grep -qxE "$exempt" <<<"$rel"; }; then
          echo "$where: \"$target\" is above or beside the floor of $folder"
        fi
      done
      case $rel in
        src/platform/host/sdl/* | tests/sdl/*) ;;
        *) grep -nE '^[[:space:]]*#[[:space:]]*include[[:space:]]*<SDL' "$file" |
          sed "s|^\([0-9]*\):.*|$rel:\1: SDL outside src/platform/host/sdl|" ;;
      esac
      case $rel in
        src/platform/host/web/*) ;;
        *) grep -nE '^[[:space:]]*#[[:space:]]*include[[:space:]]*<emscripten' "$file" |
          sed "s|^\([0-9]*\):.*|$rel:\1: emscripten outside src/platform/host/web|" ;;
      esac
    done
  )
}
host=platform/host
check src/platform/pc "shared|editor|tools|support|dist|$game_dirs" "$host"
check src/platform/host "shared|editor|tools|support|dist|$game_dirs"
check src/shared "editor|tools|support|dist|$game_dirs" "$host"
check src/game "editor|tools|support" "$host" "src/game/main.cpp"
check src/editor "tools|support|$game_dirs" "$host" "src/editor/main.cpp"
check tools "editor|support|$game_dirs" "$host"
check bench "editor|$game_dirs"
check tests/platform "shared|editor|tools|$game_dirs"
check tests/shared "editor|tools|$game_dirs"
check tests/tools "editor|$game_dirs"
check tests/editor "tools|$game_dirs"
[ $bad = 0 ] && echo "every include keeps to its floor"
exit $bad
