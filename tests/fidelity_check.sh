#!/bin/bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Fails when a "Fidelity:" comment in the code names no entry of docs/fidelity.md, or more than
# one. A comment names its entry by the entry's first words: the words after "Fidelity:" up to
# the first ". ", ";" or ":" (or the end of the line), letters and digits compared without case,
# punctuation as a blank. Whether every entry is marked cannot be checked: some are made
# by no code (content, documentation). Usage: fidelity_check.sh SOURCE_DIR
set -u
top=$1
cd "$top" || exit 1
[ -f docs/fidelity.md ] || { echo "fidelity check: no docs/fidelity.md in $top"; exit 1; }
if git rev-parse --is-inside-work-tree >/dev/null 2>&1; then
  mapfile -t files < <(git ls-files src tools scripts dist web tests)
else
  mapfile -t files < <(find src tools scripts dist web tests -type f 2>/dev/null | sort)
fi
sources=()
for file in "${files[@]}"; do
  case $file in
    tests/fidelity_check.sh | fuzz/corpus/* | */golden/*) continue ;;
  esac
  [ -f "$file" ] && sources+=("$file")
done
[ ${#sources[@]} -gt 0 ] || { echo "fidelity check: no source file found in $top"; exit 1; }

# The entries, one a line: each bullet of the list with its indented continuation lines.
entries=$(awk '/^- / { if (text != "") print text; text = substr($0, 3); next }
  /^  / && text != "" { text = text " " $0; next }
  { if (text != "") print text; text = "" }
  END { if (text != "") print text }' docs/fidelity.md)
[ -n "$entries" ] || { echo "fidelity check: no entry found in docs/fidelity.md"; exit 1; }

# FILE:LINE:TEXT of each comment; awk matches the name of each against the entries.
grep -n -H -F 'Fidelity:' "${sources[@]}" | awk '
  function words(s) {
    s = tolower(s)
    gsub(/[^a-z0-9]+/, " ", s)
    gsub(/^ +| +$/, "", s)
    return s
  }
  FNR == NR { entry[++n] = words($0) " "; next }
  {
    where = $0
    sub(/:[0-9]+:.*/, "", where)
    line = $0
    sub(/^[^:]*:/, "", line)
    where = where ":" substr(line, 1, index(line, ":") - 1)
    name = substr($0, index($0, "Fidelity:") + length("Fidelity:"))
    sub(/(\. |\.$|[;:]).*/, "", name)
    name = words(name)
    found = 0
    for (i = 1; i <= n; ++i)
      if (name != "" && index(entry[i], name " ") == 1) { ++found; which = i }
    ++comments
    if (found == 1) { named[which] = 1; next }
    bad = 1
    if (found == 0) print where ": \"" name "\" begins no entry of docs/fidelity.md"
    else print where ": \"" name "\" begins " found " entries of docs/fidelity.md; name more words"
  }
  END {
    if (bad) {
      print "Name an entry by its first words: // Fidelity: <the first words of the entry>."
      exit 1
    }
    for (i in named) ++marked
    print comments " Fidelity comments name " marked " of the " n " entries of docs/fidelity.md"
  }' <(printf '%s\n' "$entries") -
