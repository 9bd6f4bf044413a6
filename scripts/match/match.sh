#!/usr/bin/env bash
# Plays a match of Pellik against one of Debian's chess programs through
# xboard (headless, under Xvfb) and prints the score table; see match.py.
#   scripts/match/match.sh --opponent fairymax --games 6 --control 40/10 --mode xboard --jobs 4
# "match.sh selfplay ..." plays two UCI programs through pipes instead (selfplay.py):
#   scripts/match/match.sh selfplay --a-option Selective=true --games 400 --jobs 6
set -euo pipefail
here="$(cd "$(dirname "$0")" && pwd)"
python=""
for candidate in python3 /usr/bin/python3; do
  if command -v "$candidate" >/dev/null 2>&1; then python="$candidate"; break; fi
done
if [ -z "$python" ]; then
  echo "match.sh: python3 is missing: apt-get install python3" >&2
  exit 2
fi
if [ "${1:-}" = "selfplay" ]; then
  shift
  exec "$python" "$here/selfplay.py" "$@"
fi
exec "$python" "$here/match.py" "$@"
