#!/usr/bin/env python3
"""Plays matches of Pellik against other chess programs through xboard.

Every game is a new xboard process (headless, under one Xvfb display) that
starts both programs afresh; Pellik talks xboard protocol to it directly, or
UCI through polyglot.  The games are written as PGN into the output folder,
replayed by an independent rules library (chess.js, see arbiter.cjs), and
summed up in a table: the score, every abnormal end, the time a move and the
share of the clock each side used, and whether the mates Pellik announced
were played.

    scripts/match/match.sh --opponent fairymax --games 6 --control 40/10 \\
        --mode xboard --jobs 4 --out out/match

Run with --help for every option.
"""

import argparse
import gzip
import json
import os
import re
import shutil
import signal
import statistics
import subprocess
import sys
import tempfile
import threading
import time

HERE = os.path.dirname(os.path.abspath(__file__))
ROOT = os.path.dirname(os.path.dirname(HERE))

# Opening lines, played by both programs with either colour.  Short and
# mainstream, so that the programs' own play starts early.
OPENINGS = [
    ("Ruy Lopez", "e4 e5 Nf3 Nc6 Bb5 a6"),
    ("Sicilian Najdorf", "e4 c5 Nf3 d6 d4 cxd4 Nxd4 Nf6 Nc3 a6"),
    ("Queen's Gambit Declined", "d4 d5 c4 e6 Nc3 Nf6"),
    ("King's Indian", "d4 Nf6 c4 g6 Nc3 Bg7 e4 d6"),
    ("French Winawer", "e4 e6 d4 d5 Nc3 Bb4"),
    ("Caro-Kann Advance", "e4 c6 d4 d5 e5 Bf5"),
    ("English", "c4 e5 Nc3 Nf6 g3 d5"),
    ("Reti", "Nf3 d5 g3 Nf6 Bg2 e6"),
    ("Italian", "e4 e5 Nf3 Nc6 Bc4 Bc5 c3 Nf6"),
    ("Slav", "d4 d5 c4 c6 Nf3 Nf6"),
    ("Pirc", "e4 d6 d4 Nf6 Nc3 g6"),
    ("Closed Sicilian", "e4 c5 Nc3 Nc6 g3 g6"),
    ("Nimzo-Indian", "d4 Nf6 c4 e6 Nc3 Bb4"),
    ("Scandinavian", "e4 d5 exd5 Qxd5 Nc3 Qa5"),
    ("Dutch", "d4 f5 g3 Nf6 Bg2 e6"),
    ("Scotch", "e4 e5 Nf3 Nc6 d4 exd4 Nxd4 Nf6"),
]

# The other programs: Debian's package name, the command, the protocol.
OPPONENTS = {
    "fairymax": ("fairymax", "fairymax", "xboard"),
    "phalanx": ("phalanx", "phalanx", "xboard"),
    "sjeng": ("sjeng", "sjeng", "xboard"),
    "hoichess": ("hoichess", "hoichess", "xboard"),
    "gnuchess": ("gnuchess", "gnuchess -x", "xboard"),
    "gnuchess-uci": ("gnuchess", "gnuchess -u", "uci"),
    "stockfish": ("stockfish", "stockfish", "uci"),
    "glaurung": ("glaurung", "glaurung", "uci"),
    "toga2": ("toga2", "toga2", "uci"),
    "ethereal": ("ethereal-chess", "ethereal-chess", "uci"),
}

# Programs that read the base of xboard's "level" only in whole minutes.
LEVEL_IN_MINUTES = ("sjeng",)

ABNORMAL_KINDS = ("time forfeit", "illegal move", "crash", "stall", "disconnect", "false claim", "disputed result")


def fail(message):
    print("match: " + message, file=sys.stderr)
    sys.exit(2)


def find_program(name):
    found = shutil.which(name)
    if not found and os.access("/usr/games/" + name, os.X_OK):
        found = "/usr/games/" + name
    return found


# ---------------------------------------------------------------------------
# Time controls.

