#!/usr/bin/env bash
# Speed figures of the optimised program on this machine:
#   1. perft nodes per second: perft 6 from the initial position, perft 5 of Kiwipete;
#   2. search: nodes per second of the bench command;
#   3. evaluation: evaluations per second over a fixed set of positions;
#   4. start-up time and peak memory with the default settings, and time and
#      peak memory of "book create" on a large game file (when present).
#
#   scripts/bench.sh [--native] [--no-profile] [--runs N] [--build DIR]
#
# Each figure is the fastest of N runs (3); a run's time is its wall-clock
# time less the program's own start-up.  The game file is
# $PELLIK_DATA/games/tcec-standard-nocomments.pgn (PELLIK_DATA defaults to
# ../shared/data beside the source folder), read in place.
set -euo pipefail
source "$(dirname "$0")/speed-common.sh"

speed_build with-benchmarks
describe_machine
measure_startup
echo

# Step 1: perft.
echo "perft (nodes = every move made at every ply of the tree):"
for tree in "${perft_trees[@]}"; do
  IFS='|' read -r name board fen depth leaves <<<"$tree"
  pellik_perft "$board" "$depth"
  printf '  perft %s %-9s %11s nodes %8.3f s  %7s M nodes/s\n' "$depth" "$name" "$perft_nodes" \
    "$perft_seconds" "$(rate_m "$perft_nodes" "$perft_seconds")"
done

# Step 2: the bench command.
pellik_bench
echo
echo "search (bench command, three times in one run):"
printf '  %s nodes %8.3f s  %7s M nodes/s\n' "$bench_nodes" "$bench_seconds" "$(rate_m "$bench_nodes" "$bench_seconds")"
echo "  the program's own report of one bench: $bench_line"

# Step 3: evaluations per second (Google Benchmark).
echo
echo "evaluation (bench_evaluate; items = evaluations):"
if [ "$have_benchmarks" = yes ]; then
  # The fastest of the repetitions, like every other figure.
  "$build/bench_evaluate" --benchmark_min_time=1 --benchmark_repetitions="$runs" 2>/dev/null |
    awk '/^BM_/ && $1 !~ /_(mean|median|stddev|cv)$/ { for (i = 1; i <= NF; i++) if ($i ~ /^items_per_second=/) {
      v = $i; sub("items_per_second=", "", v); sub("/s", "", v)
      scale = 1; if (v ~ /k$/) scale = 1e3; if (v ~ /M$/) scale = 1e6; if (v ~ /G$/) scale = 1e9
      sub(/[kMG]$/, "", v)
      if (!($1 in best)) order[n++] = $1
      if (v * scale > best[$1]) best[$1] = v * scale } }
      END { for (k = 0; k < n; k++) printf "  %-26s %8.2f M evaluations/s\n", order[k], best[order[k]] / 1e6 }'
else
  echo "  skipped (needs Google Benchmark: apt-get install libbenchmark-dev)"
fi

# Step 4: start-up and memory.
echo
echo "start-up and memory (default settings):"
printf '  start-up and quit: %.1f ms (fastest of %d)\n' "$(awk -v s="$startup" 'BEGIN { print s * 1000 }')" \
  "$((runs > 10 ? runs : 10))"
printf 'info\nquit\n' >"$scratch/info.in"
run_pellik "$scratch/info.in"
hash_words=$(awk '/^hash table memory|king hash table memory|pawn hash table memory/ { for (i = 1; i <= NF; i++) if ($i ~ /^[0-9]+$/) s += $i } END { print s + 0 }' "$scratch/out")
static_bytes=$(size "$pellik" 2>/dev/null | awk 'NR == 2 { print $2 + $3 }')
static_bytes=${static_bytes:-0}
if [ -x /usr/bin/time ]; then
  (cd "$scratch/run" && /usr/bin/time -f '%M' -o "$scratch/rss" "$pellik" quit >/dev/null 2>&1)
  peak_kb=$(tail -1 "$scratch/rss")
  awk -v s="$static_bytes" -v h="$hash_words" -v p="$peak_kb" 'BEGIN {
    printf "  tables: %.2f MB fixed (data and bss) + %.2f MB hash tables = %.2f MB\n", s / 1048576, h * 8 / 1048576, (s + h * 8) / 1048576
    printf "  peak resident memory: %.2f MB\n", p / 1024 }'
else
  echo "  (peak memory needs /usr/bin/time)"
fi

games="$data/games/tcec-standard-nocomments.pgn"
echo
if [ -r "$games" ] && [ -x /usr/bin/time ]; then
  echo "book create from $(basename "$games") ($(du -m "$games" | cut -f1) MB):"
  mkdir -p "$scratch/book"
  printf 'book create %s\nquit\n' "$games" >"$scratch/book.in"
  start=$(now_ns)
  (cd "$scratch/book" && /usr/bin/time -f '%M %U %S' -o "$scratch/rss" "$pellik" <"$scratch/book.in" >"$scratch/out" 2>&1)
  end=$(now_ns)
  read -r kb user sys <"$scratch/rss"
  grep -E '^(parsed|book contains)' "$scratch/out" | sed 's/^/  /'
  awk -v a="$start" -v b="$end" -v k="$kb" -v u="$user" -v s="$sys" 'BEGIN {
    printf "  %.2f s elapsed (%.2f s processor), peak resident memory %.2f MB\n", (b - a) / 1e9, u + s, k / 1024 }'
else
  echo "book create: skipped ($games not found)"
fi
