#!/usr/bin/env bash
# Installs what the match scripts need: xboard and Xvfb (the front end, run
# headless), polyglot (xboard's adapter for UCI programs), the opponents, node
# and the chess.js rules library (into scripts/match/node_modules).
#   scripts/match/setup.sh           everything (apt-get needs root)
#   scripts/match/setup.sh --node    chess.js only
# The self-play runner (selfplay.py) and the suite scripts (suite-score.py,
# branching.py) need python-chess, which Debian 12 does not package: they
# import it when it is installed, else from $PELLIK_PYTHON_CHESS, else from
# tools/python-chess beside the shared data ($PELLIK_DATA/../tools, or
# ../shared/tools beside the source folder); or: pip install chess.
set -euo pipefail
here="$(cd "$(dirname "$0")" && pwd)"
if [ "${1:-}" != "--node" ]; then
  apt-get install -y xboard xvfb polyglot fairymax phalanx sjeng hoichess gnuchess stockfish glaurung toga2 \
    nodejs npm
fi
if ! command -v npm >/dev/null; then
  echo "setup.sh: npm is missing: apt-get install npm" >&2
  exit 2
fi
cd "$here"
npm install --no-save --no-package-lock --prefix "$here" chess.js@1
node -e "require('$here/node_modules/chess.js'); console.log('chess.js ready')"
