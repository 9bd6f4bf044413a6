#!/bin/sh
# Builds Pellik's two opening books with the program itself:
#   books.bin  from the hand-made repertoire books/books.txt
#   book.bin   from the ECO collection eco.pgn of the pgn-extract package
#
# usage: books/build-books.sh PELLIK OUTPUT_DIR [ECO_PGN]
#   PELLIK      the built program, e.g. build/pellik
#   OUTPUT_DIR  where book.bin and books.bin are put (created if needed)
#   ECO_PGN     the game collection for book.bin; by default the one
#               installed by "apt-get install -y pgn-extract"
set -eu

if [ $# -lt 2 ] || [ $# -gt 3 ]; then
  echo "usage: $0 PELLIK OUTPUT_DIR [ECO_PGN]" >&2
  exit 2
fi
here=$(cd "$(dirname "$0")" && pwd)
program=$(cd "$(dirname "$1")" && pwd)/$(basename "$1")
output=$2
eco=${3:-}
if [ -z "$eco" ]; then
  eco=/usr/share/pgn-extract/eco.pgn
  if [ ! -r "$eco" ] && command -v dpkg >/dev/null 2>&1; then
    eco=$(dpkg -L pgn-extract 2>/dev/null | grep '/eco\.pgn$' | head -n 1 || true)
  fi
fi
if [ ! -x "$program" ]; then
  echo "$0: no program at $1" >&2
  exit 1
fi
# Without the collection only the small hand-made book is built.
if [ -z "$eco" ] || [ ! -r "$eco" ]; then
  echo "$0: eco.pgn not found, so only books.bin is built; for book.bin install it with: apt-get install -y pgn-extract" >&2
  eco=
else
  eco=$(cd "$(dirname "$eco")" && pwd)/$(basename "$eco")
fi

mkdir -p "$output"
output=$(cd "$output" && pwd)
# The program writes a log and a game file, and the builder its temporary
# files, into the working directory: run it in a folder of its own.  The
# folder goes however the script ends: at its end, on an error, or on a
# signal (the program, still building, is stopped first; it removes its own
# temporary files when it gets SIGTERM).  The books in OUTPUT_DIR are
# replaced only once both are built.
work=$(mktemp -d "$output/.build-books.XXXXXX")
builder=
cleanup() {
  if [ -n "$builder" ]; then
    kill "$builder" 2>/dev/null || true
    wait "$builder" 2>/dev/null || true
  fi
  rm -rf "$work"
}
trap cleanup EXIT
trap 'exit 129' HUP
trap 'exit 130' INT
trap 'exit 143' TERM
cd "$work"
{
  printf 'verbose 0\nbooks create %s\n' "$here/books.txt"
  [ -n "$eco" ] && printf 'book create %s\n' "$eco"
  printf 'quit\n'
} >commands
# In the background so that a signal reaches the trap at once, not only
# after the program has finished.
"$program" <commands >build.log 2>&1 &
builder=$!
wait "$builder" || true
builder=
books=books.bin
[ -n "$eco" ] && books="books.bin book.bin"
for book in $books; do
  if [ ! -s "$book" ]; then
    cat build.log >&2
    echo "$0: building $book failed" >&2
    exit 1
  fi
done
grep -E '^(parsed|found|discarded|book contains|deepest|longest)' build.log || true
mv $books "$output/"
echo "books written to $output: $books"
