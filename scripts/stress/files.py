#!/usr/bin/env python3
"""Stress trials of what the program writes and of the input it survives.

    scripts/stress/files.py [--program PATH] [--quick] [--jobs N] [--seed S]
                            [--signals N] [--disk N] [--kills N] [--streams N]

Four kinds of trial, each in a folder of its own under a temporary folder:

  signal   every command that writes a file (savegame, pgn, the five EPD
           writers, book create) is stopped by SIGINT, SIGTERM, SIGHUP or
           SIGKILL after a random delay; the output must be the old file or
           the complete new one, with nothing left beside it (after a kill -9,
           nothing once the same command has run again).
  disk     the same commands on a small file system filled to a random level
           (a tmpfs mounted for the run; skipped where mounting is not
           allowed): a file that did not fit is the old one, and the failure
           is said.
  kill     random command sequences (moves, go, reset, white, black, force,
           read from a file and from the keyboard, setboard, new, pondering
           on and off) killed outright at a random step; "c" must then
           continue at the position the program stood at.
  stream   hostile command streams (console with and without books, server
           mode, xboard, uci) fed at once and closed: no crash, no hang, no
           illegal move in a game file, the user's own files untouched, no
           temporary files left.

It prints, per command (or stream kind) and fault: trials, files lost,
leftovers, success wrongly reported, crashes and hangs.  Exit status 1 when
any count but the trials is not zero.  --quick runs a sample small enough
for a CI run; the defaults are the full sizes (1000 signal trials, 300 kill
trials, 1000 streams).  python-chess (PELLIK_PYTHON_CHESS, default
../shared/tools/python-chess beside the source folder) is used, when found,
to check the moves of game files; without it the program's own "c" replays
them.

Figures, from
    nice python3 scripts/stress/files.py --program build/test/pellik --jobs 4 --seed 29
with PELLIK_PYTHON_CHESS set (load 25 to 40 on 15 cores; columns: lost,
leftovers, success wrongly reported, crashes, hangs):

  program built from      64354b3             bcb5f93..2479c17
  signal trials, 1000     0 0 0 0 0           0 0 0 0 0
  full disk on a 1 MB     0 0 0 0 0           0 0 0 0 0
    tmpfs, 80
  kill -9 then c, 300     0 0 0 0 0           0 0 0 0 0
  hostile streams, 1000   49 0 0 0 23         0 0 0 0 0
    console 200           14 0 0 0 7          0 0 0 0 0
    console, no books 200  9 0 0 0 2          0 0 0 0 0
    server 100            15 0 0 0 4          0 0 0 0 0
    server, no books 100  11 0 0 0 10         0 0 0 0 0
    xboard 200, uci 200    0 0 0 0 0          0 0 0 0 0

The streams of 64354b3 were lost by: input and read of /dev/full (read for
ever: every hang), a record that did not replay to where the program stood
after epdpfga, test, annotate of a range, a server's move of the side not to
move, and setboard or edit of a board a FEN reader refuses (no king, a third
bishop).  A check of the failed streams without books found one more after
these runs: epdpfga typed during an analysis searched without a clock
(fixed since).  With the script as it stood at 64354b3 (no position shown at the
end, searches of 30 s a move) the same build lost 37 streams and hung in 35.
"""

import argparse
import collections
import concurrent.futures
import os
import random
import shutil
import signal
import subprocess
import sys
import tempfile
import time

HERE = os.path.dirname(os.path.abspath(__file__))
ROOT = os.path.dirname(os.path.dirname(HERE))
START_FEN = "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq -"

chess = None
_pc = os.environ.get("PELLIK_PYTHON_CHESS", os.path.join(os.path.dirname(ROOT), "shared", "tools", "python-chess"))
if os.path.isdir(_pc):
    sys.path.insert(0, _pc)
try:
    import chess  # noqa: E402
except ImportError:
    chess = None

COLUMNS = ["trials", "files lost", "leftovers", "success wrongly reported", "crashes", "hangs"]


class Table:
    def __init__(self):
        self.rows = collections.OrderedDict()
        self.notes = []

    def add(self, row, **counts):
        r = self.rows.setdefault(row, collections.Counter())
        r["trials"] += 1
        for k, v in counts.items():
            r[k] += v

    def merge(self, other):
        for row, counts in other.rows.items():
            self.rows.setdefault(row, collections.Counter()).update(counts)
        self.notes += other.notes

    def faults(self):
        return sum(c[k] for c in self.rows.values() for k in COLUMNS[1:])

    def show(self, title):
        print("\n" + title)
        width = max([len(r) for r in self.rows] + [12])
        heads = ["trials", "lost", "leftovers", "wrong ok", "crashes", "hangs"]
        print("  " + "".ljust(width) + "".join(h.rjust(10) for h in heads))
        total = collections.Counter()
        for row, counts in self.rows.items():
            total.update(counts)
            print("  " + row.ljust(width) + "".join(str(counts[k]).rjust(10) for k in COLUMNS))
        print("  " + "total".ljust(width) + "".join(str(total[k]).rjust(10) for k in COLUMNS))
        for note in self.notes[:20]:
            print("    " + note)


