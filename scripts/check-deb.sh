#!/usr/bin/env bash
# Installs Pellik's Debian package on a clean Debian system and plays with
# it as a user would: a fresh minimal Debian of this machine's release is
# set up in a scratch folder (debootstrap), the package goes in with
# "apt-get install ./pellik_*.deb", and the installed program, started in a
# folder of its own, must answer --version and --help and play its first
# move from the installed books; then "apt-get remove" must take every file
# away again.  Not part of the test run: it takes a few minutes and needs
# the Debian mirror of this machine's apt sources.
#
#   scripts/check-deb.sh [PACKAGE]      by default scripts/package-deb.sh builds it
#
# Run as root (it makes a chroot).  PELLIK_DEBIAN_MIRROR names another
# Debian mirror.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
me=$(basename "$0")
[ "$(id -u)" -eq 0 ] || { echo "$me: run as root: it sets up a Debian system in a chroot" >&2; exit 1; }
package="${1:-}"
if [ -z "$package" ]; then
  package=$("$root/scripts/package-deb.sh" | head -n 1)
fi
package=$(realpath "$package")
[ -r "$package" ] || { echo "$me: no package at $package" >&2; exit 1; }
"$root/scripts/install-deps.sh" debootstrap
suite=$(. /etc/os-release && echo "${VERSION_CODENAME:-bookworm}")
# Debian's own archive, as this machine's apt sources name it.
mirror=$(grep -rhoE '^(URIs:|deb) +[^ ]+/debian/?$' /etc/apt/sources.list /etc/apt/sources.list.d 2>/dev/null |
  awk '{ print $2 }' | head -n 1 || true)
mirror=${PELLIK_DEBIAN_MIRROR:-${mirror:-http://deb.debian.org/debian}}

system=$(mktemp -d "${TMPDIR:-/tmp}/pellik-debian.XXXXXX")
cleanup() {
  umount "$system/proc" 2>/dev/null || true
  rm -rf --one-file-system "$system"
  rm -f "$system.log"
}
trap cleanup EXIT
echo "$me: a clean Debian $suite from $mirror in $system"
debootstrap --variant=minbase "$suite" "$system" "$mirror" >"$system.log" 2>&1 ||
  { tail -n 20 "$system.log" >&2; echo "$me: debootstrap failed" >&2; exit 1; }
mount -t proc proc "$system/proc"
in_system() { chroot "$system" /usr/bin/env -i PATH=/usr/local/bin:/usr/bin:/bin HOME=/root "$@"; }
failed=0
check() {
  if "$@"; then echo "  ok: $description"; else echo "  FAILED: $description"; failed=1; fi
}

cp "$package" "$system/tmp/"
name=$(basename "$package")
in_system apt-get -qq update
echo "$me: apt-get install ./$name"
in_system sh -c "cd /tmp && DEBIAN_FRONTEND=noninteractive apt-get install -y ./$name" | tail -n 3
description="the program is on the PATH: $(in_system sh -c 'command -v pellik' || true)"
check in_system sh -c 'command -v pellik >/dev/null'
version=$(in_system pellik --version)
description="pellik --version: $version"
check test "${version#Pellik }" != "$version"
usage=$(in_system pellik --help)
description="pellik --help names the installed books' folder"
check grep -q '/usr/share/pellik$' <<<"$usage"
description="the manual page is installed"
check test -s "$system/usr/share/man/man6/pellik.6.gz"

# A game in a folder of its own: the first move comes from the books.
play() {
  in_system sh -c 'mkdir -p /tmp/game && cd /tmp/game && rm -f log.* game.* &&
    printf "ansi off\nponder off\nsd 2\ngo\nquit\n" | pellik'
}
output=$(play)
echo "$output" | grep -E 'book moves|book +0\.0s|White\(1\): ' | sed 's/^/    /'
description="no book is missing at start-up"
check test -z "$(grep 'unable to open book file' <<<"$output")"
description="the first move is a book move"
check grep -Eq '^ *book +0\.0s' <<<"$output"
# Without /proc the program cannot see where it lies, and finds the books
# in the folder it was built for.
umount "$system/proc"
output=$(play)
description="without /proc the books are found all the same"
check grep -Eq '^ *book +0\.0s' <<<"$output"
mount -t proc proc "$system/proc"

in_system sh -c 'DEBIAN_FRONTEND=noninteractive apt-get remove -y -qq pellik' >/dev/null
description="apt-get remove takes the files away"
check test ! -e "$system/usr/bin/pellik" -a ! -e "$system/usr/share/pellik" \
  -a ! -e "$system/usr/share/man/man6/pellik.6.gz"
if [ "$failed" -ne 0 ]; then
  echo "$me: $name failed on a clean Debian $suite"
  exit 1
fi
echo "$me: $name installs, plays from its books and goes away on a clean Debian $suite"
