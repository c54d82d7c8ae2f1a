#!/bin/bash
# SPDX-License-Identifier: GPL-3.0-or-later
# The one version everywhere: both programs' --version, both manual pages, the metainfo's
# newest release, the changelog's newest entry and the package's version agree.
# Usage: version_test.sh KRET GRIDPAD MAN_DIR METAINFO CHANGELOG CPACK_CONFIG
set -u
kret=$1 gridpad=$2 man=$3 metainfo=$4 changelog=$5 cpack_config=$6
failed=0
fail() { echo "FAIL: $*"; failed=1; }

version=$(head -n1 "$changelog" | sed -n 's/^kret (\([^)]*\)) .*/\1/p')
[ -n "$version" ] || { echo "FAIL: no version in the changelog's first line"; exit 1; }
echo "changelog: $version"
[ "$("$kret" --version)" = "kret $version" ] || fail "kret --version says: $("$kret" --version)"
[ "$("$gridpad" --version)" = "gridpad $version" ] ||
  fail "gridpad --version says: $("$gridpad" --version)"
for page in kret gridpad; do
  th=$(zcat "$man/$page.6.gz" | grep -m1 '^\.TH')
  grep -q -F "\"Kret $version\"" <<<"$th" || fail "$page.6 says: $th"
done
release=$(grep -m1 -o '<release version="[^"]*"' "$metainfo" | sed 's/.*="//; s/"$//')
[ "$release" = "$version" ] || fail "the metainfo's newest release is '$release'"
package=$(sed -n 's/^set(CPACK_PACKAGE_VERSION "\([^"]*\)")$/\1/p' "$cpack_config")
[ "$package" = "$version" ] || fail "the package's version is '$package'"

[ $failed -eq 0 ] && echo "every version is $version"
exit $failed
