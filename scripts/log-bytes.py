#!/usr/bin/env python3
"""Bytes Pellik writes into files per move, in each of its modes, with its
log and game files off and on.

  scripts/log-bytes.py [--program PATH] [--games N] [--moves N] [--depth N]

For each mode (console, server, uci, xboard) and each setting (off, on) the
program is started once in a fresh folder and plays GAMES games against
itself, MOVES half-moves each (fewer when a game ends sooner), searching
every move to DEPTH plies:

  console  no arguments; "ponder off", "go" for every move, "new" between
           games.  off: "log files off" first; on: the defaults (a log and
           a game file for every game, the console's design).
  server   "ics" first, then as the console.
  uci      "pellik uci"; "ucinewgame", "position startpos moves ...",
           "go depth DEPTH".  off: the defaults; on: the Log option.
  xboard   "pellik xboard"; "new", "sd DEPTH", "go" for every move.
           off: the defaults; on: option Log=1.

Printed for each: the half-moves played, the bytes of the files left in
the folder per half-move ("kept"), and the bytes the process wrote to any
file per half-move up to its last "quit" ("written": the write(2) bytes
of /proc/PID/io less what reached its standard output and error; scratch
files and rewrites of the game file included), and the files it left.  Figures, not a test: the
moves and the searches are the program's own and the same in every run.
"""
import argparse
import os
import re
import select
import subprocess
import sys
import tempfile
import time


class Program:
    def __init__(self, path, arguments, folder):
        self.process = subprocess.Popen([path] + arguments, cwd=folder, stdin=subprocess.PIPE,
                                        stdout=subprocess.PIPE, stderr=subprocess.PIPE)
        self.text = b""
        self.seen = 0  # where the next search of the output begins
        self.out_bytes = 0
        self.err_bytes = 0
        self.open = {self.process.stdout, self.process.stderr}

    def send(self, line):
        self.process.stdin.write((line + "\n").encode())
        self.process.stdin.flush()

    def collect(self, seconds):
        """Reads what the program wrote within `seconds`; False when nothing
        came or its output has ended."""
        streams = [stream for stream in (self.process.stdout, self.process.stderr) if stream in self.open]
        if not streams:
            return False
        ready, _, _ = select.select(streams, [], [], max(seconds, 0))
        got = False
        for stream in ready:
            data = os.read(stream.fileno(), 1 << 16)
            if not data:
                self.open.discard(stream)
            elif stream is self.process.stdout:
                self.out_bytes += len(data)
                self.text += data
                got = True
            else:
                self.err_bytes += len(data)
                got = True
        return got or bool(ready and self.open)

    def wait_for(self, pattern, seconds=60):
        """The first match of pattern after the last one found, or None."""
        expression = re.compile(pattern, re.M)
        deadline = time.monotonic() + seconds
        while True:
            found = expression.search(self.text, self.seen)
            if found:
                self.seen = found.end()
                return found
            if time.monotonic() > deadline or not self.open:
                return None
            self.collect(deadline - time.monotonic())

    def written(self):
        with open(f"/proc/{self.process.pid}/io") as io:
            for line in io:
                if line.startswith("wchar:"):
                    return int(line.split()[1])
        return 0

    def quit(self):
        # What the program wrote up to here, before "quit" adds its last words.
        while self.collect(0.05):
            pass
        total = self.written() - self.out_bytes - self.err_bytes
        self.send("quit")
        self.process.stdin.close()
        while self.collect(1):
            pass
        self.process.wait(30)
        return total


def play_console(program, server, on, games, moves, depth):
    # The program's own move: "time used" follows it at the console, and it
    # is announced as "N. ... move" in server mode.
    answer = rb"^\d+\. \.\.\. (\S+)$" if server else rb"time used: "
    if server:
        program.send("ics")
    program.send("ponder off")
    program.send(f"sd {depth}")
    if not on:
        program.send("log files off")
    played = 0
    for game in range(games):
        if game:
            program.send("new")
        for _ in range(moves):
            program.send("go")
            if not program.wait_for(answer, 20):
                break
            played += 1
    return played


def play_uci(program, on, games, moves, depth):
    program.send("uci")
    program.wait_for(rb"^uciok")
    if on:
        program.send("setoption name Log value true")
    played = 0
    for _ in range(games):
        program.send("ucinewgame")
        line = []
        for _ in range(moves):
            program.send("position startpos" + (" moves " + " ".join(line) if line else ""))
            program.send(f"go depth {depth}")
            found = program.wait_for(rb"^bestmove (\S+)")
            if not found or found.group(1) in (b"0000", b"(none)"):
                break
            line.append(found.group(1).decode())
        # The last move is the program's answer; the game holds it once the
        # front end sends it back.
        program.send("position startpos moves " + " ".join(line))
        played += len(line)
    program.send("isready")
    program.wait_for(rb"^readyok")
    return played


def play_xboard(program, on, games, moves, depth):
    program.send("xboard")
    program.send("protover 2")
    program.wait_for(rb"feature done=1")
    if on:
        program.send("option Log=1")
    played = 0
    for game in range(games):
        program.send("new")
        program.send(f"sd {depth}")
        for _ in range(moves):
            program.send("go")
            if not program.wait_for(rb"^move (\S+)", 20):
                break
            played += 1
        program.send("force")
        program.send(f"ping {game}")
        program.wait_for(rf"^pong {game}$".encode())
    return played


def measure(path, mode, on, games, moves, depth):
    with tempfile.TemporaryDirectory(prefix="pellik-log-bytes-") as folder:
        arguments = [mode] if mode in ("uci", "xboard") else []
        program = Program(path, arguments, folder)
        if mode == "uci":
            played = play_uci(program, on, games, moves, depth)
        elif mode == "xboard":
            played = play_xboard(program, on, games, moves, depth)
        else:
            played = play_console(program, mode == "server", on, games, moves, depth)
        written = program.quit()
        names = sorted(os.listdir(folder))
        kept = sum(os.path.getsize(os.path.join(folder, name)) for name in names)
    return played, kept, written, names


def main():
    parser = argparse.ArgumentParser(description=__doc__.split("\n\n")[0])
    here = os.path.dirname(os.path.abspath(__file__))
    parser.add_argument("--program", default=os.path.join(here, "..", "build", "release", "pellik"))
    parser.add_argument("--games", type=int, default=4)
    parser.add_argument("--moves", type=int, default=60)
    parser.add_argument("--depth", type=int, default=6)
    options = parser.parse_args()
    options.program = os.path.abspath(options.program)
    if not os.access(options.program, os.X_OK):
        sys.exit(f"no program at {options.program} (build it, or name it with --program)")
    print(f"{options.games} games of at most {options.moves} half-moves, depth {options.depth}, "
          f"program {os.path.relpath(options.program)}")
    print(f"{'mode':8} {'files':5} {'moves':>6} {'kept/move':>10} {'written/move':>13}  files left")
    for mode in ("console", "server", "uci", "xboard"):
        for on in (False, True):
            played, kept, written, names = measure(options.program, mode, on, options.games,
                                                   options.moves, options.depth)
            per = max(played, 1)
            left = " ".join(names) if len(names) <= 4 else f"{names[0]} ... {names[-1]} ({len(names)})"
            print(f"{mode:8} {'on' if on else 'off':5} {played:6d} {kept / per:10.0f} {written / per:13.0f}"
                  f"  {left or '-'}")


if __name__ == "__main__":
    main()
