#!/usr/bin/env bash
# Installs what the build and the tests need when it is missing
# (scripts/install-deps.sh), builds Pellik and its tests and runs every test.
#   scripts/test.sh              optimised build in build/test
#   scripts/test.sh --sanitize   AddressSanitizer + UndefinedBehaviorSanitizer build in build/sanitize
# The tests that read the shared test data find it in $PELLIK_DATA, or in
# ../shared/data beside the source folder; without it they are skipped.
# PELLIK_JOBS sets how many compilers and tests run at once (default: every core).
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/install-deps.sh test
dir=build/test
flags=(-DCMAKE_BUILD_TYPE=Release)
if [ "${1:-}" = "--sanitize" ]; then
  dir=build/sanitize
  flags=(-DCMAKE_BUILD_TYPE=Debug -DPELLIK_SANITIZE=ON)
fi
jobs=${PELLIK_JOBS:-$(nproc 2>/dev/null || echo 2)}
cmake -S . -B "$dir" "${flags[@]}" >/dev/null
cmake --build "$dir" -j"$jobs"
# Slow checks (deep perft and the like) carry the label "slow"; run them with
# "ctest --test-dir build/test -L slow".
ctest --test-dir "$dir" --output-on-failure -j"$jobs" -LE slow
