#!/usr/bin/env python3
"""Whether two or more builds of Pellik search alike: the same nodes and the
same best move in every search of a run of suite positions, searched one
after another to a fixed depth without clearing the tables between them (so
that what one search leaves in the tables shapes the next, as in a game).

  scripts/same-nodes.py [--depth D] [--positions N] [--hash MB] PROGRAM...

Takes N positions (80) from the suites in $PELLIK_DATA/epd (PELLIK_DATA
defaults to the shared data beside the repository), the first few of every
file, and searches each to depth D (7) with Hash MB (16) and no book,
through UCI, one new game for the whole run.  Prints the total nodes of
every program and the first position where a program differs from the
first one; ends with status 1 when any differs.  Without the suites it says
so and ends with status 0.
"""
import argparse
import glob
import os
import re
import shutil
import subprocess
import sys
import tempfile

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))


def suite_positions(count):
    data = os.environ.get("PELLIK_DATA") or os.path.join(ROOT, "..", "shared", "data")
    files = sorted(glob.glob(os.path.join(data, "epd", "*.epd")))
    if not files:
        return []
    per_file = max(1, -(-count // len(files)))
    fens = []
    for name in files:
        taken = 0
        with open(name, errors="replace") as f:
            for line in f:
                fields = line.split()
                if len(fields) < 4 or taken == per_file:
                    continue
                fens.append(" ".join(fields[:4]) + " 0 1")
                taken += 1
    return fens[:count]


def run(program, fens, depth, hash_mb):
    folder = tempfile.mkdtemp(prefix="pellik-same-nodes.")
    process = subprocess.Popen([os.path.abspath(program)], stdin=subprocess.PIPE, stdout=subprocess.PIPE,
                               text=True, cwd=folder)

    def send(line):
        process.stdin.write(line + "\n")
        process.stdin.flush()

    def until(prefix):
        lines = []
        while True:
            line = process.stdout.readline()
            if not line:
                sys.exit("%s ended before answering %s" % (program, prefix))
            lines.append(line)
            if line.startswith(prefix):
                return lines

    send("uci")
    until("uciok")
    send("setoption name Hash value %d" % hash_mb)
    send("setoption name OwnBook value false")
    send("ucinewgame")
    send("isready")
    until("readyok")
    results = []
    for fen in fens:
        send("position fen " + fen)
        send("go depth %d" % depth)
        lines = until("bestmove")
        nodes = [int(n) for line in lines for n in re.findall(r" nodes (\d+)", line)]
        results.append((nodes[-1] if nodes else 0, lines[-1].split()[1]))
    send("quit")
    process.wait()
    shutil.rmtree(folder, ignore_errors=True)
    return results


def main():
    parser = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("--depth", type=int, default=7)
    parser.add_argument("--positions", type=int, default=80)
    parser.add_argument("--hash", type=int, default=16)
    parser.add_argument("programs", nargs="+")
    args = parser.parse_args()
    fens = suite_positions(args.positions)
    if not fens:
        print("same-nodes.py: no suites in $PELLIK_DATA/epd; nothing compared")
        return 0
    results = [run(program, fens, args.depth, args.hash) for program in args.programs]
    print("go depth %d, Hash %d MB, %d suite positions one after another, tables kept" %
          (args.depth, args.hash, len(fens)))
    differs = False
    for program, result in zip(args.programs, results):
        line = "  %-40s %11d nodes" % (program, sum(nodes for nodes, _ in result))
        for k, (mine, first) in enumerate(zip(result, results[0])):
            if mine != first:
                line += "  differs first at position %d (%s): %d nodes, %s against %d, %s" % (
                    k + 1, fens[k], mine[0], mine[1], first[0], first[1])
                differs = True
                break
        print(line)
    print("the same nodes and moves in every search" if not differs else "the searches differ")
    return 1 if differs else 0


if __name__ == "__main__":
    sys.exit(main())
