#!/usr/bin/env bash
# Installs what the build needs when it is missing (scripts/install-deps.sh),
# builds Pellik, prepares a working folder with its opening books, and starts
# the program there.  Any arguments are passed to the program as commands.
#   scripts/play.sh [commands...]      working folder: ./play (or $PELLIK_HOME)
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
"$root/scripts/install-deps.sh" play
home="${PELLIK_HOME:-$root/play}"
jobs=$(nproc 2>/dev/null || echo 2)
cmake -S "$root" -B "$root/build/release" -DCMAKE_BUILD_TYPE=Release -DPELLIK_TESTS=OFF >/dev/null
cmake --build "$root/build/release" -j"$jobs" --target pellik >/dev/null
mkdir -p "$home"
if [ ! -f "$home/books.bin" ] || { [ ! -f "$home/book.bin" ] && command -v dpkg >/dev/null && dpkg -s pgn-extract >/dev/null 2>&1; }; then
  "$root/books/build-books.sh" "$root/build/release/pellik" "$home" || echo "(the opening books could not be built; playing without them)"
fi
cd "$home"
exec "$root/build/release/pellik" "$@"
