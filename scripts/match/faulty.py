#!/usr/bin/env python3
"""A faulty chess program, for checking that the match runner notices faults.

    faulty.py FAULT AFTER COMMAND...

runs COMMAND (an xboard or UCI program) and passes everything through,
until it has sent AFTER moves ("move ..." or "bestmove ..."); then, at its
next move, it
    hang     stops answering (and ignores "quit"),
    crash    exits at once with status 1,
    illegal  sends a move that is not legal (from an empty square),
    silent   closes its output but keeps running,
    late     holds that move back for 1.5 s, then sends it.
"""
import os
import signal
import subprocess
import sys
import threading
import time

fault, after, command = sys.argv[1], int(sys.argv[2]), sys.argv[3:]
signal.signal(signal.SIGINT, signal.SIG_IGN)
child = subprocess.Popen(command, stdin=subprocess.PIPE, stdout=subprocess.PIPE, text=True, bufsize=1)


def forward_input():
    for line in sys.stdin:
        try:
            child.stdin.write(line)
            child.stdin.flush()
        except BrokenPipeError:
            break


threading.Thread(target=forward_input, daemon=True).start()
moves = 0
for line in child.stdout:
    if line.startswith("move ") or line.startswith("bestmove "):
        if moves >= after:
            if fault == "hang":
                signal.signal(signal.SIGTERM, signal.SIG_IGN)
                while True:
                    time.sleep(60)
            if fault == "crash":
                child.kill()
                os._exit(1)
            if fault == "illegal":
                # legal only with a clear long diagonal
                line = "move a1h8\n" if line.startswith("move ") else "bestmove a1h8\n"
            if fault == "late":
                time.sleep(1.5)
            if fault == "silent":
                sys.stdout.close()
                while True:
                    time.sleep(60)
        moves += 1
    sys.stdout.write(line)
    sys.stdout.flush()
child.wait()
