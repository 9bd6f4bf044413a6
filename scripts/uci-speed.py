#!/usr/bin/env python3
"""Speed of a UCI chess engine, for scripts/compare.sh.

  uci-speed.py perft ENGINE DEPTH FEN
      "go perft DEPTH" on FEN; prints "<leaf nodes> <seconds>", the time taken
      from sending "go" to the engine's count (its start-up not included).
  uci-speed.py search ENGINE MOVETIME HASH POSITIONS
      "go movetime MOVETIME" on every FEN of the file POSITIONS (one a line),
      each from a new game, with one thread, HASH megabytes of table, no book,
      no pondering and no time kept back for a front end ("Move Overhead" 0),
      as far as the engine offers these options.  Prints what was set, then
      one line per position from the engine's last "info ... nodes" report:
      its nodes, its time, its nodes per second and the time from "go" to
      "bestmove" as measured here; then
      "total <nodes> <seconds> <nodes per second> <seconds measured here>",
      the sums of the engine's own counts and times.
"""
import queue
import re
import subprocess
import sys
import threading
import time


class Engine:
    def __init__(self, path):
        self.process = subprocess.Popen([path], stdin=subprocess.PIPE, stdout=subprocess.PIPE,
                                        stderr=subprocess.DEVNULL, text=True, bufsize=1)
        # The engine's output is read all the time, so that it never waits
        # on a full pipe while it searches.
        self.lines = queue.Queue()
        threading.Thread(target=self.read, daemon=True).start()
        self.send("uci")
        self.options = [line for line in self.until("uciok") if line.startswith("option name ")]

    def read(self):
        for line in self.process.stdout:
            self.lines.put(line.strip())
        self.lines.put(None)

    def send(self, line):
        self.process.stdin.write(line + "\n")
        self.process.stdin.flush()

    def until(self, prefix):
        lines = []
        while True:
            line = self.lines.get()
            if line is None:
                raise SystemExit("engine ended before answering " + prefix)
            lines.append(line)
            if line.startswith(prefix):
                return lines

    def set(self, name, value):
        """Sets an option the engine offers; whether it did."""
        if any(line.startswith("option name %s type" % name) for line in self.options):
            self.send("setoption name %s value %s" % (name, value))
            return True
        return False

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


def search(path, movetime, hash_mb, positions):
    engine = Engine(path)
    wanted = [("Threads", 1), ("Number of Threads", 1), ("Hash", hash_mb), ("OwnBook", "false"),
              ("Ponder", "false"), ("Move Overhead", 0)]
    applied = [(name, value) for name, value in wanted if engine.set(name, value)]
    names = [name for name, _ in applied]
    missing = []
    if not any(name in names for name in ("Threads", "Number of Threads")):
        missing.append("threads")
    if "Hash" not in names:
        missing.append("Hash")
    print("settings", " ".join("%s=%s" % (name.replace(" ", "_"), value) for name, value in applied),
          ("(no option for: %s)" % ", ".join(missing)) if missing else "")
    engine.ready()
    total_nodes = total_ms = total_wall = 0.0
    for fen in (line.strip() for line in open(positions)):
        if not fen:
            continue
        engine.send("ucinewgame")
        engine.send("position fen " + fen)
        engine.ready()
        # "go infinite" and "stop" after the time: no engine's own time
        # management lengthens or shortens a search.
        start = time.monotonic()
        engine.send("go infinite")
        time.sleep(movetime / 1000.0)
        engine.send("stop")
        lines = engine.until("bestmove")
        wall = time.monotonic() - start
        reports = [line for line in lines if line.startswith("info") and " nodes " in line]
        if not reports:
            raise SystemExit("no node count from the engine for " + fen)
        last = reports[-1]
        nodes = int(re.search(r" nodes (\d+)", last).group(1))
        found = re.search(r" time (\d+)", last)
        ms = int(found.group(1)) if found else int(wall * 1000)
        nps = nodes * 1000 // max(ms, 1)
        print("  %10d nodes %6d ms %9d nps %6d ms measured  %s" % (nodes, ms, nps, wall * 1000, fen))
        total_nodes += nodes
        total_ms += ms
        total_wall += wall
    engine.quit()
    seconds = max(total_ms, 1) / 1000.0
    print("total", int(total_nodes), "%.3f" % seconds, int(total_nodes / seconds), "%.3f" % total_wall)


if __name__ == "__main__":
    if len(sys.argv) == 5 and sys.argv[1] == "perft":
        perft(sys.argv[2], int(sys.argv[3]), sys.argv[4])
    elif len(sys.argv) == 6 and sys.argv[1] == "search":
        search(sys.argv[2], int(sys.argv[3]), int(sys.argv[4]), sys.argv[5])
    else:
        raise SystemExit(__doc__)
