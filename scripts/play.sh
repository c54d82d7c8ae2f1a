#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Builds Kret and its data files and starts the game in a window. Arguments go to the game.
set -euo pipefail
top="$(cd "$(dirname "$0")/.." && pwd)"
bash "$top/scripts/install-deps.sh"
cmake -S "$top" -B "$top/build/play" -DCMAKE_BUILD_TYPE=Release -DKRET_TESTS=OFF >/dev/null
cmake --build "$top/build/play" -j"$(nproc)"
cd "$top/build/play/game"
exec ../src/game/kret "$@"
