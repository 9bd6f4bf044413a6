#!/usr/bin/env python3
"""How long Pellik thinks when a front end gives it a time.

    scripts/match/movetime.py [--pellik PATH] [--quick] [--repeat N] [--only-movetime]

Talks UCI and xboard to the program through pipes, as front ends do, and
times each search from the command to the move: UCI "go movetime T" from
100 ms to 10 s and "go wtime/btime/winc/movestogo" samples; xboard "st" with
fractions of a second and "level"/"time"/"otim" samples.  Prints the measured
time next to the time asked for (for a clock, its share a move: the clock
over the moves to go, or over 30 with an increment added).  A benchmark: it
prints figures and judges nothing.
"""

import argparse
import os
import subprocess
import sys
import threading
import time
import queue

HERE = os.path.dirname(os.path.abspath(__file__))
ROOT = os.path.dirname(os.path.dirname(HERE))

POSITIONS = [
    ("opening", "rnbqkbnr/pppppppp/8/8/4P3/8/PPPP1PPP/RNBQKBNR b KQkq - 0 1"),
    ("middlegame", "r1bq1rk1/pp2bppp/2n1pn2/3p4/2PP4/2N2N2/PP2BPPP/R2QKB1R w KQ - 0 9"),
]


class Program:
    def __init__(self, path, folder):
        self.proc = subprocess.Popen([path], cwd=folder, stdin=subprocess.PIPE, stdout=subprocess.PIPE,
                                     stderr=subprocess.DEVNULL, text=True, bufsize=1)
        self.lines = queue.Queue()
        threading.Thread(target=self._read, daemon=True).start()

    def _read(self):
        for line in self.proc.stdout:
            self.lines.put((time.monotonic(), line.rstrip("\n")))
        self.lines.put((time.monotonic(), None))

    def send(self, text):
        self.proc.stdin.write(text + "\n")
        self.proc.stdin.flush()
        return time.monotonic()

    def wait_for(self, prefix, timeout):
        """The time and text of the first line starting with `prefix`."""
        deadline = time.monotonic() + timeout
        while True:
            left = deadline - time.monotonic()
            if left <= 0:
                return None, None
            try:
                stamp, line = self.lines.get(timeout=left)
            except queue.Empty:
                return None, None
            if line is None:
                return None, None
            if line.startswith(prefix):
                return stamp, line

    def drain(self):
        time.sleep(0.05)
        while not self.lines.empty():
            self.lines.get()

    def close(self):
        try:
            self.send("quit")
        except (BrokenPipeError, OSError):
            pass
        try:
            self.proc.wait(timeout=3)
        except subprocess.TimeoutExpired:
            self.proc.kill()
            self.proc.wait()


def clock_share(wtime, winc, togo):
    """The milliseconds a search may expect from a clock: its share of the moves
    to go, else a thirtieth of the time and the increment."""
    return wtime / togo if togo else wtime / 30.0 + winc