def run(program, folder, args, text, timeout=60, delay_kill=None, sig=None, env=None):
    """Runs the program in folder with text as its input (a pipe, closed at
    the end).  With sig, that signal is sent after delay_kill seconds.
    Returns (returncode or None for a hang, output, signalled)."""
    # The output is kept outside the folder: on a full disk it must not be
    # lost with what the program writes.
    handle, out_path = tempfile.mkstemp(prefix="pellik-stress-output-")
    os.close(handle)
    with open(out_path, "wb") as out:
        proc = subprocess.Popen([program] + args, cwd=folder, stdin=subprocess.PIPE, stdout=out,
                                stderr=subprocess.STDOUT, env=env)
        try:
            proc.stdin.write(text.encode())
            proc.stdin.flush()
        except (BrokenPipeError, OSError):
            pass
        signalled = False
        if sig is not None:
            deadline = time.monotonic() + delay_kill
            while time.monotonic() < deadline and proc.poll() is None:
                time.sleep(0.001)
            if proc.poll() is None:
                try:
                    proc.send_signal(sig)
                    signalled = True
                except ProcessLookupError:
                    pass
        try:
            proc.stdin.close()
        except OSError:
            pass
        try:
            code = proc.wait(timeout=timeout)
        except subprocess.TimeoutExpired:
            proc.kill()
            proc.wait()
            code = None
    with open(out_path, "rb") as f:
        output = f.read().decode("latin-1")
    os.unlink(out_path)
    return code, output, signalled


def crashed(code, sig):
    """A crash: ended by a signal we did not send, or a fatal exit."""
    if code is None:
        return False
    if code < 0:
        return sig is None or -code != sig
    return code != 0


# ---------------------------------------------------------------------------
# The file commands and their material.

def epd_records(count, seed):
    rng = random.Random(seed)
    boards = [START_FEN,
              "rnbqkbnr/pppppppp/8/8/4P3/8/PPPP1PPP/RNBQKBNR b KQkq e3",
              "r1bqkbnr/pppp1ppp/2n5/4p3/4P3/5N2/PPPP1PPP/RNBQKB1R w KQkq -",
              "4k3/8/8/8/8/8/4P3/4K3 w - -",
              "r3k2r/p1ppqpb1/bn2pnp1/3PN3/1p2P3/2N2Q1p/PPPBBPPP/R3K2R w KQkq -"]
    moves = ["e2e4 ng1f3", "Nf3", "d4 c4", "Kd2", "e4"]
    lines = []
    for i in range(count):
        b = rng.randrange(len(boards))
        lines.append('%s bm %s; id "r%d"; c0 "%s";' % (boards[b], moves[b], i, "x" * rng.randrange(40)))
    return "\n".join(lines) + "\n"


OPENINGS = ["1. e4 e5 2. Nf3 Nc6 3. Bb5 a6 4. Ba4 Nf6 5. O-O Be7",
            "1. d4 d5 2. c4 e6 3. Nc3 Nf6 4. Bg5 Be7",
            "1. e4 c5 2. Nf3 d6 3. d4 cxd4 4. Nxd4 Nf6 5. Nc3 a6",
            "1. c4 e5 2. Nc3 Nf6 3. g3 d5 4. cxd5 Nxd5",
            "1. Nf3 d5 2. g3 Nf6 3. Bg2 e6 4. O-O Be7"]


def games_text(count, salt):
    parts = []
    for i in range(count):
        result = ["1-0", "0-1", "1/2-1/2"][(i + salt) % 3]
        parts.append('[Event "g%d-%d"]\n[Result "%s"]\n\n%s %s\n' % (salt, i, result, OPENINGS[(i + salt) % 5], result))
    return "\n".join(parts)


def old_book(program, cache):
    """A book made from other games: the old book the trials must keep."""
    path = os.path.join(cache, "old-book.bin")
    if not os.path.exists(path):
        folder = tempfile.mkdtemp(dir=cache)
        with open(os.path.join(folder, "old.pgn"), "w") as f:
            f.write(games_text(30, 7))
        run(program, folder, [], "book create old.pgn\nquit\n")
        shutil.copy(os.path.join(folder, "book.bin"), path)
        shutil.rmtree(folder)
    with open(path, "rb") as f:
        return f.read()


class FileCommand:
    def __init__(self, name, script, output, setup):
        self.name, self.script, self.output, self.setup = name, script, output, setup


