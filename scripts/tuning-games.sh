#!/usr/bin/env bash
# Self-play games of Pellik for the evaluation tuner (tools/tuner): many
# games at a short control from random lines of the shared opening
# collection, each line played with both colours.  The games stay out of
# the repository.
#
#   scripts/tuning-games.sh OUT GAMES [CONTROL] [JOBS] [SEED] [selfplay options...]
#
# OUT is the folder selfplay.py writes (its games.pgn is the tuner's input),
# CONTROL "B+I" seconds and increment (default 1+0.01), JOBS games at once
# (default 6), SEED chooses the openings (default 1).  Further options go to
# scripts/match/selfplay.py, e.g. --a-option Tuned=true --b-option Tuned=true
# for games of the fitted values, or --a PROGRAM for another build.
# Example (about 600 games in five minutes on six cores):
#   nice scripts/tuning-games.sh /work/data-tuned/self1 600
#   pellik-tuner GAMES.pgn /work/data-tuned/self1/games.pgn
set -euo pipefail
cd "$(dirname "$0")/.."
if [ $# -lt 2 ]; then
  sed -n '2,18p' "$0" >&2
  exit 2
fi
out=$1
games=$2
control=${3:-1+0.01}
jobs=${4:-6}
seed=${5:-1}
shift $(($# < 5 ? $# : 5))
exec python3 scripts/match/selfplay.py --games "$games" --control "$control" --jobs "$jobs" --seed "$seed" \
  --quiet --event "Pellik tuning games" --out "$out" "$@"
