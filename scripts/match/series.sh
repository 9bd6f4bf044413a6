#!/usr/bin/env bash
# Plays a series of matches, every opponent at every control in every mode,
# and prints their score lines together (each match's full table is in its
# own folder's summary.txt).
#
#   scripts/match/series.sh [--games N] [--jobs N] [--out DIR]
#       [--opponents "fairymax hoichess"] [--controls "40/10 10+0.1"] [--modes "xboard uci"]
#       [-- more options for match.sh]
set -euo pipefail
here="$(cd "$(dirname "$0")" && pwd)"
games=6
jobs=4
out="$here/../../out/series-$(date +%Y%m%d-%H%M%S)"
opponents="fairymax phalanx sjeng hoichess gnuchess"
controls="40/10 10+0.1 40/60"
modes="xboard uci"
extra=()
while [ $# -gt 0 ]; do
  case "$1" in
    --games) games="$2"; shift ;;
    --jobs) jobs="$2"; shift ;;
    --out) out="$2"; shift ;;
    --opponents) opponents="$2"; shift ;;
    --controls) controls="$2"; shift ;;
    --modes) modes="$2"; shift ;;
    --) shift; extra=("$@"); break ;;
    *) echo "series.sh: unknown argument $1" >&2; exit 2 ;;
  esac
  shift
done
mkdir -p "$out"
folders=()
for control in $controls; do
  for mode in $modes; do
    for opponent in $opponents; do
      folder="$out/$opponent-$mode-${control//\//in}"
      folders+=("$folder")
      "$here/match.sh" --opponent "$opponent" --mode "$mode" --control "$control" --games "$games" \
        --jobs "$jobs" --out "$folder" "${extra[@]+"${extra[@]}"}" >"$folder.log" 2>&1 ||
        echo "series.sh: the match in $folder failed (see $folder.log)" >&2
      sed -n '4p' "$folder/summary.txt" 2>/dev/null || true
    done
  done
done | {
  printf '%-12s %-6s %-8s %5s  %-9s %6s %8s  %9s %9s\n' opponent mode control games W-L-D score abnormal Pellik/mv opp/mv
  cat
}
echo
echo "abnormal ends:"
for folder in "${folders[@]}"; do
  grep -E '^  game [0-9]+: ' "$folder/summary.txt" 2>/dev/null | sed "s|^|  $(basename "$folder"):|" || true
done