def file_commands(sizes):
    big = sizes["epd"]
    prefix = "sd 1\nponder off\n"
    game = "e4\nd4\nc4\n"

    def epd_setup(folder, records):
        with open(os.path.join(folder, "in.epd"), "w") as f:
            f.write(epd_records(records, 1))

    return [
        FileCommand("savegame", prefix + game + "savegame saved.txt\nquit\n", "saved.txt", lambda d: None),
        FileCommand("pgn", prefix + game + "pgn games.pgn\nquit\n", "games.pgn", lambda d: None),
        FileCommand("epdpfdn", prefix + "epdpfdn in.epd out.epd\nquit\n", "out.epd", lambda d: epd_setup(d, big)),
        FileCommand("epdpfdr", prefix + "epdpfdr in.epd out.epd\nquit\n", "out.epd", lambda d: epd_setup(d, big)),
        FileCommand("epdpfop", prefix + "epdpfop c0 in.epd out.epd\nquit\n", "out.epd", lambda d: epd_setup(d, big)),
        FileCommand("epdbfix", prefix + "epdbfix in.epd out.epd\nquit\n", "out.epd", lambda d: epd_setup(d, big)),
        FileCommand("epdpfga", "sd 3\nponder off\nepdpfga in.epd out.epd\nquit\n", "out.epd",
                    lambda d: epd_setup(d, sizes["analysed"])),
        FileCommand("book create", "book create new.pgn\nquit\n", "book.bin", lambda d: write(d, "new.pgn",
                                                                                           games_text(sizes["games"], 1))),
    ]


def write(folder, name, text):
    with open(os.path.join(folder, name), "w") as f:
        f.write(text)


def read(folder, name):
    try:
        with open(os.path.join(folder, name), "rb") as f:
            return f.read()
    except OSError:
        return None


def without_timings(data, name):
    """epdpfga's seconds and a game score's date depend on the moment."""
    if data is None:
        return None
    import re
    text = data.decode("latin-1")
    text = re.sub(r"acs \d+;", "acs N;", text)
    text = re.sub(r'\[Date "[^"]*"\]', '[Date "D"]', text)
    return text


def prepare(folder, cmd, old_outputs):
    cmd.setup(folder)
    write(folder, ".keep", "")
    data = old_outputs[cmd.name]
    with open(os.path.join(folder, cmd.output), "wb") as f:
        f.write(data)


def extra_files(folder, cmd):
    allowed = {"in.epd", "new.pgn", cmd.output, ".keep", ".stress-output"}
    extra = []
    for name in os.listdir(folder):
        if name in allowed or name.startswith("log.") or name.startswith("game."):
            continue
        extra.append(name)
    return extra


def references(program, cmds, work, old_outputs):
    """Each command run once to its end: the complete new output and how long
    it took."""
    ref = {}
    for cmd in cmds:
        folder = tempfile.mkdtemp(dir=work)
        prepare(folder, cmd, old_outputs)
        t0 = time.monotonic()
        code, output, _ = run(program, folder, [], cmd.script, timeout=600)
        took = time.monotonic() - t0
        data = read(folder, cmd.output)
        if code != 0 or data is None or data == old_outputs[cmd.name]:
            raise SystemExit("reference run of %s failed:\n%s" % (cmd.name, output[-2000:]))
        ref[cmd.name] = (without_timings(data, cmd.output), took)
        shutil.rmtree(folder)
    return ref


def failure_said(output):
    words = ["unable to write", "unable to open", "EG fault", "Can't", "ERROR", "it is not replaced",
             "book build stopped"]
    return any(w in output for w in words)


def signal_trial(args):
    program, work, cmd, old, ref, took, seed = args
    rng = random.Random(seed)
    sig = rng.choice([signal.SIGINT, signal.SIGTERM, signal.SIGHUP, signal.SIGKILL])
    delay = rng.uniform(0, took * 1.3 + 0.02)
    folder = tempfile.mkdtemp(dir=work)
    prepare(folder, cmd, {cmd.name: old})
    code, output, signalled = run(program, folder, [], cmd.script, timeout=120, delay_kill=delay, sig=sig)
    table = Table()
    row = "%s %s" % (cmd.name, signal.Signals(sig).name)
    data = without_timings(read(folder, cmd.output), cmd.output)
    old_text = without_timings(old, cmd.output)
    lost = 0 if data in (old_text, ref) else 1
    wrong = 1 if (code == 0 and not signalled and data != ref and not failure_said(output)) else 0
    extra = extra_files(folder, cmd)
    raw_left = len(extra)
    raw_names = list(extra)
    if sig == signal.SIGKILL and extra:
        # What a kill -9 leaves is removed by the next run of the command.
        run(program, folder, [], cmd.script, timeout=600)
        extra = extra_files(folder, cmd)
    counts = dict(lost=lost, wrong=wrong, left=1 if extra else 0, crash=1 if crashed(code, sig if signalled else None) else 0,
                  hang=1 if code is None else 0)
    table.add(row, **{"files lost": counts["lost"], "leftovers": counts["left"],
                      "success wrongly reported": counts["wrong"], "crashes": counts["crash"],
                      "hangs": counts["hang"]})
    if raw_left:
        table.notes.append("kill -9 of %s left %d file(s) beside the output; the next run removed %s" % (
            cmd.name, raw_left, "them" if not extra else "not all: %s" % extra))
    if lost or wrong or extra or counts["crash"]:
        table.notes.append("%s: code %s delay %.3f lost %d wrong %d extra %s" % (row, code, delay, lost, wrong, extra))
    shutil.rmtree(folder, ignore_errors=True)
    return table