def row(label, asked_ms, times):
    """One line: the median time taken over the repetitions, its ratio to the
    time asked, and the longest and how far it went beyond the time asked."""
    taken = sorted(t * 1000 for t in times if t is not None)
    if not taken:
        print("  %-58s %9.0f  %s" % (label, asked_ms, "no answer"))
        return
    middle = taken[len(taken) // 2]
    line = "  %-58s %9.0f %9.0f %7.2f" % (label, asked_ms, middle, middle / asked_ms)
    if len(times) > 1:
        line += " %9.0f %7.0f" % (taken[-1], taken[-1] - asked_ms)
        if len(taken) < len(times):
            line += "  (%d no answer)" % (len(times) - len(taken))
    print(line)


def header(protocol, repeat):
    line = "%-60s %9s %9s %7s" % (protocol, "asked ms", "taken ms", "ratio")
    if repeat > 1:
        line += " %9s %7s" % ("longest", "over")
    print(line)


def uci(path, folder, movetimes, clocks, repeat):
    p = Program(path, folder)
    p.send("uci")
    if p.wait_for("uciok", 10)[0] is None:
        print("  no uciok from %s" % path)
        p.close()
        return
    p.send("isready")
    p.wait_for("readyok", 10)
    header("UCI", repeat)

    def search(fen, command, label, asked, wait):
        times = []
        for _ in range(repeat):
            p.send("ucinewgame")
            p.send("position fen " + fen)
            p.send("isready")
            p.wait_for("readyok", 10)
            start = p.send(command)
            stamp, _ = p.wait_for("bestmove", wait)
            times.append(stamp - start if stamp else None)
        row(label, asked, times)

    for name, fen in POSITIONS:
        for ms in movetimes:
            command = "go movetime %d" % ms
            search(fen, command, command + " (%s)" % name, ms, ms / 1000.0 + 30)
    for name, fen in POSITIONS[1:]:
        for wtime, winc, togo in clocks:
            command = "go wtime %d btime %d" % (wtime, wtime)
            if winc:
                command += " winc %d binc %d" % (winc, winc)
            if togo:
                command += " movestogo %d" % togo
            share = clock_share(wtime, winc, togo)
            search(fen, command, command + " (%s)" % name, share, wtime / 1000.0 + 30)
    p.close()


def xboard(path, folder, movetimes, clocks, repeat):
    p = Program(path, folder)
    p.send("xboard")
    p.send("protover 2")
    if p.wait_for("feature done=1", 10)[0] is None:
        print("  no features from %s" % path)
        p.close()
        return
    p.send("easy")
    p.send("post")
    header("xboard", repeat)

    def search(fen, setup, label, asked):
        times = []
        for _ in range(repeat):
            p.send("new")
            p.send("easy")
            p.send("force")
            for line in setup:
                p.send(line)
            p.send("setboard " + fen)
            p.send("ping 1")
            p.wait_for("pong", 10)
            start = p.send("go")
            stamp, _ = p.wait_for("move", asked / 1000.0 + 30)
            times.append(stamp - start if stamp else None)
            p.send("force")
            p.drain()
        row(label, asked, times)

    for name, fen in POSITIONS:
        for ms in movetimes:
            search(fen, ["st %g" % (ms / 1000.0)], "st %g (%s)" % (ms / 1000.0, name), ms)
    for name, fen in POSITIONS[1:]:
        for wtime, winc, togo in clocks:
            seconds = wtime / 1000.0
            base = "%d:%02d" % (int(seconds) // 60, int(seconds) % 60)
            level = "level %d %s %g" % (togo, base, winc / 1000.0)
            share = clock_share(wtime, winc, togo)
            search(fen, [level, "time %d" % (wtime // 10), "otim %d" % (wtime // 10)],
                   "%s, time %d (%s)" % (level, wtime // 10, name), share)
    p.close()


def main():
    parser = argparse.ArgumentParser(description="Times Pellik's searches under front-end time limits.")
    parser.add_argument("--pellik", default=os.path.join(ROOT, "build", "release", "pellik"))
    parser.add_argument("--quick", action="store_true", help="leave out the searches of 5 s and more")
    parser.add_argument("--protocol", choices=("uci", "xboard", "both"), default="both")
    parser.add_argument("--repeat", type=int, default=1,
                        help="searches of each kind: the median and the longest are shown")
    parser.add_argument("--only-movetime", action="store_true", help="leave out the clock samples")
    opts = parser.parse_args()
    opts.pellik = os.path.abspath(opts.pellik)
    if not (os.path.isfile(opts.pellik) and os.access(opts.pellik, os.X_OK)):
        print("movetime: no program at %s: build it first" % opts.pellik, file=sys.stderr)
        return 2
    movetimes = [100, 200, 500, 1000, 2000, 5000, 10000]
    clocks = [(10000, 0, 40), (20000, 0, 40), (40000, 0, 40), (60000, 0, 40), (120000, 0, 40),
              (10000, 100, 0), (60000, 0, 0)]
    if opts.quick:
        movetimes = [t for t in movetimes if t < 5000]
        clocks = [c for c in clocks if c[0] <= 60000]
    if opts.only_movetime:
        clocks = []
    repeat = max(opts.repeat, 1)
    import tempfile
    with tempfile.TemporaryDirectory(prefix="pellik-movetime.") as folder:
        print("Pellik %s, in %s (no books)" % (opts.pellik, folder))
        if opts.protocol in ("uci", "both"):
            uci(opts.pellik, folder, movetimes, clocks, repeat)
        if opts.protocol in ("xboard", "both"):
            xboard(opts.pellik, folder, movetimes, clocks, repeat)
    return 0


if __name__ == "__main__":
    sys.exit(main())