class Control:
    """"40/10" (40 moves in 10 s, repeating), "10+0.1" (base + increment)."""

    def __init__(self, text):
        self.text = text
        m = re.fullmatch(r"(\d+)/(\d+(?:\.\d+)?)", text)
        n = re.fullmatch(r"(\d+(?:\.\d+)?)\+(\d+(?:\.\d+)?)", text)
        if m:
            self.moves, self.base, self.inc = int(m.group(1)), float(m.group(2)), 0.0
            if self.moves <= 0:
                raise ValueError(text)
        elif n:
            self.moves, self.base, self.inc = 0, float(n.group(1)), float(n.group(2))
        else:
            raise ValueError(text)
        if self.base <= 0:
            raise ValueError(text)

    def xboard_args(self):
        seconds = self.base
        whole = int(seconds)
        if abs(seconds - whole) > 1e-9:
            tc = "0:%g" % seconds  # xboard takes fractional seconds here
        else:
            tc = "%d:%02d" % (whole // 60, whole % 60)
        if self.moves:
            return ["-tc", tc, "-mps", str(self.moves), "-inc", "-1"]
        return ["-tc", tc, "-inc", "%g" % self.inc]

    def given(self, moves):
        """The clock a side gets for a game of `moves` own moves, in seconds:
        the sessions prorated by moves, or the base plus every increment."""
        if self.moves:
            return self.base * moves / self.moves
        return self.base + self.inc * moves

    def longest_game(self, plies=400):
        """An upper bound of a game's wall time (both clocks, 200 moves each)."""
        per_side = self.base * (plies / 2 / self.moves + 1) if self.moves else self.base + self.inc * plies / 2
        return 2 * per_side


# ---------------------------------------------------------------------------
# Process groups to clean up on exit.

class Cleanup:
    def __init__(self):
        self.lock = threading.Lock()
        self.groups = set()
        self.folders = []
        self.stopping = False

    def add_group(self, pid):
        with self.lock:
            self.groups.add(pid)

    def drop_group(self, pid):
        with self.lock:
            self.groups.discard(pid)

    def kill_all(self):
        with self.lock:
            groups = list(self.groups)
        for pid in groups:
            kill_group(pid)
        for folder in self.folders:
            shutil.rmtree(folder, ignore_errors=True)


CLEANUP = Cleanup()


def kill_group(pid, grace=2.0):
    """Ends a process group: TERM, then KILL after a grace time."""
    try:
        os.killpg(pid, signal.SIGTERM)
    except ProcessLookupError:
        return
    except PermissionError:
        return
    deadline = time.time() + grace
    while time.time() < deadline:
        try:
            os.killpg(pid, 0)
        except ProcessLookupError:
            return
        time.sleep(0.05)
    try:
        os.killpg(pid, signal.SIGKILL)
    except ProcessLookupError:
        pass


def start_xvfb(folder):
    """Starts Xvfb on a free display; returns (process, display)."""
    xvfb = find_program("Xvfb")
    if not xvfb:
        fail("Xvfb is missing: apt-get install xvfb")
    read_end, write_end = os.pipe()
    log = open(os.path.join(folder, "xvfb.log"), "w")
    proc = subprocess.Popen([xvfb, "-displayfd", str(write_end), "-screen", "0", "800x600x16", "-nolisten", "tcp"],
                            pass_fds=(write_end,), stdout=log, stderr=log, stdin=subprocess.DEVNULL,
                            start_new_session=True)
    os.close(write_end)
    CLEANUP.add_group(proc.pid)
    number = b""
    deadline = time.time() + 15
    os.set_blocking(read_end, False)
    while time.time() < deadline and not number.endswith(b"\n"):
        try:
            chunk = os.read(read_end, 64)
            if not chunk:
                break
            number += chunk
        except BlockingIOError:
            if proc.poll() is not None:
                break
            time.sleep(0.05)
    os.close(read_end)
    if not number.strip().isdigit():
        kill_group(proc.pid)
        fail("Xvfb did not start (see %s)" % os.path.join(folder, "xvfb.log"))
    return proc, ":" + number.strip().decode()


# ---------------------------------------------------------------------------
# One game.

class Game:
    def __init__(self, number, pellik_white, opening):
        self.number = number
        self.pellik_white = pellik_white
        self.opening = opening
        self.pgn = None          # path of the game's PGN in the output folder
        self.killed = ""         # why the runner ended the game itself
        self.wall = 0.0
        self.debug = None        # path of xboard's debug file
        self.folder = None
        self.judged = None       # the arbiter's verdict
        self.plies = []          # per ply: side, think time, clock before, reports
        self.abnormal = []       # (kind, text)
        self.pellik_score = None  # 1, 0.5, 0, or None when there is no result
        self.reason = ""
        self.result = "*"
        self.exits = []          # programs that ended before the game did: (who, text)
        self.mismatches = 0      # engine moves in xboard's log that differ from the record


def descendants(root):
    """The processes below `root`: pid -> (command line, zombie, the pid of
    its ancestor that is a child of `root`)."""
    parent, state = {}, {}
    for entry in os.listdir("/proc"):
        if not entry.isdigit():
            continue
        try:
            with open("/proc/%s/stat" % entry) as f:
                stat = f.read()
        except OSError:
            continue
        fields = stat[stat.rfind(")") + 2:].split()
        parent[int(entry)] = int(fields[1])
        state[int(entry)] = fields[0]
    found, todo = {}, [(root, None)]
    while todo:
        pid, top = todo.pop()
        for child, dad in parent.items():
            if dad == pid and child not in found:
                try:
                    with open("/proc/%d/cmdline" % child, "rb") as f:
                        command = f.read().replace(b"\0", b" ").decode("latin1").strip()
                except OSError:
                    command = ""
                found[child] = (command, state.get(child) == "Z", top or child)
                todo.append((child, top or child))
    return found


def quit_sent(debug):
    try:
        with open(debug, "rb") as f:
            f.seek(max(0, os.path.getsize(debug) - 4096))
            tail = f.read().decode("latin1")
    except OSError:
        return False
    return ": quit" in tail or "GameEnds(" in tail


def opening_pgn(name, line):
    return '[Event "opening"]\n[White "?"]\n[Black "?"]\n[Result "*"]\n[Opening "%s"]\n\n%s *\n' % (name, line)


def engine_args(which, command, folder, uci):
    """xboard's arguments for its first ("f") or second ("s") program."""
    args = ["-%scp" % which, command, "-%sd" % which, folder]
    if uci:
        args += ["-%sUCI" % which]
    return args


def play_game(game, opts, display, work):
    folder = os.path.join(work, "game%03d" % game.number)
    game.folder = folder
    home = os.path.join(folder, "home")
    pellik_dir = os.path.join(folder, "pellik")
    opponent_dir = os.path.join(folder, "opponent")
    for d in (home, pellik_dir, opponent_dir):
        os.makedirs(d, exist_ok=True)
    if opts.books:
        for book in ("book.bin", "books.bin"):
            source = os.path.join(opts.books, book)
            if os.path.exists(source):
                os.symlink(os.path.abspath(source), os.path.join(pellik_dir, book))
    opening_file = os.path.join(folder, "opening.pgn")
    with open(opening_file, "w") as f:
        f.write(opening_pgn(*game.opening))
    pgn = os.path.join(folder, "game.pgn")
    game.debug = os.path.join(folder, "xboard.debug")

    pellik = (opts.pellik, opts.mode == "uci")
    _, command, protocol = OPPONENTS[opts.opponent]
    opponent = (command, protocol == "uci")
    first, second = (pellik, opponent) if game.pellik_white else (opponent, pellik)
    first_dir, second_dir = (pellik_dir, opponent_dir) if game.pellik_white else (opponent_dir, pellik_dir)
    args = [opts.xboard, "-xexit", "-mg", "1", "-sgf", pgn, "-lgf", opening_file, "-lgi", "1",
            "-debug", "-nameOfDebugFile", game.debug, "-engineDebugOutput", "1",
            "-pgnExtendedInfo", "true", "-autoflag", "-testClaims", "true", "-checkMates", "true",
            "-materialDraws", "true", "-trivialDraws", "false", "-ruleMoves", "50", "-repeatsToDraw", "3",
            "-adjudicateLossThreshold", "0", "-adjudicateDrawMoves", "0", "-xpopup", "-showThinking", "true",
            "-ponder" if opts.ponder else "-xponder", "-adapterCommand",
            'polyglot -noini -ec "%fcp" -ed "%fd"',
            "-saveSettingsOnExit", "false"]
    args += opts.control.xboard_args()
    args += engine_args("f", first[0], first_dir, first[1])
    args += engine_args("s", second[0], second_dir, second[1])
    if opts.pellik_options:
        # xboard sets them through "option NAME=VALUE" once the program has
        # announced them (polyglot turns that into UCI's setoption).
        args += ["-firstOptions" if game.pellik_white else "-secondOptions", opts.pellik_options]
    env = dict(os.environ, DISPLAY=display, HOME=home)
    env["PATH"] = env.get("PATH", "") + ":/usr/games"
    with open(os.path.join(folder, "xboard.out"), "w") as out:
        start = time.time()
        proc = subprocess.Popen(args, cwd=folder, env=env, stdin=subprocess.DEVNULL, stdout=out, stderr=out,
                                start_new_session=True)
        CLEANUP.add_group(proc.pid)
        budget = opts.control.longest_game() * 1.5 + 60
        last_size, last_change = -1, time.time()
        seen, tops, polls = {}, [], {}
        pellik_side = "first" if game.pellik_white else "second"
        while True:
            try:
                proc.wait(timeout=0.5)
                break
            except subprocess.TimeoutExpired:
                pass
            if CLEANUP.stopping:
                game.killed = "interrupted"
                break
            now = time.time()
            try:
                size = os.path.getsize(game.debug)
            except OSError:
                size = -1
            if size != last_size:
                last_size, last_change = size, now
            if now - last_change > opts.stall:
                game.killed = "stall: nothing said for %.0f s" % (now - last_change)
                break
            # xboard starts its first program before its second: the order
            # of its children tells which side a process belongs to.
            alive = {}
            for pid, (cmd, zombie, top) in sorted(descendants(proc.pid).items()):
                # xboard forks to play sounds and to start programs: a
                # child still running xboard's own image is not a program.
                if zombie or not cmd or cmd.startswith("aplay") or cmd.startswith(opts.xboard):
                    continue
                alive[pid] = cmd
                if top == pid and top not in tops:
                    tops.append(top)
                if pid not in seen:
                    seen[pid] = (cmd, top)
                    polls[pid] = 0
                polls[pid] += 1
            for pid, (cmd, top) in list(seen.items()):
                if pid not in alive and polls.get(pid, 0) < 2:
                    del seen[pid]  # too short-lived to have been a program
                elif pid not in alive and not quit_sent(game.debug):
                    place = tops.index(top) if top in tops else -1
                    side = ("first", "second")[place] if place in (0, 1) else None
                    who = "?" if side is None else ("Pellik" if side == pellik_side else "opponent")
                    if who not in [w for w, _ in game.exits]:
                        game.exits.append((who, "%s exited during the game after %.0f s" % (cmd, now - start)))
                    del seen[pid]
            if now - start > budget:
                game.killed = "stall: the game ran %.0f s, longer than the clocks allow" % (now - start)
                break
        game.wall = time.time() - start
        kill_group(proc.pid)
        CLEANUP.drop_group(proc.pid)
    target = os.path.join(opts.out, "game-%03d.pgn" % game.number)
    if os.path.exists(pgn) and os.path.getsize(pgn) > 0:
        shutil.copyfile(pgn, target)
        game.pgn = target


# ---------------------------------------------------------------------------
# Reading what happened.

THINK = re.compile(r"^\s*(\d+)\s+([+-]?\d+)\s+(-?\d+)\s+(\d+)\s*(.*)$")
LINE = re.compile(r"^(\d+) ([<>])(first|second)\s*: ?(.*)$")
# "move e2e4"; older programs: "My move is: e2e4" or "1. ... e7e5".
# A move has a rank digit or is castling: not sjeng's "Move ordering : 85%".
MOVE = re.compile(r"^(?:move\s+|my move is\s*:\s*|\d+\.\s*\.\.\.\s*)(\S*\d\S*|O-O\S*)", re.IGNORECASE)


def read_debug(path):
    """The engine moves in order, each with the side ("first"/"second"), the
    time it took (ms), the clock it had (ms, as xboard told it) and the
    thinking lines it sent for it; also xboard's game-end reasons."""
    moves, ends, notes = [], [], []
    talk = {}  # side -> (last line sent to it, last line it said); "end": when xboard sent the result
    if not path or not os.path.exists(path):
        return moves, ends, notes, talk
    last_sent = {"first": None, "second": None}
    waiting = {"first": False, "second": False}  # a line went to it since its last move
    clock = {"first": None, "second": None}
    thinking = {"first": [], "second": []}
    with open(path, encoding="latin1") as f:
        for raw in f:
            line = raw.rstrip("\n")
            m = LINE.match(line)
            if not m:
                if line.startswith("GameEnds("):
                    g = re.match(r"GameEnds\((\d+), (.*), (\d+)\)$", line)
                    if g and g.group(2) != "(null)":
                        ends.append(g.group(2))
                elif "exited" in line or "rror" in line:
                    notes.append(line.strip())
                continue
            stamp, direction, who, text = int(m.group(1)), m.group(2), m.group(3), m.group(4)
            if direction == ">" and text.startswith("result") and "end" not in talk:
                talk["end"] = stamp
            if "end" not in talk:
                sent, said = talk.get(who, (None, None))
                talk[who] = (stamp, said) if direction == ">" else (sent, stamp)
            if direction == ">":
                last_sent[who] = stamp
                waiting[who] = True
                t = re.match(r"time (\d+)", text)
                if t:
                    clock[who] = int(t.group(1)) * 10
                if text.startswith("new") or text.startswith("force"):
                    thinking[who] = []
                continue
            mv = MOVE.match(text)
            if mv and not waiting[who]:
                continue  # the same move again, in another form
            if mv:
                waiting[who] = False
                started = last_sent[who]
                moves.append({"side": who, "move": mv.group(1), "at": stamp,
                              "took": (stamp - started) if started is not None else None,
                              "clock": clock[who], "reports": thinking[who]})
                thinking[who] = []
                continue
            th = THINK.match(text)
            if th:
                thinking[who].append((int(th.group(1)), int(th.group(2)), th.group(5).strip()))
            elif re.search(r"exited|terminated|Error", text):
                notes.append(text.strip())
    return moves, ends, notes, talk


def norm(move):
    """A move token of a line or a game, stripped for comparison."""
    move = re.sub(r"[+#!?]+$", "", move)
    return move.replace("=", "").replace("x", "").lower()


def pv_moves(text):
    out = []
    for token in text.split():
        if re.fullmatch(r"\d+\.+(\.\.)?", token):
            continue
        token = re.sub(r"^\d+\.+", "", token)
        if not token or not re.match(r"^[KQRBNa-hO0]", token):
            continue
        out.append(token)
    return out


def classify(game, opts):
    """Judges a game from its PGN (through the arbiter) and xboard's log.
    Every abnormal end is (kind, whose fault: "Pellik" or "opponent", text)."""
    pellik_side = "first" if game.pellik_white else "second"
    moves, ends, notes, talk = read_debug(game.debug)
    judged = game.judged

    def owner(side):
        return "Pellik" if side == pellik_side else "opponent"

    # The side to move at the end: by the record, else by xboard's log.
    if judged:
        white_to_move = judged.get("turn", "w") == "w"
        mover = pellik_side if white_to_move == game.pellik_white else ("second" if pellik_side == "first" else "first")
    elif moves:
        mover = "second" if moves[-1]["side"] == "first" else "first"
    else:
        mover = None
    culprit = owner(mover) if mover else "?"
    crashed = False
    for who, text in game.exits:
        game.abnormal.append(("crash", who, text))
        crashed = True
    game.reason = (ends[0] if ends else "") or (judged.get("comment", "") if judged else "")
    if game.killed:
        game.abnormal.append(("stall", culprit, game.killed))
    if not judged:
        if not game.killed and not crashed:
            game.abnormal.append(("crash", "?", "no game record (%s)" % (
                "; ".join(notes) or "xboard ended without one")))
        return moves
    if judged.get("illegal"):
        ill = judged["illegal"]
        game.abnormal.append(("illegal move", "?", "the record's ply %d, %s, is not legal" % (
            ill["ply"] + 1, ill["text"])))
    result = judged["tags"].get("Result", "*")
    if judged.get("result_token") and judged["result_token"] != result:
        result = judged["result_token"]
    reason = game.reason
    low = reason.lower()
    if game.killed or crashed:
        pass
    elif "time" in low and ("forfeit" in low or "wins on time" in low or "flag" in low or "on time" in low):
        sent, said, ended = talk.get(mover, (None, None)) + (talk.get("end"),)
        quiet = ended - max(sent, said or 0) if sent is not None and ended is not None else 0
        if quiet > 2000 and quiet > (ended - sent) / 2:
            game.abnormal.append(("stall", culprit, "silent for the last %.1f s before its flag fell (%s)" % (
                quiet / 1000.0, reason)))
        else:
            game.abnormal.append(("time forfeit", culprit, reason))
    elif "illegal" in low or "invalid" in low:
        if "claim" in low:
            game.abnormal.append(("false claim", "?", reason))
        else:
            game.abnormal.append(("illegal move", culprit, reason))
    elif "false" in low and "claim" in low:
        game.abnormal.append(("false claim", "?", reason))
    elif "exit" in low or "crash" in low or "terminated" in low or "died" in low:
        game.abnormal.append(("crash", culprit, reason))
    elif "connection" in low or "disconnect" in low or "broken" in low:
        game.abnormal.append(("disconnect", culprit, reason))
    elif result == "*":
        game.abnormal.append(("disconnect", culprit, "no result: %s" % (
            reason or "; ".join(notes) or "game unfinished")))
    # The arbiter's view of the final position against the result given.
    end, turn = judged.get("end", ""), judged.get("turn", "w")
    if end == "checkmate":
        expected = "0-1" if turn == "w" else "1-0"
        if result != expected:
            game.abnormal.append(("disputed result", "?", "checkmate on the board, result %s" % result))
    elif end in ("stalemate", "insufficient") and result != "1/2-1/2":
        game.abnormal.append(("disputed result", "?", "%s on the board, result %s" % (end, result)))
    elif result == "1/2-1/2" and not end and not game.abnormal:
        if not re.search(r"agree|offer|accept|adjudicat|draw", low):
            game.abnormal.append(("disputed result", "?", "draw with no drawn position (%s)" % reason))
    if result in ("1-0", "0-1", "1/2-1/2") and not game.killed:
        if result == "1/2-1/2":
            game.pellik_score = 0.5
        else:
            game.pellik_score = 1.0 if (result == "1-0") == game.pellik_white else 0.0
    game.result = result
    return moves


def attach_plies(game, moves):
    """Pairs xboard's engine moves with the plies of the replayed game."""
    judged = game.judged
    if not judged:
        return
    line_plies = len(game.opening[1].split())
    record = judged["moves"]
    pellik_side = "first" if game.pellik_white else "second"
    for k, mv in enumerate(moves):
        ply = line_plies + k
        if ply >= len(record):
            break
        mv["ply"] = ply
        mv["pellik"] = mv["side"] == pellik_side
        if norm(mv["move"]) not in (norm(record[ply]["uci"]), norm(record[ply]["san"])):
            game.mismatches += 1
        game.plies.append(mv)


def mate_checks(game):
    """Announced mates: the last report of each of Pellik's searches, when it
    is a mate score for Pellik.  The line foreseen is the longest one the
    search reported with that score and the move played.  Returns
    (announced, failures, unjudged): failures are mates not delivered within
    N moves though the opponent played the replies foreseen (or Pellik left
    its own line); unjudged ones had a line too short to tell."""
    judged = game.judged
    if not judged:
        return [], [], []
    record = judged["moves"]
    last = len(record) - 1
    mated = judged.get("end") == "checkmate"
    won = game.pellik_score == 1.0
    announced, failures, unjudged = [], [], []
    for mv in game.plies:
        if not mv["pellik"] or not mv["reports"]:
            continue
        depth, score, text = mv["reports"][-1]
        if score <= 100000 or score > 100000 + 500:
            continue
        n = score - 100000
        ply = mv["ply"]
        announced.append((ply, n))
        horizon = ply + 2 * (n - 1)
        if won and ((mated and last <= horizon) or (not mated and last <= horizon + 1)):
            continue
        played_first = (norm(record[ply]["san"]), norm(record[ply]["uci"]))
        line = pv_moves(text)
        for _, other_score, other_text in mv["reports"]:
            other = pv_moves(other_text)
            if other_score == score and other and norm(other[0]) in played_first and len(other) >= len(line):
                line = other
        verdict, short = None, False
        for q in range(ply, min(horizon, last) + 1):
            i = q - ply
            if i >= len(line):
                verdict, short = "its line ended after %d moves" % len(line), True
                break
            played = record[q]
            if norm(line[i]) not in (norm(played["san"]), norm(played["uci"])):
                if i % 2 == 1:
                    verdict = "excused"
                else:
                    verdict = "it played %s where its line had %s" % (played["san"], line[i])
                break
        if verdict == "excused":
            continue
        if verdict is None:
            verdict = "the line was followed"
        if not won:
            outcome = "the game ended %s" % game.result
        elif mated:
            outcome = "mate came %d moves later than announced" % ((last - horizon) // 2)
        else:
            outcome = "won only at ply %d" % (last + 1)
        entry = (ply, n, "%s; %s (line: %s)" % (outcome, verdict, " ".join(line[:2 * n])))
        (unjudged if short else failures).append(entry)
    return announced, failures, unjudged


def move_label(ply):
    return "%d%s" % (ply // 2 + 1, "." if ply % 2 == 0 else "...")


# ---------------------------------------------------------------------------
# Reports.

def median(values):
    return statistics.median(values) if values else float("nan")


def summarize(games, opts, stream=sys.stdout):
    played = [g for g in games if g.pgn or g.killed]
    w = sum(1 for g in played if g.pellik_score == 1.0)
    l = sum(1 for g in played if g.pellik_score == 0.0)
    d = sum(1 for g in played if g.pellik_score == 0.5)
    abnormal = [(g.number, kind, who, text) for g in played for kind, who, text in g.abnormal]
    times = {True: [], False: []}
    used = {True: 0.0, False: 0.0}
    share_used = {True: 0.0, False: 0.0}
    share_given = {True: 0.0, False: 0.0}
    least_clock = {True: None, False: None}
    for g in played:
        last_move = {True: 0, False: 0}
        session_used = {True: {}, False: {}}
        # The clock each session began with: its base and what was left from
        # the session before (the clock reported for the session's first move).
        session_clock = {True: {}, False: {}}
        game_used = {True: 0.0, False: 0.0}
        for mv in g.plies:
            side = mv["pellik"]
            number = mv["ply"] // 2 + 1
            last_move[side] = max(last_move[side], number)
            if mv["took"] is None:
                continue
            times[side].append(mv["took"] / 1000.0)
            used[side] += mv["took"] / 1000.0
            game_used[side] += mv["took"] / 1000.0
            if opts.control.moves:
                k = (number - 1) // opts.control.moves
                session_used[side][k] = session_used[side].get(k, 0.0) + mv["took"] / 1000.0
                if (number - 1) % opts.control.moves == 0 and mv["clock"] is not None:
                    session_clock[side][k] = mv["clock"] / 1000.0
            if mv["clock"] is not None:
                left = mv["clock"] - mv["took"]
                if least_clock[side] is None or left < least_clock[side]:
                    least_clock[side] = left
        for side in (True, False):
            if opts.control.moves:
                # Only the sessions the side played to their end count.
                for k in range(last_move[side] // opts.control.moves):
                    share_used[side] += session_used[side].get(k, 0.0)
                    share_given[side] += session_clock[side].get(k, opts.control.base)
            else:
                share_used[side] += game_used[side]
                share_given[side] += opts.control.given(last_move[side])
    score = w + d / 2.0
    n = w + l + d
    out = []
    out.append("")
    out.append("%-12s %-6s %-8s %5s  %-9s %6s %8s  %9s %9s" % (
        "opponent", "mode", "control", "games", "W-L-D", "score", "abnormal", "Pellik/mv", "opp/mv"))
    def seconds(values):
        return "%8.2fs" % median(values) if values else "%9s" % "-"

    out.append("%-12s %-6s %-8s %5d  %-9s %5.1f%% %8d  %s %s" % (
        opts.opponent, opts.mode, opts.control.text, len(played), "%d-%d-%d" % (w, l, d),
        100.0 * score / n if n else 0.0, len(abnormal), seconds(times[True]), seconds(times[False])))
    out.append("")
    out.append("abnormal ends: %d" % len(abnormal))
    for kind in ABNORMAL_KINDS:
        these = [a for a in abnormal if a[1] == kind]
        if these:
            out.append("  %-16s %d  (games %s)" % (kind, len(these), ", ".join(
                "%d %s" % (a[0], a[2]) for a in these)))
    for number, kind, who, text in abnormal:
        out.append("  game %d: %s (%s): %s" % (number, kind, who, text))
    out.append("")
    if opts.control.moves:
        out.append("clock use      moves  total s  median s/move  used of full sessions  least left")
    else:
        out.append("clock use      moves  total s  median s/move  used of base+increments  least left")
    for side, name in ((True, "Pellik"), (False, opts.opponent)):
        if share_given[side]:
            share = "%.1f%% of %.0f s" % (100.0 * share_used[side] / share_given[side], share_given[side])
        else:
            share = "-"
        least = "%.2f s" % (least_clock[side] / 1000.0) if least_clock[side] is not None else "-"
        middle = "%13.3f" % median(times[side]) if times[side] else "%13s" % "-"
        out.append("  %-12s %5d  %7.1f  %s  %21s  %10s" % (name, len(times[side]), used[side], middle, share, least))
    # Mates announced by Pellik.
    announced_games, announcements, not_won, failures, unjudged = 0, 0, [], [], []
    for g in played:
        announced, fails, unknown = mate_checks(g)
        announcements += len(announced)
        if announced:
            announced_games += 1
            if g.pellik_score != 1.0:
                first_ply, first_n = announced[0]
                not_won.append((g.number, first_ply, first_n, g.result))
        if fails:
            failures.append((g.number, fails))
        if unknown:
            unjudged.append((g.number, unknown))
    out.append("")
    out.append("mates announced by Pellik: in %d games, %d announcements" % (announced_games, announcements))
    out.append("  announced a mate and did not win: %d" % len(not_won))
    for number, ply, n, result in not_won:
        out.append("    game %d: mate in %d announced at move %s, result %s" % (number, n, move_label(ply), result))

    def listing(title, per_game):
        out.append("  %s: %d in %d games" % (title, sum(len(x) for _, x in per_game), len(per_game)))
        for number, entries in per_game:
            for ply, n, text in entries[:3]:
                out.append("    game %d, move %s: mate in %d: %s" % (number, move_label(ply), n, text))
            if len(entries) > 3:
                out.append("    game %d: %d more, the last at move %s" % (
                    number, len(entries) - 3, move_label(entries[-1][0])))

    listing("mate in N not delivered within N moves, the foreseen replies played", failures)
    listing("mate in N not delivered within N moves, line too short to judge", unjudged)
    odd = [g.number for g in played if g.mismatches]
    if odd:
        out.append("")
        out.append("warning: xboard's log and the game record disagree in games %s" % ", ".join(map(str, odd)))
    walls = [g.wall for g in played if g.wall]
    if walls:
        out.append("")
        out.append("wall time a game: median %.1f s, longest %.1f s" % (median(walls), max(walls)))
    text = "\n".join(out) + "\n"
    stream.write(text)
    return text


def run_arbiter(games, opts):
    files = [g.pgn for g in games if g.pgn]
    if not files:
        return
    proc = subprocess.run([opts.node, os.path.join(HERE, "arbiter.cjs")] + files, capture_output=True, text=True)
    if proc.returncode == 3:
        fail(proc.stderr.strip())
    verdicts = {}
    for line in proc.stdout.splitlines():
        try:
            v = json.loads(line)
        except ValueError:
            continue
        if v.get("index", 0) == 0:
            verdicts[v["file"]] = v
    for g in games:
        if g.pgn:
            g.judged = verdicts.get(g.pgn)


# ---------------------------------------------------------------------------

def score_games(games, opts):
    run_arbiter(games, opts)
    for g in games:
        moves = classify(g, opts)
        attach_plies(g, moves)


def options_label(opts):
    return " [%s]" % opts.pellik_options if getattr(opts, "pellik_options", "") else ""


def options_missing(games, opts):
    """The games in whose xboard log Pellik was not sent every option asked for."""
    if not opts.pellik_options:
        return []
    missing = []
    for g in games:
        side = "first" if g.pellik_white else "second"
        try:
            with open(g.debug, encoding="latin1") as f:
                sent = set(re.findall(r"^\d+ >%s\s*: option (.+)$" % side, f.read(), re.MULTILINE))
        except (OSError, TypeError):
            continue
        wanted = set(opts.pellik_options.split(","))
        if not wanted <= {x.strip() for x in sent}:
            missing.append(g.number)
    return missing


def write_table(games, opts):
    table = summarize(games, opts)
    missing = options_missing(games, opts)
    if missing:
        warning = "warning: xboard's log shows Pellik not given every option of %s in games %s\n" % (
            opts.pellik_options, ", ".join(map(str, missing)))
        sys.stdout.write(warning)
        table += warning
    with open(os.path.join(opts.out, "summary.txt"), "w") as f:
        f.write("Pellik %s (%s) against %s at %s\n" % (opts.pellik + options_label(opts), opts.mode, opts.opponent,
                                                       opts.control.text))
        f.write(table)


def rescore(opts):
    """Reads the games of an earlier run's output folder again."""
    try:
        with open(os.path.join(opts.rescore, "games.json")) as f:
            saved = json.load(f)
    except (OSError, ValueError) as e:
        fail("no games.json in %s: %s" % (opts.rescore, e))
    opts.out = opts.rescore
    opts.pellik, opts.mode, opts.opponent = saved["pellik"], saved["mode"], saved["opponent"]
    opts.pellik_options = saved.get("pellik_options", "")
    opts.control = Control(saved["control"])
    work = tempfile.mkdtemp(prefix="pellik-rescore.")
    CLEANUP.folders.append(work)
    games = []
    for e in saved["games"]:
        g = Game(e["number"], e["pellik_white"], tuple(e["opening"]))
        g.wall, g.killed, g.exits = e["wall"], e["killed"], [tuple(x) for x in e["exits"]]
        g.pgn = os.path.join(opts.out, e["pgn"]) if e["pgn"] else None
        packed = os.path.join(opts.out, "logs", "game-%03d.debug.gz" % g.number)
        if os.path.exists(packed):
            g.debug = os.path.join(work, "game-%03d.debug" % g.number)
            with gzip.open(packed, "rb") as src, open(g.debug, "wb") as dst:
                shutil.copyfileobj(src, dst)
        games.append(g)
    print("Pellik %s (%s) against %s, %d games at %s, read again from %s" % (
        opts.pellik, opts.mode, opts.opponent, len(games), opts.control.text, opts.out))
    score_games(games, opts)
    write_table(games, opts)
    return 0


def main():
    parser = argparse.ArgumentParser(description="Plays Pellik against another program through xboard.")
    parser.add_argument("--pellik", default=os.path.join(ROOT, "build", "release", "pellik"),
                        help="the program to test (default build/release/pellik)")
    parser.add_argument("--opponent", default="fairymax", choices=sorted(OPPONENTS))
    parser.add_argument("--opponent-command", default=None,
                        help="run this command as the opponent instead (an xboard program, or UCI with --opponent-uci)")
    parser.add_argument("--opponent-uci", action="store_true", help="the --opponent-command speaks UCI")
    parser.add_argument("--games", type=int, default=6)
    parser.add_argument("--control", default="40/10",
                        help='"M/S" for M moves in S seconds (40/10, 40/20, 40/60, 40/120) or "B+I" (10+0.1, 60+0)')
    parser.add_argument("--mode", default="xboard", choices=("xboard", "uci"), help="Pellik's protocol")
    parser.add_argument("--jobs", type=int, default=1, help="games at once (each in its own processes)")
    parser.add_argument("--out", default=None, help="folder for the PGN and the table (default out/match-...)")
    parser.add_argument("--books", default=None, help="a folder with book.bin/books.bin for Pellik (default none)")
    parser.add_argument("--ponder", action="store_true", help="let both programs think on the opponent's time")
    parser.add_argument("--stall", type=float, default=None,
                        help="seconds without a word from either program before a game is called stalled")
    parser.add_argument("--first-opening", type=int, default=0, help="index of the first opening line")
    parser.add_argument("--keep", action="store_true", help="keep every game's working folder in the output folder")
    parser.add_argument("--pellik-option", action="append", default=[], metavar="NAME=VALUE",
                        help="set one of Pellik's options (e.g. Selective=1) through xboard's -firstOptions")
    parser.add_argument("--rescore", metavar="DIR", default=None,
                        help="read the games of an earlier run's output folder again and print the table")
    opts = parser.parse_args()

    opts.node = shutil.which("node") or shutil.which("nodejs")
    if not opts.node:
        fail("node is missing (it runs the rules arbiter): apt-get install nodejs npm, then scripts/match/setup.sh")
    check = subprocess.run([opts.node, os.path.join(HERE, "arbiter.cjs")], capture_output=True, text=True)
    if check.returncode == 3:
        fail(check.stderr.strip().replace("arbiter: ", ""))
    if opts.rescore:
        return rescore(opts)
    try:
        opts.control = Control(opts.control)
    except ValueError:
        fail("bad control %r: give M/S (40/10) or B+I (10+0.1)" % opts.control)
    if opts.games < 1 or opts.jobs < 1:
        fail("--games and --jobs take positive counts")
    if not (os.path.isfile(opts.pellik) and os.access(opts.pellik, os.X_OK)):
        fail("no program at %s: build it (cmake -S . -B build/release && cmake --build build/release)"
             % opts.pellik)
    opts.pellik = os.path.abspath(opts.pellik)
    pairs = []
    for pair in opts.pellik_option:
        name, _, value = pair.partition("=")
        if not name.strip() or not _ or "," in pair:
            fail("--pellik-option takes NAME=VALUE, not %r" % pair)
        value = {"true": "1", "on": "1", "false": "0", "off": "0"}.get(value.strip().lower(), value.strip())
        pairs.append("%s=%s" % (name.strip(), value))
    opts.pellik_options = ",".join(pairs)
    if opts.books:
        opts.books = os.path.abspath(opts.books)
    opts.xboard = find_program("xboard")
    if not opts.xboard:
        fail("xboard is missing: apt-get install xboard")
    for tool, package in (("Xvfb", "xvfb"),):
        if not find_program(tool):
            fail("%s is missing: apt-get install %s" % (tool, package))
    if opts.opponent_command:
        OPPONENTS[opts.opponent] = ("", opts.opponent_command, "uci" if opts.opponent_uci else "xboard")
    package, command, protocol = OPPONENTS[opts.opponent]
    if not opts.opponent_command and not find_program(command.split()[0]):
        fail("%s is missing: apt-get install %s" % (command.split()[0], package))
    if opts.opponent in LEVEL_IN_MINUTES and not opts.opponent_command and opts.control.base % 60:
        # Told "level 40 0:20 0" it would move at once: a whole minute there,
        # the real clock from xboard's "time" commands.
        command = "%s %s %s" % (sys.executable, os.path.join(HERE, "levelminutes.py"), command)
        OPPONENTS[opts.opponent] = (package, command, protocol)
    if (opts.mode == "uci" or protocol == "uci") and not find_program("polyglot"):
        fail("polyglot (xboard's adapter for UCI programs) is missing: apt-get install polyglot")
    if opts.stall is None:
        per_move = opts.control.base * 2 if opts.control.moves else opts.control.base + 10 * opts.control.inc
        opts.stall = max(30.0, per_move + 20.0)
    if not opts.out:
        opts.out = os.path.join(ROOT, "out", "match-%s-%s-%s-%s" % (
            opts.opponent, opts.mode, opts.control.text.replace("/", "in"), time.strftime("%Y%m%d-%H%M%S")))
    os.makedirs(opts.out, exist_ok=True)

    work = tempfile.mkdtemp(prefix="pellik-match.")
    CLEANUP.folders.append(work)

    def on_signal(signum, frame):
        CLEANUP.stopping = True
        raise KeyboardInterrupt

    signal.signal(signal.SIGINT, on_signal)
    signal.signal(signal.SIGTERM, on_signal)

    games = []
    for k in range(opts.games):
        opening = OPENINGS[(opts.first_opening + k // 2) % len(OPENINGS)]
        games.append(Game(k + 1, k % 2 == 0, opening))

    print("Pellik %s (%s) against %s, %d games at %s, %d at once; PGN in %s" % (
        opts.pellik + options_label(opts), opts.mode, opts.opponent, opts.games, opts.control.text, opts.jobs, opts.out), flush=True)
    interrupted = False
    try:
        xvfb, display = start_xvfb(work)
        queue = list(games)
        lock = threading.Lock()

        def worker():
            while not CLEANUP.stopping:
                with lock:
                    if not queue:
                        return
                    game = queue.pop(0)
                play_game(game, opts, display, work)
                with lock:
                    side = "White" if game.pellik_white else "Black"
                    state = game.killed or ("PGN written" if game.pgn else "no PGN")
                    print("  game %d (Pellik %s, %s): %.0f s, %s" % (
                        game.number, side, game.opening[0], game.wall, state), flush=True)

        threads = [threading.Thread(target=worker, daemon=True) for _ in range(min(opts.jobs, opts.games))]
        for t in threads:
            t.start()
        while any(t.is_alive() for t in threads):
            for t in threads:
                t.join(timeout=0.2)
    except KeyboardInterrupt:
        interrupted = True
        CLEANUP.stopping = True
        print("match: interrupted; scoring the finished games", file=sys.stderr)
    finally:
        with CLEANUP.lock:
            groups = list(CLEANUP.groups)
        for pid in groups:
            kill_group(pid)

    finished = [g for g in games if g.pgn or (g.killed and g.killed != "interrupted")]
    # xboard's log of every game, compressed, so that --rescore can read the
    # games again; whole folders of the games that need a closer look.
    logs = os.path.join(opts.out, "logs")
    os.makedirs(logs, exist_ok=True)
    for g in finished:
        if g.debug and os.path.exists(g.debug):
            with open(g.debug, "rb") as src, gzip.open(os.path.join(logs, "game-%03d.debug.gz" % g.number), "wb") as dst:
                shutil.copyfileobj(src, dst)
    with open(os.path.join(opts.out, "games.json"), "w") as f:
        json.dump({"pellik": opts.pellik, "pellik_options": opts.pellik_options, "mode": opts.mode,
                   "opponent": opts.opponent,
                   "control": opts.control.text, "openings": opts.first_opening,
                   "games": [{"number": g.number, "pellik_white": g.pellik_white, "opening": list(g.opening),
                              "wall": g.wall, "killed": g.killed, "exits": g.exits,
                              "pgn": os.path.basename(g.pgn) if g.pgn else None} for g in finished]}, f, indent=1)
    score_games(finished, opts)
    for g in finished:
        if g.abnormal or opts.keep or mate_checks(g)[1] or mate_checks(g)[2]:
            keep = os.path.join(logs, "game-%03d" % g.number)
            shutil.copytree(g.folder, keep, dirs_exist_ok=True, ignore=shutil.ignore_patterns("*.bin"))
    write_table(finished, opts)
    shutil.rmtree(work, ignore_errors=True)
    return 130 if interrupted else 0


if __name__ == "__main__":
    try:
        sys.exit(main())
    finally:
        CLEANUP.kill_all()