# ---------------------------------------------------------------------------
# Full disks.

def disk_trials(program, cmds, work, old_outputs, ref, trials_per_command, rng):
    table = Table()
    if os.geteuid() != 0 or not shutil.which("mount"):
        table.notes.append("full-disk trials skipped: no small file system can be mounted here")
        return table
    mount = tempfile.mkdtemp(dir=work)
    size_kb = 1024
    if subprocess.run(["mount", "-t", "tmpfs", "-o", "size=%dk" % size_kb, "tmpfs", mount],
                      stderr=subprocess.DEVNULL).returncode != 0:
        table.notes.append("full-disk trials skipped: mounting a tmpfs failed")
        os.rmdir(mount)
        return table
    try:
        for cmd in cmds:
            for _ in range(trials_per_command):
                folder = os.path.join(mount, "t")
                shutil.rmtree(folder, ignore_errors=True)
                os.mkdir(folder)
                try:
                    prepare(folder, cmd, old_outputs)
                except OSError:
                    continue
                # Fill the disk to leave a random amount free.
                st = os.statvfs(mount)
                free = st.f_bavail * st.f_frsize
                leave = rng.randrange(0, 300 * 1024)
                filler = max(0, free - leave)
                with open(os.path.join(mount, "filler"), "wb") as f:
                    try:
                        f.write(b"\0" * filler)
                    except OSError:
                        pass
                code, output, _ = run(program, folder, [], cmd.script, timeout=300)
                data = without_timings(read(folder, cmd.output), cmd.output)
                old_text = without_timings(old_outputs[cmd.name], cmd.output)
                lost = 0 if data in (old_text, ref[cmd.name][0]) else 1
                wrong = 1 if (data != ref[cmd.name][0] and not failure_said(output)) else 0
                os.unlink(os.path.join(mount, "filler"))
                extra = extra_files(folder, cmd)
                table.add(cmd.name, **{"files lost": lost, "leftovers": 1 if extra else 0,
                                       "success wrongly reported": wrong, "crashes": 1 if crashed(code, None) else 0,
                                       "hangs": 1 if code is None else 0})
                if lost or wrong or extra:
                    table.notes.append("%s: free %d lost %d wrong %d extra %s" % (cmd.name, leave, lost, wrong, extra))
    finally:
        subprocess.run(["umount", mount])
        os.rmdir(mount)
    return table


# ---------------------------------------------------------------------------
# kill -9, then "c".

MOVES = ["e4", "d4", "Nf3", "c4", "e5", "d5", "Nf6", "c5", "Nc3", "Bc4", "g3", "Bg2", "O-O", "a3", "h3",
         "e6", "Be7", "Qd2", "Re1", "exd5", "Nxe4", "b3", "Bb2", "Kf1"]
SETUPS = ["setboard rnbqkbnr/pp1ppppp/8/2p5/4P3/8/PPPP1PPP/RNBQKBNR w KQkq c6",
          "setboard 4k3/8/8/8/8/8/4P3/4K3 w",
          "setboard r3k2r/8/8/8/8/8/8/R3K2R b KQkq"]


def kill_steps(rng):
    steps = ["sd %d" % rng.choice([1, 2])]
    for _ in range(rng.randrange(3, 12)):
        kind = rng.choices(["move", "go", "reset", "white", "black", "force", "readfile", "readkeys", "setboard",
                            "ponder", "new", "forcemode"], weights=[10, 2, 2, 1, 1, 1, 1, 1, 1, 2, 1, 1])[0]
        if kind == "move":
            steps.append(rng.choice(MOVES))
        elif kind == "go":
            steps.append("go")
        elif kind == "reset":
            steps.append("reset %d" % rng.randrange(0, 4))
        elif kind == "white":
            steps.append("white")
        elif kind == "black":
            steps.append("black")
        elif kind == "force":
            steps.append("force %s" % rng.choice(MOVES))
        elif kind == "readfile":
            steps.append("read line.txt")
        elif kind == "readkeys":
            steps.append("read\n%s\n%s\nexit" % (rng.choice(MOVES), rng.choice(MOVES)))
        elif kind == "setboard":
            steps.append(rng.choice(SETUPS))
        elif kind == "ponder":
            steps.append(rng.choice(["ponder on", "ponder off"]))
        elif kind == "new":
            steps.append("new")
        else:
            steps.append(rng.choice(["force", "force off"]) if False else "ponder off")
    return steps


