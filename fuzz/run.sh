#!/usr/bin/env bash
# Runs every fuzz target for a bounded time and fails when one finds a fault.
#
#   fuzz/run.sh [build-dir] [seconds-per-target] [parallel-jobs]
#
# build-dir defaults to build-fuzz (configured with -DPELLIK_FUZZ=ON and
# clang, see fuzz/CMakeLists.txt) and is built first; seconds default to 60
# and jobs to 1 (each target runs with that many workers).  Each target starts
# from its seed corpus in fuzz/corpus/<target>; what it learns goes to a
# working corpus under <build-dir>/fuzz-corpus/<target> (kept between runs),
# faults to <build-dir>/fuzz-findings/<target>, logs to
# <build-dir>/fuzz-logs/<target>.log.  Set PELLIK_FUZZ_TARGETS to run only
# some targets, e.g. PELLIK_FUZZ_TARGETS="epd setboard".
set -euo pipefail
here="$(cd "$(dirname "$0")" && pwd)"
root="$(dirname "$here")"
build="$(cd "${1:-$root/build-fuzz}" 2>/dev/null && pwd || echo "${1:-$root/build-fuzz}")"
seconds="${2:-60}"
jobs="${3:-1}"
targets="${PELLIK_FUZZ_TARGETS:-console setboard input_move epd book_file book_text}"

if [ ! -f "$build/CMakeCache.txt" ]; then
  cmake -S "$root" -B "$build" -DCMAKE_CXX_COMPILER=clang++ -DCMAKE_BUILD_TYPE=Debug \
    -DPELLIK_FUZZ=ON -DPELLIK_TESTS=OFF >/dev/null
fi
cmake --build "$build" --target fuzz_targets -j"$(nproc 2>/dev/null || echo 2)" >/dev/null

# A run longer than ten seconds is a hang.  The console target ends its own
# runs after ten seconds (see console.cpp); its limit only catches the rest.
timeout_of() {
  case "$1" in
    console) echo 20 ;;
    *) echo 10 ;;
  esac
}

# Longest input per target: a book file needs its 128 KB index.
max_len() {
  case "$1" in
    book_file) echo 262144 ;;
    console) echo 16384 ;;
    *) echo 8192 ;;
  esac
}

status=0
for target in $targets; do
  binary="$build/fuzz/fuzz_$target"
  corpus="$build/fuzz-corpus/$target"
  findings="$build/fuzz-findings/$target"
  logs="$build/fuzz-logs"
  mkdir -p "$corpus" "$findings" "$logs"
  # The console target forks a child per input; the fuzzer's memory watch
  # would be a second thread at every fork (a child can then inherit a held
  # lock), and the child's memory is limited by the sanitizer instead.
  if [ "$target" = console ]; then memory=0; else memory=4096; fi
  args=(-max_total_time="$seconds" -max_len="$(max_len "$target")" -timeout="$(timeout_of "$target")"
        -rss_limit_mb="$memory" -malloc_limit_mb="$memory" -artifact_prefix="$findings/" -print_final_stats=1)
  [ -f "$here/dict/$target.dict" ] && args+=(-dict="$here/dict/$target.dict")
  if [ "$jobs" -gt 1 ]; then
    args+=(-fork="$jobs" -ignore_crashes=1 -ignore_timeouts=1 -ignore_ooms=1)
  fi
  echo "fuzzing $target for ${seconds}s ..."
  if "$binary" "${args[@]}" "$corpus" "$here/corpus/$target" >"$logs/$target.log" 2>&1; then
    runs=$(grep -o 'stat::number_of_executed_units: *[0-9]*' "$logs/$target.log" | grep -o '[0-9]*$' | tail -1)
    echo "  $target: ${runs:-?} inputs, no fault"
  else
    echo "  $target: FAULT, see $logs/$target.log and $findings"
    tail -n 40 "$logs/$target.log"
    status=1
  fi
  # Fork mode keeps going after a fault; a finding still fails the run.
  if ls "$findings"/crash-* "$findings"/timeout-* "$findings"/leak-* "$findings"/oom-* >/dev/null 2>&1; then
    echo "  $target: findings in $findings:"
    ls "$findings"
    status=1
  fi
done
exit $status
