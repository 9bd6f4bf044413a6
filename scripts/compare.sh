#!/usr/bin/env bash
# Pellik's speed against other chess programs, measured in the same run:
#   - perft: Pellik's nodes per second against stockfish's "go perft" on the
#     same trees (perft 6 of the initial position, perft 5 of Kiwipete);
#   - search: the nodes per second of Pellik's bench command against those
#     that glaurung, toga2 and stockfish report for a single-threaded search
#     of the bench positions, each for a fixed time ("go movetime").
#
#   scripts/compare.sh [--native] [--runs N] [--build DIR] [--movetime MS]
#
# Every figure is the fastest of N runs (3), the runs of Pellik and of a peer
# taken in turn; a peer's run is one search of every position.
# The peers are the Debian packages (apt-get install stockfish glaurung
# toga2); a missing one is skipped.  Pellik counts every move made at every
# ply of a perft tree, stockfish the leaves; each rate is its program's own
# count over its own time.  Absolute figures vary with the machine's load; the
# ratios from one run are what counts.
set -euo pipefail
source "$(dirname "$0")/speed-common.sh"
movetime=1000
set -- "${speed_args[@]+"${speed_args[@]}"}"
while [ $# -gt 0 ]; do
  case "$1" in
    --movetime) movetime="$2"; shift ;;
    *) echo "unknown argument $1" >&2; exit 2 ;;
  esac
  shift
done
if ! command -v python3 >/dev/null; then
  echo "compare.sh needs python3 to talk to the other programs" >&2
  exit 1
fi
helper="$root/scripts/uci-speed.py"

find_peer() {
  command -v "$1" 2>/dev/null || { [ -x "/usr/games/$1" ] && echo "/usr/games/$1"; } || true
}

speed_build
describe_machine
for peer in stockfish glaurung toga2; do
  path=$(find_peer "$peer")
  echo "peer:      $peer ${path:-(not installed, skipped)}"
done
measure_startup
echo

# Step 1: perft against stockfish, the runs of the two programs taken in
# turn so that both see the same spells of load; the fastest of each counts.
stockfish=$(find_peer stockfish)
echo "perft (Pellik: every move made at every ply; stockfish: the leaves):"
for tree in "${perft_trees[@]}"; do
  IFS='|' read -r name board fen depth leaves <<<"$tree"
  mine_best="" theirs_best=""
  for ((i = 0; i < runs; i++)); do
    saved=$runs
    runs=1
    pellik_perft "$board" "$depth"
    runs=$saved
    if [ -z "$mine_best" ] || awk -v a="$perft_seconds" -v b="$mine_best" 'BEGIN { exit !(a < b) }'; then
      mine_best=$perft_seconds
    fi
    [ -n "$stockfish" ] || continue
    read -r nodes seconds < <(python3 "$helper" perft "$stockfish" "$depth" "$fen")
    if [ -z "$theirs_best" ] || awk -v a="$seconds" -v b="$theirs_best" 'BEGIN { exit !(a < b) }'; then
      theirs_best=$seconds
      theirs_nodes=$nodes
    fi
  done
  mine=$(rate_m "$perft_nodes" "$mine_best")
  printf '  perft %s %-9s Pellik    %11s nodes %8.3f s %8s M/s\n' "$depth" "$name" "$perft_nodes" "$mine_best" "$mine"
  if [ -n "$stockfish" ]; then
    theirs=$(rate_m "$theirs_nodes" "$theirs_best")
    printf '  perft %s %-9s stockfish %11s nodes %8.3f s %8s M/s   ratio %s\n' "$depth" "$name" "$theirs_nodes" \
      "$theirs_best" "$theirs" "$(ratio "$mine" "$theirs")"
  fi
done

# Step 2: search speed.  The bench positions, as FEN, from the bench itself.
python3 - "$root/src/search/bench.cpp" >"$scratch/positions" <<'EOF'
import re, sys
text = open(sys.argv[1]).read()
for board, number in re.findall(r'\{"([^"]+)", (\d+)\}', text):
    parts = board.split()
    side = parts[1] if len(parts) > 1 else "w"
    castling = parts[2] if len(parts) > 2 else "-"
    print(parts[0], side, castling, "-", 0, number)
EOF
# Each peer searches the positions N times, its fastest pass counting, and
# Pellik's bench runs before every pass and once more at the end; the
# fastest of those counts for Pellik.
fastest_bench() {
  local saved=$runs
  runs=1
  pellik_bench
  runs=$saved
  if [ -z "${best_bench:-}" ] || awk -v a="$bench_seconds" -v b="$best_bench" 'BEGIN { exit !(a < b) }'; then
    best_bench=$bench_seconds
  fi
}
peers=()
for peer in glaurung toga2 stockfish; do
  path=$(find_peer "$peer")
  [ -n "$path" ] || continue
  best_pass=0
  for ((i = 0; i < runs; i++)); do
    fastest_bench
    python3 "$helper" search "$path" "$movetime" "$scratch/positions" >"$scratch/pass.out"
    read -r _ _ _ pass_nps < <(grep '^total' "$scratch/pass.out")
    if [ "$pass_nps" -gt "$best_pass" ]; then
      best_pass=$pass_nps
      cp "$scratch/pass.out" "$scratch/$peer.out"
    fi
  done
  peers+=("$peer")
done
fastest_bench
mine_nps=$(awk -v n="$bench_nodes" -v t="$best_bench" 'BEGIN { printf "%d", n / t }')
echo
echo "search ($(wc -l <"$scratch/positions") bench positions; peers: go movetime $movetime, one thread, no book):"
printf '  %-10s %12d nodes/s  (bench: %s nodes in %.3f s)\n' Pellik "$mine_nps" "$bench_nodes" "$best_bench"
fastest_classic=0
for peer in "${peers[@]+"${peers[@]}"}"; do
  read -r _ nodes seconds nps < <(grep '^total' "$scratch/$peer.out")
  printf '  %-10s %12d nodes/s  (%s nodes in %s s)   Pellik / %s = %s\n' "$peer" "$nps" "$nodes" "$seconds" \
    "$peer" "$(ratio "$mine_nps" "$nps")"
  if [ "$peer" != stockfish ] && [ "$nps" -gt "$fastest_classic" ]; then fastest_classic=$nps; fi
done
if [ "$fastest_classic" -gt 0 ]; then
  echo "  Pellik / fastest of glaurung and toga2 = $(ratio "$mine_nps" "$fastest_classic")"
fi