def fen_lines(text):
    """The positions "fen" printed, from complete lines only."""
    lines = text.split("\n")[:-1]
    found = []
    for line in lines:
        fen = line.rsplit(": ", 1)[-1].strip()
        fields = fen.split()
        if len(fields) >= 4 and fields[0].count("/") == 7 and fields[1] in ("w", "b"):
            found.append(fen)
    return found


def same_position(a, b):
    """Two FENs name one position: board, side, castling, and an en-passant
    square only where a capture there is legal."""
    if a is None or b is None:
        return a == b
    if chess is not None:
        try:
            return chess.Board(a + " 0 1").fen(en_passant="legal").split()[:4] == \
                chess.Board(b + " 0 1").fen(en_passant="legal").split()[:4]
        except ValueError:
            pass
    return a == b


# Commands whose records are the game file's (what it holds after them).
RECORD_COMMANDS = ("white", "black", "reset 0", "read\n")


def kill_trial(args):
    program, work, seed = args
    rng = random.Random(seed)
    folder = tempfile.mkdtemp(dir=work)
    write(folder, "line.txt", "1. e4 e5 2. Nf3 Nc6\n")
    steps = kill_steps(rng)
    kill_at = rng.randrange(1, len(steps))
    out_path = os.path.join(folder, ".stress-output")
    table = Table()
    fens = []
    with open(out_path, "wb") as out:
        proc = subprocess.Popen([program], cwd=folder, stdin=subprocess.PIPE, stdout=out, stderr=subprocess.STDOUT)
        hang = False
        crash = False
        for i, step in enumerate(steps):
            marker = "fen\n"
            try:
                proc.stdin.write((step + "\n" + marker).encode())
                proc.stdin.flush()
            except OSError:
                crash = True
                break
            # Wait for the position after this step (a FEN line).
            deadline = time.monotonic() + 30
            seen = len(fens)
            while time.monotonic() < deadline:
                with open(out_path, "rb") as f:
                    text = f.read().decode("latin-1")
                found = fen_lines(text)
                if len(found) > seen:
                    fens = found
                    break
                if proc.poll() is not None:
                    break
                time.sleep(0.01)
            else:
                hang = True
            if proc.poll() is not None:
                crash = proc.returncode != 0
                break
            if i == kill_at:
                time.sleep(rng.uniform(0, 0.3))  # pondering, or waiting at the prompt
                proc.kill()
                proc.wait()
                break
        if proc.poll() is None:
            proc.kill()
            proc.wait()
    last_kind = steps[kill_at].split()[0] if steps[kill_at].split() else "?"
    if last_kind in MOVES:
        last_kind = "move"
    # Sequences with a command that changes the side to move without a move
    # (white, black, reset 0) or a keyboard read are told apart.
    done = steps[:kill_at + 1]
    row = last_kind + (" *" if any(s == c or s.startswith(c) for s in done for c in RECORD_COMMANDS) else "")
    expected = " ".join(fens[-1].split()[:4]) if fens else None
    code, output, _ = run(program, folder, ["c"], "fen\nquit\n", timeout=60)
    got = fen_lines(output)
    got = " ".join(got[-1].split()[:4]) if got else None
    lost = 1 if (expected is not None and not same_position(got, expected)) else 0
    extra = [n for n in os.listdir(folder) if ".part-" in n or ".build-" in n]
    table.add(row, **{"files lost": lost, "leftovers": 1 if extra else 0, "success wrongly reported": 0,
                      "crashes": 1 if (crash or crashed(code, None)) else 0, "hangs": 1 if (hang or code is None) else 0})
    if lost:
        table.notes.append("%s: steps %s | killed after step %d | stood at %s | c gave %s" % (
            row, " ; ".join(s.replace("\n", "/") for s in steps[:kill_at + 1]), kill_at, expected, got))
    shutil.rmtree(folder, ignore_errors=True)
    return table


# ---------------------------------------------------------------------------
# Hostile streams.

