#!/usr/bin/env bash
# Pellik's speed against other chess programs on equal work, measured in the
# same run:
#   - perft: the time Pellik and stockfish ("go perft") take for the same
#     trees (perft 6 of the initial position, perft 5 of Kiwipete);
#   - search: the nodes per second of Pellik, glaurung, toga2 and stockfish,
#     each searching the same positions (those of Pellik's bench) for the same
#     time ("go movetime", 1000 ms each), single-threaded, with the same table
#     size (Hash 16 MB), no book and no pondering, all through UCI.
#
#   scripts/compare.sh [--native] [--no-profile] [--runs N] [--build DIR] [--movetime MS] [--hash MB]
#
# Every program makes N passes (3), the passes of all programs taken in turn
# so that each sees the same spells of load, and its fastest pass counts.
# The peers are the Debian packages (scripts/install-deps.sh compare installs
# them); a missing one is skipped.  Absolute figures vary with the machine's
# load; the ratios from one run are what counts.
set -euo pipefail
source "$(dirname "$0")/speed-common.sh"
movetime=1000
hash_mb=16
set -- "${speed_args[@]+"${speed_args[@]}"}"
while [ $# -gt 0 ]; do
  case "$1" in
    --movetime) movetime="$2"; shift ;;
    --hash) hash_mb="$2"; shift ;;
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
echo "load:      $(cut -d' ' -f1-3 /proc/loadavg 2>/dev/null) (1, 5 and 15 minutes) at the start"
measure_startup
printf 'start-up:  %.1f ms to start and quit (the fastest of 10; taken off the perft times)\n' \
  "$(awk -v s="$startup" 'BEGIN { print s * 1000 }')"
echo

# Step 1: perft against stockfish, the runs of the two programs taken in
# turn so that both see the same spells of load; the fastest of each counts.
# Both walk the same tree and find the same leaves; Pellik makes every move
# of it, the last ply's included, where stockfish counts the moves of the
# last ply without making them.
stockfish=$(find_peer stockfish)
echo "perft: the same tree for both, the fastest of $runs runs each; speed = the tree's leaves"
echo "(the published count) over the time.  Pellik makes every move of the tree (moves made/s"
echo "counts them all); stockfish counts the moves of the last ply without making them."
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
    [ "$nodes" = "$leaves" ] || echo "  (stockfish counted $nodes leaves of perft $depth $name, not $leaves)"
    if [ -z "$theirs_best" ] || awk -v a="$seconds" -v b="$theirs_best" 'BEGIN { exit !(a < b) }'; then
      theirs_best=$seconds
    fi
  done
  printf '  perft %s %-9s Pellik    %7.3f s %7s M leaves/s  (%s M moves made/s)\n' "$depth" "$name" \
    "$mine_best" "$(rate_m "$leaves" "$mine_best")" "$(rate_m "$perft_nodes" "$mine_best")"
  if [ -n "$stockfish" ]; then
    printf '  perft %s %-9s stockfish %7.3f s %7s M leaves/s   Pellik / stockfish = %s\n' "$depth" "$name" \
      "$theirs_best" "$(rate_m "$leaves" "$theirs_best")" "$(ratio "$theirs_best" "$mine_best")"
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
positions=$(wc -l <"$scratch/positions")
if [ "$positions" -eq 0 ]; then
  echo "no bench positions found in src/search/bench.cpp" >&2
  exit 1
fi
# Every program searches every position in a pass; pass after pass the
# programs take turns, and the fastest pass of each counts.  Pellik runs in a
# folder of its own, where it writes its log and game files.
programs=(Pellik)
paths=("$pellik")
for peer in glaurung toga2 stockfish; do
  path=$(find_peer "$peer")
  [ -n "$path" ] || continue
  programs+=("$peer")
  paths+=("$path")
