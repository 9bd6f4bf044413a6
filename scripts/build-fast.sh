#!/usr/bin/env bash
# Builds the optimised program with profile feedback: a first build, made to
# record where its runs go, plays a training (the bench, two perft trees),
# and the program is then built again, optimised for the paths those runs
# took.  The search is the same (the same nodes, the same moves); only the
# machine code is laid out differently.  Needs g++; with another compiler the
# program is built as usual.
#
#   scripts/build-fast.sh [BUILD_DIR] [cmake options ...]
#
# BUILD_DIR defaults to build/fast (the program is BUILD_DIR/pellik); the
# first build goes to BUILD_DIR-training, its profile to
# BUILD_DIR-training/profile.  The options go to both configurations, for
# example -DPELLIK_NATIVE=ON or -DPELLIK_TESTS=OFF.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
build="${1:-$root/build/fast}"
[ $# -gt 0 ] && shift
case "$build" in /*) ;; *) build="$PWD/$build" ;; esac
training="$build-training"
profile="$training/profile"
jobs=$(nproc 2>/dev/null || echo 2)

if ! "${CXX:-c++}" -v 2>&1 | grep -q '^gcc version'; then
  echo "build-fast.sh: profile feedback needs g++; building without it" >&2
  cmake -S "$root" -B "$build" -DCMAKE_BUILD_TYPE=Release "$@" >/dev/null
  cmake --build "$build" -j"$jobs" >/dev/null
  exit 0
fi

# Step 1: the build that records its runs.  An old profile would not fit
# new sources, so the training always starts afresh.
rm -rf "$profile"
mkdir -p "$profile"
cmake -S "$root" -B "$training" -DCMAKE_BUILD_TYPE=Release "$@" -DPELLIK_PROFILE_USE= \
  -DPELLIK_PROFILE_GENERATE="$profile" >/dev/null
cmake --build "$training" -j"$jobs" --target pellik >/dev/null

# Step 2: the training, in a scratch folder (the program writes its log and
# game files where it runs).
scratch="$(mktemp -d "${TMPDIR:-/tmp}/pellik-training.XXXXXX")"
trap 'rm -rf "$scratch"' EXIT
(cd "$scratch" && "$training/pellik" >/dev/null <<'EOF'
bench
setboard r3k2r/p1ppqpb1/bn2pnp1/3PN3/1p2P3/2N2Q1p/PPPBBPPP/R3K2R w KQkq
perft 4
setboard rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq
perft 4
quit
EOF
)

# Step 3: the program, optimised with the profile; every file again, since
# the profile changed even where the sources did not.
cmake -S "$root" -B "$build" -DCMAKE_BUILD_TYPE=Release "$@" -DPELLIK_PROFILE_GENERATE= \
  -DPELLIK_PROFILE_USE="$profile" >/dev/null
cmake --build "$build" -j"$jobs" --clean-first >/dev/null