WORDS = {
    "numbers": ["0", "1", "2", "3", "-1", "99", "99999", "2147483648", "x", "1e3", "007", "", "+4"],
    "seconds": ["0", "1", "2", "-1", "x", "1e3", "", "+4", "02"],
    "depths": ["0", "1", "2", "3", "-1", "x", "1e3", "", "+4", "05"],
    "files": ["in.epd", "out.epd", "cmds.txt", "game.pgn", "/dev/null", "/dev/full", "log.001", "game.001",
              "./game.001", "nosuch", "nosuch/x", "/", ".", "out.txt", "book.bin", "adir", "link.txt", "ro.txt"],
    "moves": ["e4", "e2e4", "Nf3", "d4", "e5", "e7e5", "Nc6", "O-O", "exd5", "e8=Q", "a1a8", "Ke2", "xx",
              "b1c3", "Bb5", "h7h8q", "1.", "1-0", "*", "e2-e4", "Nbd7"],
    "positions": ["rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq", "8/8/8/8/8/8/8/8 w", "k7/8/8/8/8/8/8/K7 b",
                  "9/8 w", "k7/8/8/8/8/8/8/K6R w", "7k/5Q2/6K1/8/8/8/8/8 b", "/////////"],
}


def hostile_stream(rng, kind):
    w = WORDS
    pick = rng.choice
    # The console and the server play under a clock of one minute for the
    # game, so that a stream that lifts the depth limit asks for a minute of
    # thinking at most, not half a minute a move.
    lines = ["sd %d" % rng.randrange(1, 4), "level 0 1 0"]
    if kind == "xboard":
        lines = ["xboard", "protover 2", "new", "sd 2"]
    elif kind == "uci":
        lines = ["uci", "isready", "ucinewgame"]
    elif kind == "server":
        lines = ["ics", "sd 2", "level 0 1 0"]
    for _ in range(rng.randrange(5, 40)):
        r = rng.random()
        if kind == "uci":
            choices = ["position startpos moves e2e4", "go depth 2", "go movetime 50", "stop", "isready",
                       "position fen %s" % pick(w["positions"]), "go infinite", "setoption name Hash value %s" % pick(w["numbers"]),
                       pick(w["moves"]), "quit" if rng.random() < 0.05 else "isready"]
            lines.append(pick(choices))
            continue
        if kind == "xboard":
            choices = ["usermove %s" % pick(w["moves"]), pick(w["moves"]), "go", "force", "undo", "remove", "?",
                       "ping 1", "post", "analyze", ".", "exit", "st 1", "level 40 5 0", "setboard %s" % pick(w["positions"]),
                       "hard", "easy", "result 1-0 {x}", "new"]
            lines.append(pick(choices))
            continue
        if r < 0.35:
            lines.append(pick(w["moves"]))
        elif r < 0.45:
            lines.append(pick([".", "?", "go", "move", "exit", "quit" if rng.random() < 0.1 else "."]))
        elif r < 0.65:
            lines.append(pick(["savegame %s", "pgn %s", "epdpfdn in.epd %s", "epdpfdr in.epd %s", "epdbfix in.epd %s",
                               "epdpfop id in.epd %s", "epdpfga in.epd %s", "read %s", "input %s", "epdscor %s"]) % pick(w["files"]))
        elif r < 0.75:
            setting = pick(["reset %s", "hash %s", "hashk %s", "hashp %s", "st %s", "sd %s", "log %s"])
            # A time of days a move, or a depth of 60 plies (where the clock
            # no longer counts), would be taken at its word.
            pool = {"st %s": w["seconds"], "sd %s": w["depths"]}.get(setting, w["numbers"])
            lines.append(setting % pick(pool))
        elif r < 0.85:
            lines.append(pick(["setboard %s" % pick(w["positions"]), "white", "black", "force %s" % pick(w["moves"]),
                               "ponder on", "ponder off", "history", "new", "annotate bw", "annotate w 2", "fen", "force"]))
        else:
            lines.append(pick(["book create game.pgn", "book create", "books create game.pgn", "book off", "book on",
                               "test suite.txt", "analyze", "back", "edit", "#", "c", "perft 3", "display", "score"]))
    # The end: often no "quit" at all.
    if rng.random() < 0.3:
        lines.append("quit")
    return "\n".join(lines) + "\n"


def legal_record(folder, name):
    """1 when every move of a game file is legal from where its game began."""
    data = read(folder, name)
    if data is None or chess is None:
        return True
    text = data.decode("latin-1")
    board = chess.Board()
    if text.startswith("[FEN "):
        end = text.find("\n")
        fen = text[6:text.find('"', 6)]
        try:
            board = chess.Board(fen)
        except ValueError:
            return False
        text = text[end + 1:]
    for word in text.split():
        try:
            board.push_san(word.replace("o-o-o", "O-O-O").replace("o-o", "O-O"))
        except ValueError:
            return False
    return True


def epd_positions(text):
    """The positions "epdshow" printed (four fields, from complete lines)."""
    found = []
    for line in text.split("\n")[:-1]:
        fields = line.rsplit(": ", 1)[-1].split()
        if len(fields) == 4 and fields[0].count("/") == 7 and fields[1] in ("w", "b"):
            found.append(" ".join(fields))
    return found


