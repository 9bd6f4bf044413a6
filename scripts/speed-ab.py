#!/usr/bin/env python3
"""Search speed of two or more builds of Pellik on the same work, fine-grained
so that a difference of a few per cent shows through the load of a shared
machine.

  scripts/speed-ab.py [--depth D] [--hash MB] [--rounds N] [--positions LIST]
                      [--prefix COMMAND] PROGRAM...

Every program runs side by side in a scratch folder of its own, talking UCI.
In every round each program searches each position of the bench (those of
src/search/bench.cpp, or the ones LIST numbers, from 1) to depth D (9) with
Hash MB (16) and no book, from a new game; the programs take turns position
by position, in alternating order.  For every program and position the
fastest of the N rounds (3) counts, measured from "go" to "bestmove".  Prints
for each program its nodes (the same for builds that search alike), the sum
of its fastest times, its rate, and the rate relative to the first program.

--prefix runs each program under COMMAND, for example
  --rounds 1 --prefix 'valgrind --tool=callgrind --callgrind-out-file=/dev/null'
which makes valgrind count the instructions of the whole run (start-up and
the table of the given size included) when the program ends.
"""
import argparse
import os
import re
import shlex
import subprocess
import sys
import tempfile
import time

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))


def bench_positions():
    text = open(os.path.join(ROOT, "src", "search", "bench.cpp")).read()
    fens = []
    for board, number in re.findall(r'\{"([^"]+)", (\d+)\}', text):
        parts = board.split()
        side = parts[1] if len(parts) > 1 else "w"
        castling = parts[2] if len(parts) > 2 else "-"
        fens.append("%s %s %s - 0 %s" % (parts[0], side, castling, number))
    return fens


class Program:
    def __init__(self, command, folder, hash_mb):
        self.process = subprocess.Popen(command, stdin=subprocess.PIPE, stdout=subprocess.PIPE,
                                        text=True, cwd=folder)
        self.send("uci")
        self.until("uciok")
        self.send("setoption name Hash value %d" % hash_mb)
        self.send("setoption name OwnBook value false")
        self.send("isready")
        self.until("readyok")

    def send(self, line):
        self.process.stdin.write(line + "\n")
        self.process.stdin.flush()

    def until(self, prefix):
        lines = []
        while True:
            line = self.process.stdout.readline()
            if not line:
                sys.exit("a program ended before answering " + prefix)
            lines.append(line)
            if line.startswith(prefix):
                return lines

    def search(self, fen, depth):
        self.send("ucinewgame")
        self.send("position fen " + fen)
        self.send("isready")
        self.until("readyok")
        start = time.perf_counter()
        self.send("go depth %d" % depth)
        lines = self.until("bestmove")
        seconds = time.perf_counter() - start
        nodes = [int(n) for line in lines for n in re.findall(r" nodes (\d+)", line)]
        return (nodes[-1] if nodes else 0), seconds

    def quit(self):
        self.send("quit")
        self.process.wait()


def main():
    parser = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("--depth", type=int, default=9)
    parser.add_argument("--hash", type=int, default=16)
    parser.add_argument("--rounds", type=int, default=3)
    parser.add_argument("--positions", default="")
    parser.add_argument("--prefix", default="")
    parser.add_argument("programs", nargs="+")
    args = parser.parse_args()
    fens = bench_positions()
    if args.positions:
        fens = [fens[int(k) - 1] for k in args.positions.split(",")]
    scratch = tempfile.mkdtemp(prefix="pellik-speed-ab.")
    programs = []
    for k, path in enumerate(args.programs):
        folder = os.path.join(scratch, str(k))
        os.mkdir(folder)
        programs.append(Program(shlex.split(args.prefix) + [os.path.abspath(path)], folder, args.hash))
    fastest = [[None] * len(fens) for _ in programs]
    nodes = [[0] * len(fens) for _ in programs]
    for r in range(args.rounds):
        for i, fen in enumerate(fens):
            order = list(range(len(programs)))
            if (r + i) % 2:
                order.reverse()
            for k in order:
                n, seconds = programs[k].search(fen, args.depth)
                nodes[k][i] = n
                if fastest[k][i] is None or seconds < fastest[k][i]:
                    fastest[k][i] = seconds
    for program in programs:
        program.quit()
    subprocess.run(["rm", "-rf", scratch])
    print("go depth %d, Hash %d MB, %d positions, fastest of %d rounds each" %
          (args.depth, args.hash, len(fens), args.rounds))
    first_rate = None
    for k, path in enumerate(args.programs):
        total_nodes, total_seconds = sum(nodes[k]), sum(fastest[k])
        rate = total_nodes / total_seconds if total_seconds > 0 else 0
        first_rate = first_rate or rate
        print("  %-40s %11d nodes %8.3f s %7.3f M nodes/s  %.3f" %
              (path, total_nodes, total_seconds, rate / 1e6, rate / first_rate if first_rate else 0))


if __name__ == "__main__":
    main()
