#!/usr/bin/env python3
"""Passes an xboard program's talk through, with the base of every "level"
command in whole minutes (rounded up), for programs that read it no other way.

    levelminutes.py COMMAND...

sjeng reads "level 40 0:20 0" as no time at all and then moves at once; as
"level 40 1 0" it plans each move from the clock that xboard's "time"
command gives, which is the real one.  Everything else passes unchanged.
"""
import math
import re
import signal
import subprocess
import sys
import threading

LEVEL = re.compile(r"^level\s+(\d+)\s+(\d+)(?::(\d+(?:\.\d+)?))?\s+(\S+)\s*$")


def whole_minutes(line):
    m = LEVEL.match(line)
    if not m or m.group(3) is None:
        return line
    seconds = int(m.group(2)) * 60 + float(m.group(3))
    return "level %s %d %s\n" % (m.group(1), max(1, math.ceil(seconds / 60)), m.group(4))


def main():
    if len(sys.argv) < 2:
        print("usage: levelminutes.py COMMAND...", file=sys.stderr)
        return 2
    # xboard interrupts its programs with SIGINT; the program decides.
    signal.signal(signal.SIGINT, signal.SIG_IGN)
    child = subprocess.Popen(sys.argv[1:], stdin=subprocess.PIPE, text=True, bufsize=1)

    def forward_input():
        for line in sys.stdin:
            try:
                child.stdin.write(whole_minutes(line))
                child.stdin.flush()
            except BrokenPipeError:
                break
        try:
            child.stdin.close()
        except BrokenPipeError:
            pass

    threading.Thread(target=forward_input, daemon=True).start()
    return child.wait()


if __name__ == "__main__":
    sys.exit(main())