def stream_text(kind, seed):
    """The stream of a seed, and the arguments it runs with."""
    rng = random.Random(seed)
    text = hostile_stream(rng, kind)
    return text, (["ponder=off"] if rng.random() < 0.5 else [])


def kept_name(kind, seed, books):
    return "failed-stream-%s-%d%s.txt" % (kind, seed, "" if books else "-nobooks")


def stream_trial(args):
    program, work, kind, seed, books = args
    folder = tempfile.mkdtemp(dir=work)
    write(folder, "in.epd", epd_records(5, seed))
    write(folder, "mine.epd", epd_records(3, seed + 1))
    write(folder, "game.pgn", games_text(3, 2))
    write(folder, "cmds.txt", "sd 1\ne4\nhistory\n")
    write(folder, "suite.txt", "title a\nsetboard %s\nsolution e4\nend\n" % START_FEN[:-2])
    write(folder, "ro.txt", "read-only\n")
    os.chmod(os.path.join(folder, "ro.txt"), 0o444)
    os.mkdir(os.path.join(folder, "adir"))
    os.symlink("nothing", os.path.join(folder, "link.txt"))
    if books:
        shutil.copy(books, os.path.join(folder, "book.bin"))
    before = read(folder, "mine.epd")
    text, args_ = stream_text(kind, seed)
    # The console and the server end by showing the position they stand at
    # ("epdshow", which no stream types, waits for a search to end), unless
    # the stream quits first or something takes the word as its own.
    ends_at_position = kind in ("console", "server")
    if ends_at_position:
        quits = text.endswith("quit\n")
        text = (text[:-len("quit\n")] if quits else text) + "epdshow\n" + ("quit\n" if quits else "")
    code, output, _ = run(program, folder, args_, text, timeout=180)
    table = Table()
    row = kind + ("" if books or kind in ("uci", "xboard") else " without books")
    lost = 0
    if read(folder, "mine.epd") != before or read(folder, "ro.txt") != b"read-only\n":
        lost = 1
    # Every game file holds legal moves, but one a command was told to write
    # (the file of a game that has ended is the user's to replace).
    illegal = 0
    named = set(w.lstrip("./") for w in text.split())
    for name in os.listdir(folder):
        if name.startswith("game.") and name[5:].isdigit() and name not in named and not legal_record(folder, name):
            illegal = 1
    # The game record replays to the position the program stood at.  "log N"
    # starts a log under another number without a game file, which "c" then
    # takes for the last game: such streams are not asked.
    unreplayed = 0
    stood = epd_positions(output)
    renumbered = any(line.startswith("log ") and line[4:].strip().lstrip("-+").isdigit()
                     for line in text.split("\n"))
    replay = None
    if ends_at_position and code == 0 and stood and not renumbered:
        _, continued, _ = run(program, folder, ["c"], "epdshow\nquit\n", timeout=60)
        replay = epd_positions(continued)
        replay = replay[-1] if replay else None
        unreplayed = 0 if same_position(replay, stood[-1]) else 1
    extra = [n for n in os.listdir(folder) if ".part-" in n or ".build-" in n or n.startswith("sort.")]
    crash = crashed(code, None) or "ERROR!  " in output and "is illegal" not in output
    table.add(row, **{"files lost": max(lost, illegal, unreplayed), "leftovers": 1 if extra else 0,
                      "success wrongly reported": 0, "crashes": 1 if crash else 0, "hangs": 1 if code is None else 0})
    if lost or illegal or unreplayed or extra or crash or code is None:
        keep = os.path.join(work, kept_name(kind, seed, books))
        write(work, os.path.basename(keep), text)
        table.notes.append("%s seed %d: code %s lost %d illegal %d %s extra %s (stream kept in %s)" % (
            row, seed, code, lost, illegal,
            "stood at %s, c gave %s" % (stood[-1], replay) if unreplayed else "replays" if replay else "not replayed",
            extra, keep))
    shutil.rmtree(folder, ignore_errors=True)
    return table


# ---------------------------------------------------------------------------

