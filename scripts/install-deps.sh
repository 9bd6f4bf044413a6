#!/usr/bin/env bash
# Installs the Debian packages that building, playing and testing Pellik
# need, when they are missing.  scripts/play.sh and scripts/test.sh call it
# first, .ci/run with the set "ci".
#
#   scripts/install-deps.sh SET... [PACKAGE...]
#
#   play      g++, CMake and make; pgn-extract (the large opening book is built
#             from its collection of openings)
#   test      what play needs, and GoogleTest; GNU parallel (the test of
#             scripts/analyse-suite.sh)
#   ci        what test needs, and what the sanitizer and fuzz builds and the
#             benchmarks need: clang with its runtime, Google Benchmark
#   hosts     what scripts/test-hosts.sh needs to build hosts on this machine:
#             sshd and its client, iproute2, GNU parallel, rsync
#   compare   the programs and tools scripts/compare.sh measures against
#   package   what scripts/package-deb.sh needs: what play needs, pgn-extract
#             (the package ships both books), dpkg-dev and file (CPack finds
#             the package's dependencies with them)
#
# Any other word is the name of a further package that is needed.  Run as
# root, or with sudo that asks for no password, it installs what is missing
# through apt-get.  Otherwise, when a needed package is missing, it stops at
# once and prints the command to run; a package that is only wanted (the
# second list of each set) is named with its command and the caller goes on
# without it.  With everything installed it does nothing and prints nothing.
set -euo pipefail

needs=()
wants=()
for word in "$@"; do
  case "$word" in
    play) needs+=(g++ cmake make); wants+=(pgn-extract) ;;
    test) needs+=(g++ cmake make libgtest-dev); wants+=(pgn-extract parallel) ;;
    ci) needs+=(g++ cmake make libgtest-dev libbenchmark-dev pgn-extract parallel clang clang-format libclang-rt-14-dev) ;;
    hosts) needs+=(openssh-server openssh-client iproute2 parallel rsync) ;;
    compare) needs+=(python3); wants+=(stockfish glaurung toga2) ;;
    package) needs+=(g++ cmake make pgn-extract dpkg-dev file) ;;
    -*) echo "install-deps.sh: unknown option $word" >&2; exit 2 ;;
    *) needs+=("$word") ;;
  esac
done

if ! command -v dpkg-query >/dev/null 2>&1; then
  # Not a Debian system: the build itself reports what it cannot find.
  echo "install-deps.sh: no dpkg here, so the packages are not checked;" \
    "Pellik needs g++ 12 or later, CMake and make, and its tests GoogleTest" >&2
  exit 0
fi

installed() { [ "$(dpkg-query -W -f='${db:Status-Abbrev}' "$1" 2>/dev/null)" = "ii " ]; }

missing_needs=()
missing_wants=()
for pkg in "${needs[@]+"${needs[@]}"}"; do
  installed "$pkg" || [[ " ${missing_needs[*]-} " == *" $pkg "* ]] || missing_needs+=("$pkg")
done
for pkg in "${wants[@]+"${wants[@]}"}"; do
  installed "$pkg" || [[ " ${missing_needs[*]-} ${missing_wants[*]-} " == *" $pkg "* ]] || missing_wants+=("$pkg")
done
missing=("${missing_needs[@]+"${missing_needs[@]}"}" "${missing_wants[@]+"${missing_wants[@]}"}")
[ ${#missing[@]} -gt 0 ] || exit 0

if [ "$(id -u)" -eq 0 ]; then
  as_root=()
elif command -v sudo >/dev/null 2>&1 && sudo -n true 2>/dev/null; then
  as_root=(sudo)
else
  if command -v sudo >/dev/null 2>&1; then
    command="sudo apt-get update && sudo apt-get install -y ${missing[*]}"
  else
    command="su -c 'apt-get update && apt-get install -y ${missing[*]}'"
  fi
  if [ ${#missing_needs[@]} -gt 0 ]; then
    echo "Pellik needs packages that are not installed: ${missing_needs[*]}" >&2
    [ ${#missing_wants[@]} -eq 0 ] || echo "and would use: ${missing_wants[*]}" >&2
    echo "Install them as root and run this again:" >&2
    echo "  $command" >&2
    exit 1
  fi
  echo "Going on without ${missing_wants[*]} (not installed); to install:" >&2
  echo "  $command" >&2
  exit 0
fi

apt=("${as_root[@]+"${as_root[@]}"}" env DEBIAN_FRONTEND=noninteractive apt-get -qq)
echo "installing ${missing[*]}"
"${apt[@]}" update
if [ ${#missing_needs[@]} -gt 0 ]; then
  "${apt[@]}" install -y "${missing_needs[@]}"
fi
if [ ${#missing_wants[@]} -gt 0 ] && ! "${apt[@]}" install -y "${missing_wants[@]}"; then
  echo "install-deps.sh: could not install ${missing_wants[*]}; going on without them" >&2
fi
