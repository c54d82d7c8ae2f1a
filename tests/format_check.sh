#!/bin/bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Checks that every C++ file is laid out as clang-format lays it out. Run from the top of the
# source tree. Usage: format_check.sh CLANG_FORMAT
set -euo pipefail
clang_format=${1:-}
if [ -z "$clang_format" ] || ! command -v "$clang_format" >/dev/null; then
  echo "format_check skipped: clang-format not found (bash scripts/install-deps.sh --tests" \
    "installs it)" >&2
  exit 77  # the test's skip status
fi
if git rev-parse --is-inside-work-tree >/dev/null 2>&1; then
  mapfile -t files < <(git ls-files '*.cpp' '*.h')
else
  mapfile -t files < <(find src tools tests bench \( -name '*.cpp' -o -name '*.h' \) 2>/dev/null | sort)
fi
if [ ${#files[@]} -eq 0 ]; then
  echo "format check: no C++ file found in $(pwd)"
  exit 1
fi
"$clang_format" --dry-run --Werror "${files[@]}"
echo "${#files[@]} files laid out as clang-format lays them out"
