#!/usr/bin/env bash
# Checks that includes run one way: a file under src/ includes headers of its
# own folder and of the folders below it, never of a folder above.
#
#   scripts/check-layers.sh [root]      root defaults to this repository
#
# Prints every include that goes upward and fails when there is one.
set -euo pipefail
root="${1:-$(cd "$(dirname "$0")/.." && pwd)}"

# The layers, bottom first.  Folders of one rank may include each other:
# the search asks the book for a move, and the book runs the search
# restricted to its moves.
declare -A rank=(
  [common]=0
  [board]=1
  [moves]=2
  [evaluate]=3
  [search]=4
  [book]=4
  [epd]=5
  [driver]=6
)

# The includes that go upward on purpose, as "file header".
exceptions=(
  # Commands typed while the program thinks are run by the interpreter.
  "src/search/interupt.cpp driver/command.h"
)

faults=0
cd "$root"
for file in src/*/*.h src/*/*.cpp; do
  [ -f "$file" ] || continue
  folder=${file#src/}
  folder=${folder%%/*}
  if [ -z "${rank[$folder]+set}" ]; then
    echo "$file: folder $folder has no layer in scripts/check-layers.sh"
    faults=$((faults + 1))
    continue
  fi
  while IFS= read -r header; do
    target=${header%%/*}
    [ "$target" = "$header" ] && continue  # a header of the same folder by its bare name
    if [ -z "${rank[$target]+set}" ]; then
      echo "$file: includes $header, of a folder with no layer"
      faults=$((faults + 1))
      continue
    fi
    [ "${rank[$target]}" -le "${rank[$folder]}" ] && continue
    allowed=0
    for exception in "${exceptions[@]}"; do
      [ "$exception" = "$file $header" ] && allowed=1
    done
    [ "$allowed" = 1 ] && continue
    echo "$file: includes $header, from above ($folder is below $target)"
    faults=$((faults + 1))
  done < <(sed -n 's/^[[:space:]]*#[[:space:]]*include[[:space:]]*"\([^"]*\)".*/\1/p' "$file")
done

if [ "$faults" -gt 0 ]; then
  echo "$faults include(s) against the layers"
  exit 1
fi
echo "includes run one way"
