#!/usr/bin/env python3
"""Speed of a UCI chess engine, for scripts/compare.sh.

  uci-speed.py perft ENGINE DEPTH FEN
      "go perft DEPTH" on FEN; prints "<leaf nodes> <seconds>", the time taken
      from sending "go" to the engine's count (its start-up not included).
  uci-speed.py search ENGINE MOVETIME POSITIONS
      "go movetime MOVETIME" on every FEN of the file POSITIONS (one a line),
      single-threaded, without the engine's own book; prints one line per
      position from the engine's last "info ... nps" report, then
      "total <nodes> <seconds> <nodes per second>".
"""
import re
import subprocess
import sys
import time


class Engine:
    def __init__(self, path):
        self.process = subprocess.Popen([path], stdin=subprocess.PIPE, stdout=subprocess.PIPE,
                                        stderr=subprocess.DEVNULL, text=True, bufsize=1)
        self.send("uci")
        self.options = [line for line in self.until("uciok") if line.startswith("option name ")]

    def send(self, line):
        self.process.stdin.write(line + "\n")
        self.process.stdin.flush()

    def until(self, prefix):
        lines = []
        while True:
            line = self.process.stdout.readline()
            if not line:
                raise SystemExit("engine ended before answering " + prefix)
            line = line.strip()
            lines.append(line)
            if line.startswith(prefix):
                return lines

    def set(self, name, value):
        if any(line.startswith("option name %s type" % name) for line in self.options):
            self.send("setoption name %s value %s" % (name, value))

    def ready(self):
        self.send("isready")
        self.until("readyok")

    def quit(self):
        self.send("quit")
        self.process.wait(timeout=30)


def perft(path, depth, fen):
    engine = Engine(path)
    engine.set("Threads", 1)
    engine.send("position fen " + fen)
    engine.ready()
    start = time.monotonic()
    engine.send("go perft %d" % depth)
    lines = engine.until("Nodes searched")
    seconds = time.monotonic() - start
    engine.quit()
    nodes = int(re.search(r"(\d+)", lines[-1]).group(1))
    print(nodes, "%.6f" % seconds)


def search(path, movetime, positions):
    engine = Engine(path)
    engine.set("Threads", 1)
    engine.set("OwnBook", "false")
    engine.set("Ponder", "false")
    engine.ready()
    total_nodes = total_ms = 0
    for fen in (line.strip() for line in open(positions)):
        if not fen:
            continue
        engine.send("ucinewgame")
        engine.send("position fen " + fen)
        engine.ready()
        engine.send("go movetime %d" % movetime)
        reports = [line for line in engine.until("bestmove") if " nps " in line and " nodes " in line]
        if not reports:
            continue
        last = reports[-1]
        nodes = int(re.search(r" nodes (\d+)", last).group(1))
        nps = int(re.search(r" nps (\d+)", last).group(1))
        found = re.search(r" time (\d+)", last)
        ms = int(found.group(1)) if found else (nodes * 1000 // nps if nps else 0)
        print("  %10d nodes %6d ms %9d nps  %s" % (nodes, ms, nps, fen))
        total_nodes += nodes
        total_ms += ms
    engine.quit()
    seconds = max(total_ms, 1) / 1000.0
    print("total", total_nodes, "%.3f" % seconds, int(total_nodes / seconds))


if __name__ == "__main__":
    if len(sys.argv) == 5 and sys.argv[1] == "perft":
        perft(sys.argv[2], int(sys.argv[3]), sys.argv[4])
    elif len(sys.argv) == 5 and sys.argv[1] == "search":
        search(sys.argv[2], int(sys.argv[3]), sys.argv[4])
    else:
        raise SystemExit(__doc__)
