#!/bin/bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Every source file names its licence in an SPDX line among its first three lines: C++, CMake,
# shell, Python, session scripts, the launcher, desktop entries, manual pages, icons. Data the
# programs read (fields, pictures, texts, fuzz corpora, golden files) is left as it is; the
# copyright file (dist/copyright) covers it. Run from the top of the source tree.
set -u
if git rev-parse --is-inside-work-tree >/dev/null 2>&1; then
  mapfile -t files < <(git ls-files)
else
  mapfile -t files < <(find . -type f -not -path './build*' -not -path './.git/*' | sed 's|^\./||' | sort)
fi
bad=0 checked=0
for file in "${files[@]}"; do
  case $file in
    fuzz/corpus/* | */golden/*) continue ;;
    *.cpp | *.h | CMakeLists.txt | */CMakeLists.txt | *.cmake | *.sh | *.py | *.script | *.in | \
      *.desktop | *.6 | *.svg | .ci/run) ;;
    *) continue ;;
  esac
  [ -f "$file" ] || continue
  checked=$((checked + 1))
  if ! head -n 3 "$file" | grep -q 'SPDX-License-Identifier: '; then
    echo "$file: no SPDX line; begin it with one in its comment style, such as"
    echo "  // SPDX-License-Identifier: GPL-3.0-or-later     (after a #! line in scripts: #)"
    bad=1
  fi
done
[ $checked -gt 0 ] || { echo "licence check: no source file found in $(pwd)"; exit 1; }
[ $bad = 0 ] && echo "$checked source files name their licence"
exit $bad