def main():
    p = argparse.ArgumentParser(description=__doc__.split("\n\n")[0])
    p.add_argument("--program", default=os.path.join(ROOT, "build", "test", "pellik"))
    p.add_argument("--quick", action="store_true", help="a sample small enough for CI")
    p.add_argument("--jobs", type=int, default=4)
    p.add_argument("--seed", type=int, default=1)
    p.add_argument("--signals", type=int)
    p.add_argument("--disk", type=int, help="full-disk trials per command")
    p.add_argument("--kills", type=int)
    p.add_argument("--streams", type=int)
    p.add_argument("--only", choices=["signal", "disk", "kill", "stream"], action="append")
    p.add_argument("--replay", nargs="+", metavar="KEPT",
                   help="runs again the streams kept by an earlier run (failed-stream-KIND-SEED[-nobooks].txt)")
    a = p.parse_args()
    program = os.path.abspath(a.program)
    if not os.access(program, os.X_OK):
        raise SystemExit("no program at %s (build it, or give --program)" % program)
    n_signals = a.signals if a.signals is not None else (40 if a.quick else 1000)
    n_disk = a.disk if a.disk is not None else (2 if a.quick else 10)
    n_kills = a.kills if a.kills is not None else (20 if a.quick else 300)
    n_streams = a.streams if a.streams is not None else (40 if a.quick else 1000)
    sizes = {"epd": 4000 if a.quick else 20000, "analysed": 3, "games": 300 if a.quick else 3000}
    only = set(a.only or ["signal", "disk", "kill", "stream"])
    replays = []
    for name in a.replay or []:
        parts = os.path.basename(name)[:-len(".txt")].split("-")
        if len(parts) < 4 or parts[:2] != ["failed", "stream"] or not parts[3].isdigit():
            raise SystemExit("%s is no kept stream (failed-stream-KIND-SEED[-nobooks].txt)" % name)
        replays.append((parts[2], int(parts[3]), parts[4:] != ["nobooks"]))
    if replays:
        only = {"stream"}
    rng = random.Random(a.seed)
    work = tempfile.mkdtemp(prefix="pellik-stress-")
    faults = 0
    print("program %s, seed %d, %d jobs, work folder %s" % (program, a.seed, a.jobs, work))
    print("python-chess: %s" % ("used for game files" if chess else "not found; game files are not checked"))
    started = time.monotonic()
    try:
        cmds = file_commands(sizes)
        old_outputs = {c.name: b"the user's old file\n" for c in cmds}
        old_outputs["pgn"] = b'[Event "old"]\n[Result "*"]\n\n1. e4 *\n'
        if only & {"signal", "disk"}:
            old_outputs["book create"] = old_book(program, work)
            ref = references(program, cmds, work, old_outputs)
        with concurrent.futures.ThreadPoolExecutor(max_workers=a.jobs) as pool:
            if "signal" in only:
                jobs = []
                for i in range(n_signals):
                    cmd = cmds[i % len(cmds)]
                    jobs.append((program, work, cmd, old_outputs[cmd.name], ref[cmd.name][0], ref[cmd.name][1],
                                 rng.randrange(1 << 30)))
                table = Table()
                for t in pool.map(signal_trial, jobs):
                    table.merge(t)
                table.show("Signal trials (SIGINT, SIGTERM, SIGHUP, SIGKILL after a random delay): %d" % n_signals)
                faults += table.faults()
            if "disk" in only:
                # Material small enough for the small file system.
                small = file_commands({"epd": 1500, "analysed": 2, "games": 60})
                table = disk_trials(program, small, work, old_outputs, references(program, small, work, old_outputs),
                                    n_disk, rng)
                table.show("Full-disk trials (%d per command on a 1 MB tmpfs)" % n_disk)
                faults += table.faults()
            if "kill" in only:
                table = Table()
                for t in pool.map(kill_trial, [(program, work, rng.randrange(1 << 30)) for _ in range(n_kills)]):
                    table.merge(t)
                table.rows = collections.OrderedDict(sorted(table.rows.items()))
                table.show("kill -9, then c, by the last command before the kill: %d\n"
                           "  (* : the sequence had white, black, reset 0 or a read from the keyboard)" % n_kills)
                faults += table.faults()
            if "stream" in only:
                books = os.path.join(work, "streams-book.bin")
                with open(books, "wb") as f:
                    f.write(old_book(program, work))
                kinds = ["console", "console", "server", "xboard", "uci"]
                jobs = []
                for i in range(n_streams):
                    kind = kinds[i % len(kinds)]
                    with_books = kind in ("xboard", "uci") or (i // len(kinds)) % 2 == 0
                    jobs.append((program, work, kind, rng.randrange(1 << 30), books if with_books else None))
                if replays:
                    jobs = [(program, work, kind, seed, books if with_books else None)
                            for kind, seed, with_books in replays]
                    n_streams = len(jobs)
                table = Table()
                for t in pool.map(stream_trial, jobs):
                    table.merge(t)
                table.show("Hostile streams: %d" % n_streams)
                faults += table.faults()
    finally:
        kept = [n for n in os.listdir(work) if n.startswith("failed-stream-")]
        if kept:
            print("\nstreams that failed are kept in %s" % work)
        else:
            shutil.rmtree(work, ignore_errors=True)
    print("\n%d faults, %.0f s" % (faults, time.monotonic() - started))
    return 1 if faults else 0


if __name__ == "__main__":
    sys.exit(main())
