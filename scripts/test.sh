#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Builds everything and runs the whole test suite twice: optimised as the game is played, and
# under AddressSanitizer and UndefinedBehaviorSanitizer. Then fuzzes each reader of outside data
# for a few seconds with libFuzzer (clang), and builds the pages of the browser build and tests
# them in headless Chromium.
set -euo pipefail
top="$(cd "$(dirname "$0")/.." && pwd)"
bash "$top/scripts/install-deps.sh" --tests
jobs="$(nproc)"
for variant in release sanitize; do
  build="$top/build/$variant"
  sanitize=OFF type=Release
  [ "$variant" = sanitize ] && sanitize=ON type=Debug
  echo "== $variant build"
  cmake -S "$top" -B "$build" -DCMAKE_BUILD_TYPE="$type" -DKRET_SANITIZE="$sanitize" \
    -DKRET_WERROR=ON >/dev/null
  cmake --build "$build" -j"$jobs"
  echo "== $variant tests"
  ASAN_OPTIONS=detect_leaks=1 UBSAN_OPTIONS=print_stacktrace=1 \
    ctest --test-dir "$build" --output-on-failure -j"$jobs" --timeout 600
done

echo "== fuzz build"
fuzz="$top/build/fuzz"
cmake -S "$top" -B "$fuzz" -DCMAKE_CXX_COMPILER=clang++ -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DKRET_FUZZ=ON -DKRET_TESTS=OFF -DKRET_WERROR=ON >/dev/null
cmake --build "$fuzz" -j"$jobs" --target fuzz_all
echo "== fuzz tests"
ctest --test-dir "$fuzz" --output-on-failure -j"$jobs" -L fuzz --timeout 600

echo "== web build"
KRET_HOST_BUILD="$top/build/release" bash "$top/scripts/web.sh" --build-only
echo "== web tests"
bash "$top/tests/web/run.sh" "$top/build/web" "$top/build/release/tests/sessions/fixture" \
  "$top/build/web-tests"
