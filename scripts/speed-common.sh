# Shared by scripts/bench.sh and scripts/compare.sh (sourced, not run):
# building the optimised program, timing runs of it in a scratch folder, and
# describing the machine.
#
# Options understood by both scripts:
#   --native      build for this machine's processor (PELLIK_NATIVE)
#   --no-profile  build without profile feedback (scripts/build-fast.sh)
#   --runs N      repeat every timed run N times and keep the fastest (3)
#   --build DIR   build folder (build/speed, or build/speed-native)

root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
native=OFF
profile=ON
runs=3
build=""
speed_args=()
while [ $# -gt 0 ]; do
  case "$1" in
    --native) native=ON ;;
    --no-profile) profile=OFF ;;
    --runs) runs="$2"; shift ;;
    --build) build="$2"; shift ;;
    *) speed_args+=("$1") ;;
  esac
  shift
done
if [ -z "$build" ]; then
  build="$root/build/speed"
  [ "$native" = ON ] && build="$root/build/speed-native"
fi
pellik="$build/pellik"
data="${PELLIK_DATA:-$root/../shared/data}"
scratch="$(mktemp -d "${TMPDIR:-/tmp}/pellik-speed.XXXXXX")"
trap 'rm -rf "$scratch"' EXIT

# The program and the benchmark programs, optimised (Release: link-time
# optimisation, no position-independent code, and unless --no-profile the
# profile feedback of scripts/build-fast.sh), without the tests.
# With "with-benchmarks" also bench_evaluate, when Google Benchmark is
# installed (`have_benchmarks` tells).
speed_build() {
  local jobs bench_option=-DPELLIK_BENCH=OFF targets=(--target pellik)
  jobs=$(nproc 2>/dev/null || echo 2)
  have_benchmarks=no
  if [ "${1:-}" = with-benchmarks ] &&
    cmake -S "$root" -B "$build" -DCMAKE_BUILD_TYPE=Release -DPELLIK_TESTS=OFF \
      -DPELLIK_BENCH=ON -DPELLIK_NATIVE="$native" >/dev/null 2>&1; then
    have_benchmarks=yes
    bench_option=-DPELLIK_BENCH=ON
    targets+=(bench_evaluate)
  fi
  if [ "$profile" = ON ]; then
    "$root/scripts/build-fast.sh" "$build" -DPELLIK_TESTS=OFF "$bench_option" -DPELLIK_NATIVE="$native"
    return
  fi
  cmake -S "$root" -B "$build" -DCMAKE_BUILD_TYPE=Release -DPELLIK_TESTS=OFF "$bench_option" \
    -DPELLIK_NATIVE="$native" -DPELLIK_PROFILE_GENERATE= -DPELLIK_PROFILE_USE= >/dev/null
  cmake --build "$build" -j"$jobs" "${targets[@]}" >/dev/null
}

# Nanoseconds since the epoch.
now_ns() { date +%s%N; }

# run_pellik FILE: runs the program in a fresh scratch folder (it writes its
# log and game files there) with FILE as its input; its output goes to
# $scratch/out and its wall time in seconds to the variable `elapsed`.
run_pellik() {
  local dir="$scratch/run"
  rm -rf "$dir"
  mkdir -p "$dir"
  local start end
  start=$(now_ns)
  (cd "$dir" && "$pellik" <"$1" >"$scratch/out" 2>&1)
  end=$(now_ns)
  elapsed=$(awk -v a="$start" -v b="$end" 'BEGIN { printf "%.6f", (b - a) / 1e9 }')
}

# best_pellik FILE: the fastest of $runs runs; sets `best` (seconds) and
# leaves the output of the last run in $scratch/out.
best_pellik() {
  best=""
  local i
  for ((i = 0; i < runs; i++)); do
    run_pellik "$1"
    if [ -z "$best" ] || awk -v a="$elapsed" -v b="$best" 'BEGIN { exit !(a < b) }'; then best=$elapsed; fi
  done
}

# The fastest start-and-quit of the program, in seconds (`startup`).
measure_startup() {
  printf 'quit\n' >"$scratch/quit.in"
  local saved=$runs
  runs=$((runs > 10 ? runs : 10))
  best_pellik "$scratch/quit.in"
  runs=$saved
  startup=$best
}

# rate COUNT SECONDS: COUNT per second in millions, two decimals.
rate_m() { awk -v n="$1" -v t="$2" 'BEGIN { if (t <= 0) t = 1e-9; printf "%.2f", n / t / 1e6 }'; }
# ratio A B: A / B, two decimals.
ratio() { awk -v a="$1" -v b="$2" 'BEGIN { if (b <= 0) { print "n/a"; exit } printf "%.2f", a / b }'; }
# net SECONDS: a run's time less the program's own start-up, never below 1 ms.
net() { awk -v t="$1" -v s="$startup" 'BEGIN { d = t - s; if (d < 0.001) d = 0.001; printf "%.6f", d }'; }

describe_machine() {
  local cpu
  cpu=$(awk -F': ' '/^model name/ { print $2; exit }' /proc/cpuinfo 2>/dev/null)
  [ -n "$cpu" ] || cpu=$(uname -m)
  echo "machine:   $cpu, $(nproc 2>/dev/null || echo '?') processors, $(uname -sr)"
  echo "compiler:  $(${CXX:-c++} --version 2>/dev/null | head -1)"
  echo "build:     $build (Release, link-time optimised, profile feedback=$profile, native=$native)"
  echo "date:      $(date -u '+%Y-%m-%d %H:%M UTC'), best of $runs runs"
}

# The perft trees measured by both scripts: name, board for setboard, FEN,
# depth, published count of the leaves.
perft_trees=(
  "initial|rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq|rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1|6|119060324"
  "Kiwipete|r3k2r/p1ppqpb1/bn2pnp1/3PN3/1p2P3/2N2Q1p/PPPBBPPP/R3K2R w KQkq|r3k2r/p1ppqpb1/bn2pnp1/3PN3/1p2P3/2N2Q1p/PPPBBPPP/R3K2R w KQkq - 0 1|5|193690690"
)

# pellik_perft BOARD DEPTH: the fastest perft run; sets `perft_nodes` (the
# program's count: every move made at every ply) and `perft_seconds` (net).
pellik_perft() {
  printf 'setboard %s\nperft %s\nquit\n' "$1" "$2" >"$scratch/perft.in"
  best_pellik "$scratch/perft.in"
  perft_nodes=$(sed -n 's/.*total moves=\([0-9]*\).*/\1/p' "$scratch/out" | tail -1)
  perft_seconds=$(net "$best")
}

# pellik_bench: the bench command three times in one run; sets
# `bench_nodes` (all three), `bench_seconds` (net) and `bench_line` (the
# program's own report of the last one).
pellik_bench() {
  printf 'bench\nbench\nbench\nquit\n' >"$scratch/bench.in"
  best_pellik "$scratch/bench.in"
  bench_nodes=$(sed -n 's/.*bench: \([0-9]*\) nodes.*/\1/p' "$scratch/out" | awk '{ s += $1 } END { print s + 0 }')
  bench_line=$(grep -o 'bench: .*' "$scratch/out" | tail -1)
  bench_seconds=$(net "$best")
}
