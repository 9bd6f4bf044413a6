#!/usr/bin/env bash
# Builds the Debian package of Pellik with CPack: the program in /usr/bin,
# both opening books in /usr/share/pellik, the manual page pellik(6).
#
#   scripts/package-deb.sh [BUILD_DIR]      BUILD_DIR defaults to build/package
#
# The package is BUILD_DIR/pellik_VERSION_ARCH.deb; install it with
#   apt-get install ./BUILD_DIR/pellik_*.deb
# (scripts/check-deb.sh installs it on a clean Debian system and plays a
# book move).  Installs what it needs when it is missing
# (scripts/install-deps.sh package): the build's packages, pgn-extract for
# the large book, dpkg-dev and file for the package's dependencies.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
build="${1:-$root/build/package}"
case "$build" in /*) ;; *) build="$PWD/$build" ;; esac
"$root/scripts/install-deps.sh" package
jobs=$(nproc 2>/dev/null || echo 2)
[ "$jobs" -le 8 ] || jobs=8
cmake -S "$root" -B "$build" -DCMAKE_BUILD_TYPE=Release -DPELLIK_TESTS=OFF \
  -DCMAKE_INSTALL_PREFIX=/usr >/dev/null
cmake --build "$build" -j"$jobs" >/dev/null
# The package ships both books.
for book in books.bin book.bin; do
  if [ ! -s "$build/books/$book" ]; then
    echo "package-deb.sh: $build/books/$book was not built; see $build/books/build-books.log" >&2
    exit 1
  fi
done
rm -f "$build"/pellik_*.deb
(cd "$build" && cpack -G DEB >/dev/null)
package=$(ls "$build"/pellik_*.deb)
echo "$package"
dpkg-deb --info "$package" | sed -n 's/^ \(Package\|Version\|Architecture\|Depends\|Installed-Size\):/  \1:/p'
dpkg-deb --contents "$package" | awk '{ print "  " $NF }' | grep -v '/$'