done
mkdir -p "$scratch/uci"
declare -A best_nps
for ((i = 0; i < runs; i++)); do
  for ((p = 0; p < ${#programs[@]}; p++)); do
    program=${programs[$p]}
    (cd "$scratch/uci" && python3 "$helper" search "${paths[$p]}" "$movetime" "$hash_mb" "$scratch/positions") \
      >"$scratch/pass.out"
    read -r _ _ _ pass_nps _ < <(grep '^total' "$scratch/pass.out")
    if [ "$pass_nps" -gt "${best_nps[$program]:-0}" ]; then
      best_nps[$program]=$pass_nps
      cp "$scratch/pass.out" "$scratch/$program.out"
    fi
  done
done
# The positions that every program searched for the whole time (its own
# clock at 90% of it or more) give the main figure: a program that stops
# early, having found a mate or a draw, did less work there.
per_position() { grep -E '^ +[0-9]+ nodes ' "$scratch/$1.out" | awk '{ print $1, $3 }'; }
for program in "${programs[@]}"; do per_position "$program" >"$scratch/$program.positions"; done
: >"$scratch/whole"
for ((k = 1; k <= positions; k++)); do
  whole=yes
  for program in "${programs[@]}"; do
    ms=$(sed -n "${k}p" "$scratch/$program.positions" | cut -d' ' -f2)
    [ -n "$ms" ] && [ "$ms" -ge $((movetime * 9 / 10)) ] || whole=no
  done
  [ "$whole" = no ] || echo "$k" >>"$scratch/whole"
done
whole_count=$(wc -l <"$scratch/whole")
# rate_over PROGRAM: nodes per second over the positions of $scratch/whole.
rate_over() {
  awk 'NR == FNR { keep[$1] = 1; next } (FNR in keep) { n += $1; t += $2 } END { printf "%d %d %d\n", n, t, (t > 0 ? n * 1000 / t : 0) }' \
    "$scratch/whole" "$scratch/$1.positions"
}

echo
echo "search: the $positions bench positions, each searched for $movetime ms (go infinite, then stop)"
echo "from a new game, with Hash $hash_mb MB, one thread, no book and no pondering, through UCI;"
echo "the fastest of $runs passes each.  Nodes and time are each program's own count and clock"
echo "in its last report of every search (what counts as a node differs between programs)."
echo "The options each program was given:"
for program in "${programs[@]}"; do
  printf '  %-10s %s\n' "$program" "$(sed -n 's/^settings //p' "$scratch/$program.out")"
done
echo "Nodes per second over the $whole_count positions that every program searched for the whole time:"
read -r _ _ mine_nps < <(rate_over Pellik)
fastest_classic=0
for program in "${programs[@]}"; do
  read -r nodes ms nps < <(rate_over "$program")
  line=$(printf '  %-10s %6.2f M nodes/s  (%s nodes in %.3f s)' "$program" \
    "$(awk -v n="$nps" 'BEGIN { print n / 1e6 }')" "$nodes" "$(awk -v t="$ms" 'BEGIN { print t / 1000 }')")
  if [ "$program" != Pellik ]; then
    line+="   Pellik / $program = $(ratio "$mine_nps" "$nps")"
    if [ "$program" != stockfish ] && [ "$nps" -gt "$fastest_classic" ]; then fastest_classic=$nps; fi
  fi
  echo "$line"
done
if [ "$fastest_classic" -gt 0 ]; then
  echo "  Pellik / the faster of glaurung and toga2 = $(ratio "$mine_nps" "$fastest_classic")"
fi
echo "Over all $positions positions, each program's nodes over its own time (a program that stopped"
echo "early counts only the time it searched):"
read -r _ _ _ all_mine _ < <(grep '^total' "$scratch/Pellik.out")
for program in "${programs[@]}"; do
  read -r _ nodes seconds nps measured < <(grep '^total' "$scratch/$program.out")
  line=$(printf '  %-10s %6.2f M nodes/s  (%s nodes in %s s of %s s)' "$program" \
    "$(awk -v n="$nps" 'BEGIN { print n / 1e6 }')" "$nodes" "$seconds" "$measured")
  [ "$program" = Pellik ] || line+="   Pellik / $program = $(ratio "$all_mine" "$nps")"
  echo "$line"
done
echo "(stockfish evaluates with a neural network: it is built to search fewer, costlier nodes.)"
echo "load:      $(cut -d' ' -f1-3 /proc/loadavg 2>/dev/null) (1, 5 and 15 minutes) at the end"
