#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Builds Kret and its data files and starts the field editor Gridpad in a window, in a folder
# of your own fields: FOLDER if given, else "fields" at the top of the checkout. A new folder is
# filled with a copy of the built data files; files already in it are never replaced, so the
# fields saved there stay yours. Play them with: scripts/play.sh --path FOLDER
set -euo pipefail
top="$(cd "$(dirname "$0")/.." && pwd)"
folder="$(realpath -m "${1:-$top/fields}")"
bash "$top/scripts/install-deps.sh"
cmake -S "$top" -B "$top/build/play" -DCMAKE_BUILD_TYPE=Release -DKRET_TESTS=OFF >/dev/null
cmake --build "$top/build/play" -j"$(nproc)"
mkdir -p "$folder"
for file in "$top/build/play/game"/*; do
  [ -e "$folder/$(basename "$file")" ] || cp "$file" "$folder"/
done
echo "Gridpad works on $folder/krettot.fld"
cd "$folder"
exec "$top/build/play/src/editor/gridpad"
