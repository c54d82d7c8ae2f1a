#!/bin/bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Fails when an include climbs a floor: platform knows nothing above it, shared uses only
# platform, the game, the editor and the data tool use shared and platform but never each
# other, and only src/platform/host/sdl (and its tests) include SDL. An include that leaves its
# folder with "../" is refused everywhere, since it would get round these rules.
# Usage: floor_check.sh SOURCE_DIR
set -u
top=$1
bad=0
game_dirs="game|flow|play|scores|presentation"
check() {  # FOLDER FORBIDDEN-FIRST-COMPONENTS (an extended regular expression, or "")
  local folder=$1 forbidden=$2
  [ -d "$top/$folder" ] || return 0
  while IFS= read -r hit; do
    echo "$hit"
    bad=1
  done < <(
    find "$top/$folder" -name '*.h' -o -name '*.cpp' | sort | while IFS= read -r file; do
      rel=${file#"$top"/}
      grep -nE '^[[:space:]]*#[[:space:]]*include[[:space:]]*"' "$file" | while IFS= read -r line; do
        target=$(sed -E 's/^[^"]*"([^"]*)".*/\1/' <<<"${line#*:}")
        first=${target%%/*}
        if [[ $target == ../* || $target == */../* ]]; then
          echo "$rel:${line%%:*}: \"$target\" leaves its folder"
        elif [ -n "$forbidden" ] && [[ $target == */* ]] && grep -qxE "$forbidden" <<<"$first"; then
          echo "$rel:${line%%:*}: \"$target\" is above or beside the floor of $folder"
        fi
      done
      case $rel in
        src/platform/host/sdl/* | tests/sdl/*) ;;
        *) grep -nE '^[[:space:]]*#[[:space:]]*include[[:space:]]*<SDL' "$file" |
          sed "s|^\([0-9]*\):.*|$rel:\1: SDL outside src/platform/host/sdl|" ;;
      esac
    done
  )
}
check src/platform "shared|editor|tools|$game_dirs"
check src/shared "editor|tools|$game_dirs"
check src/game "editor|tools"
check src/editor "tools|$game_dirs"
check tools "editor|$game_dirs"
check bench "editor|tools|$game_dirs"
check tests/platform "shared|editor|tools|$game_dirs"
check tests/shared "editor|tools|$game_dirs"
check tests/tools "editor|$game_dirs"
check tests/editor "tools|$game_dirs"
[ $bad = 0 ] && echo "every include keeps to its floor"
exit $bad
