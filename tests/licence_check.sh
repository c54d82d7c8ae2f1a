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
sources=()
for file in "${files[@]}"; do
  case $file in
    fuzz/corpus/* | */golden/*) continue ;;
    *.cpp | *.h | CMakeLists.txt | */CMakeLists.txt | *.cmake | *.sh | *.py | *.script | *.in | \
      *.desktop | *.6 | *.svg | .ci/run) ;;
    *) continue ;;
  esac
  [ -f "$file" ] && sources+=("$file")
done
[ ${#sources[@]} -gt 0 ] || { echo "licence check: no source file found in $(pwd)"; exit 1; }
# One pass over all of them: the names of those without the line among their first three.
missing=$(awk 'FNR == 1 { if (NR > 1 && !found) print name; name = FILENAME; found = 0 }
  FNR <= 3 && /SPDX-License-Identifier: / { found = 1 }
  END { if (!found) print name }' "${sources[@]}")
if [ -n "$missing" ]; then
  printf '%s: no SPDX line\n' $missing
  echo "Begin each with one in its comment style, such as"
  echo "  // SPDX-License-Identifier: GPL-3.0-or-later     (after the #! line in scripts: #)"
  exit 1
fi
echo "${#sources[@]} source files name their licence"
