#!/usr/bin/env bash
# Checks that every C++ file is formatted as .clang-format says.
#
#   scripts/check-format.sh          list the files that differ; fail if any
#   scripts/check-format.sh --fix    format them in place
#
# Aligned tables are kept as written between "// clang-format off" and
# "// clang-format on".
set -euo pipefail
cd "$(dirname "$0")/.."
if ! command -v clang-format >/dev/null 2>&1; then
  echo "check-format.sh: clang-format is missing (apt-get install clang-format)" >&2
  exit 1
fi
mapfile -t files < <(git ls-files 'src/*.cpp' 'src/*.h' 'tests/*.cpp' 'tests/*.h' \
  'bench/*.cpp' 'bench/*.h' 'fuzz/*.cpp' 'fuzz/*.h' 'tools/*.cpp' 'tools/*.h')
if [ "${1:-}" = "--fix" ]; then
  clang-format -i "${files[@]}"
  exit 0
fi
faults=0
for file in "${files[@]}"; do
  if ! clang-format --dry-run --Werror "$file" >/dev/null 2>&1; then
    echo "$file: not formatted (scripts/check-format.sh --fix)"
    faults=$((faults + 1))
  fi
done
if [ "$faults" -gt 0 ]; then
  echo "check-format.sh: $faults file(s) not formatted"
  exit 1
fi
