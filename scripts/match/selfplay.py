#!/usr/bin/env python3
"""Plays two UCI programs against each other through pipes: two builds of
Pellik, one build with two sets of options, or Pellik against a Debian peer.

    scripts/match/selfplay.py --a-option Selective=true --games 400 --jobs 6 --out out/sel

Every game starts both programs afresh, each in a folder of its own, and
the runner keeps the clocks and judges the game by the rules itself, with
python-chess: mate, stalemate, threefold repetition, the fifty-move rule
and insufficient material end it; an illegal move or a flag fallen (past a
small margin) loses it; a program that dies or stops answering loses it as
an abnormal end.  The openings are lines of the shared opening collection
(chosen at random, reproducibly by --seed), each played with both colours.
Every game is written to games.pgn in the output folder (the settings of
each side in its headers), one line a game to games.jsonl, the table to
summary.txt; afterwards the games are replayed by chess.js (arbiter.cjs)
when it is installed, as an independent check of the runner's judgement.

The score is A's: wins, losses, draws, the Elo difference (logistic) with
its 95% interval from the trinomial variance of the games.  Run with --help
for every option; --elo W L D prints only the figures for a score.
"""

import argparse
import json
import math
import os
import random
import re
import shutil
import signal
import socket
import statistics
import subprocess
import sys
import tempfile
import threading
import time
import traceback

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, HERE)
import ucitalk  # noqa: E402
from match import OPENINGS  # noqa: E402
from ucitalk import EngineDied, Timeout  # noqa: E402

ROOT = ucitalk.ROOT
Z95 = 1.959963984540054  # the two-sided 95% quantile of the normal distribution

# Used when the shared opening collection is absent: match.py's lines.
FALLBACK_OPENINGS = [("?", name, line) for name, line in OPENINGS]

ABNORMAL = ("time forfeit", "illegal move", "crash", "stall")


def fail(message):
    print("selfplay: " + message, file=sys.stderr)
    sys.exit(2)


# ---------------------------------------------------------------------------
# Figures.

def elo_of(score):
    """The logistic Elo difference of a score share."""
    if score <= 0.0:
        return -math.inf
    if score >= 1.0:
        return math.inf
    return -400.0 * math.log10(1.0 / score - 1.0)


def score_of(elo):
    return 1.0 / (1.0 + 10.0 ** (-elo / 400.0))


def elo_interval(wins, losses, draws):
    """(Elo, low, high) of a score: the 95% interval of the mean score from
    the trinomial variance of one game, mapped to Elo.  None without games."""
    n = wins + losses + draws
    if n == 0:
        return None
    p = (wins + 0.5 * draws) / n
    variance = (wins * (1.0 - p) ** 2 + losses * p ** 2 + draws * (0.5 - p) ** 2) / n
    error = math.sqrt(variance / n)
    return elo_of(p), elo_of(p - Z95 * error), elo_of(p + Z95 * error)


def pentanomial(pair_scores):
    """(counts of the pair scores 0, 0.5, 1, 1.5, 2; Elo, low, high) of the
    pairs of games played from one opening with either colour: the 95%
    interval from the variance of a pair's mean score, which takes in that
    the two games of a pair are alike.  None without pairs."""
    n = len(pair_scores)
    if n == 0:
        return None
    counts = [sum(1 for x in pair_scores if abs(x - k / 2.0) < 1e-9) for k in range(5)]
    p = sum(pair_scores) / (2.0 * n)
    variance = sum((x / 2.0 - p) ** 2 for x in pair_scores) / n
    error = math.sqrt(variance / n)
    return counts, elo_of(p), elo_of(p - Z95 * error), elo_of(p + Z95 * error)


def likelihood_of_superiority(wins, losses):
    if wins + losses == 0:
        return 0.5
    return 0.5 * (1.0 + math.erf((wins - losses) / math.sqrt(2.0 * (wins + losses))))


def sprt_llr(wins, losses, draws, elo0, elo1):
    """The log-likelihood ratio of H1 (elo1) against H0 (elo0), the normal
    approximation of the generalised SPRT on the trinomial scores."""
    n = wins + losses + draws
    if n == 0:
        return 0.0
    p = (wins + 0.5 * draws) / n
    variance = (wins * (1.0 - p) ** 2 + losses * p ** 2 + draws * (0.5 - p) ** 2) / n
    if variance <= 0.0:
        return 0.0
    s0, s1 = score_of(elo0), score_of(elo1)
    return n * (s1 - s0) * (2.0 * p - s0 - s1) / (2.0 * variance)


def sprt_bounds(alpha, beta):
    return math.log(beta / (1.0 - alpha)), math.log((1.0 - beta) / alpha)


def signed(value):
    if math.isinf(value):
        return "+inf" if value > 0 else "-inf"
    return "%+.1f" % (value + 0.0)  # no "-0.0"


def elo_text(wins, losses, draws):
    """"Elo +70.4 +/- 70.9 (95%: +2.8 .. +144.6), LOS 97.7%"."""
    found = elo_interval(wins, losses, draws)
    if not found:
        return "Elo: no games"
    elo, low, high = found
    if math.isinf(low) or math.isinf(high):
        half = "inf"
    else:
        half = "%.1f" % ((high - low) / 2.0)
    return "Elo %s +/- %s (95%%: %s .. %s), LOS %.1f%%" % (
        signed(elo), half, signed(low), signed(high), 100.0 * likelihood_of_superiority(wins, losses))


# ---------------------------------------------------------------------------
# Time controls.

class Control:
    """"10+0.1" (base + increment, seconds), "40/60" (40 moves in 60 s,
    repeating), "st=0.5" (seconds a move), "depth=6", "nodes=20000"."""

    def __init__(self, text):
        self.text = text
        self.kind, self.base, self.inc, self.moves, self.limit = "clock", 0.0, 0.0, 0, 0
        clock = re.fullmatch(r"(\d+(?:\.\d+)?)(?:\+(\d+(?:\.\d+)?))?", text)
        session = re.fullmatch(r"(\d+)/(\d+(?:\.\d+)?)", text)
        fixed = re.fullmatch(r"(st|depth|nodes)=(\d+(?:\.\d+)?)", text)
        if clock:
            self.base, self.inc = float(clock.group(1)), float(clock.group(2) or 0)
        elif session:
            self.moves, self.base = int(session.group(1)), float(session.group(2))
            if self.moves <= 0:
                raise ValueError(text)
        elif fixed:
            self.kind = fixed.group(1)
            self.limit = float(fixed.group(2))
            if self.kind != "st" and self.limit != int(self.limit):
                raise ValueError(text)
            if self.limit <= 0:
                raise ValueError(text)
        else:
            raise ValueError(text)
        if self.kind == "clock" and self.base <= 0:
            raise ValueError(text)

    def pgn_tag(self):
        if self.kind == "clock":
            if self.moves:
                return "%d/%g" % (self.moves, self.base)
            return "%g+%g" % (self.base, self.inc)
        if self.kind == "st":
            return "%g/move" % self.limit
        return "-"


# ---------------------------------------------------------------------------
# Openings.

def read_openings(folder, min_plies, max_plies):
    """The lines of the opening collection's .tsv files (eco, name, pgn) with
    min_plies to max_plies moves; [] when absent."""
    found = []
    try:
        names = sorted(n for n in os.listdir(folder) if n.endswith(".tsv"))
    except OSError:
        return found
    for name in names:
        with open(os.path.join(folder, name), encoding="utf-8") as f:
            for number, line in enumerate(f):
                fields = line.rstrip("\n").split("\t")
                if number == 0 or len(fields) < 3:
                    continue
                sans = [w for w in fields[2].split() if not re.fullmatch(r"\d+\.+", w)]
                if min_plies <= len(sans) <= max_plies:
                    found.append((fields[0], fields[1], " ".join(sans)))
    return found


def playable(line, chess):
    """Whether a line's moves are legal and leave a game to play."""
    board = chess.Board()
    try:
        for san in line[2].split():
            board.push_san(san)
    except ValueError:
        return False
    return not board.is_game_over(claim_draw=True)


def choose_openings(openings, count, seed, chess):
    """`count` playable lines drawn without repetition (the whole list
    reshuffled each time it runs out), the same for the same seed and
    collection."""
    rng = random.Random(seed)
    chosen = []
    while len(chosen) < count:
        pool = list(openings)
        rng.shuffle(pool)
        before = len(chosen)
        for line in pool:
            if len(chosen) == count:
                break
            if playable(line, chess):
                chosen.append(line)
        if len(chosen) == before:
            fail("none of the opening lines can be played")
    return chosen


# ---------------------------------------------------------------------------
# One game.

class Side:
    def __init__(self, label, argv, options, name):
        self.label = label      # "A" or "B"
        self.argv = argv
        self.options = options  # [(name, value)]
        self.name = name        # the PGN name

    def options_text(self):
        return ", ".join("%s=%s" % (n, v) for n, v in self.options)


class Game:
    def __init__(self, number, a_white, opening):
        self.number = number
        self.a_white = a_white
        self.opening = opening  # (eco, name, "e4 e5 ...")
        self.result = "*"
        self.reason = ""
        self.termination = ""
        self.abnormal = None    # (kind, "A" or "B", text)
        self.end = ""           # how the rules ended it: "checkmate", "stalemate", ...
        self.a_score = None
        self.plies = 0
        self.times = {"A": [], "B": []}
        self.least = {"A": None, "B": None}
        self.pgn = ""
        self.logs = {}
        self.wall = 0.0
        self.interrupted = False
        self.run = 0            # which output folder it was read from (--rescore)


class Runner:
    def __init__(self, opts, chess):
        self.opts = opts
        self.chess = chess
        self.lock = threading.Lock()
        self.stopping = False
        self.engines = set()

    def register(self, engine):
        with self.lock:
            self.engines.add(engine)
            return not self.stopping

    def unregister(self, engine):
        with self.lock:
            self.engines.discard(engine)

    def kill_all(self):
        with self.lock:
            engines = list(self.engines)
        for engine in engines:
            ucitalk.kill_group(engine.proc.pid, grace=0.2)

    def play(self, game, work):
        chess = self.chess
        opts = self.opts
        control = opts.control
        start = time.monotonic()
        board = chess.Board()
        for san in game.opening[2].split():
            board.push_san(san)
        book = len(board.move_stack)
        white, black = (opts.a, opts.b) if game.a_white else (opts.b, opts.a)
        sides = {chess.WHITE: white, chess.BLACK: black}
        engines = {}
        comments = {}
        clock = {chess.WHITE: control.base, chess.BLACK: control.base}
        made = {chess.WHITE: 0, chess.BLACK: 0}
        folder = os.path.join(work, "game%05d" % game.number)
        color = board.turn

        def lose(color, kind, text, termination):
            side = sides[color]
            game.abnormal = (kind, side.label, text)
            game.termination = termination
            game.reason = "%s %s" % ("White" if color == chess.WHITE else "Black", text)
            if kind == "time forfeit" and board.has_insufficient_material(not color):
                game.result = "1/2-1/2"
                game.reason += "; the other side cannot mate"
            else:
                game.result = "0-1" if color == chess.WHITE else "1-0"

        try:
            for color in (chess.WHITE, chess.BLACK):
                where = os.path.join(folder, "white" if color == chess.WHITE else "black")
                try:
                    engine = ucitalk.start_engine(sides[color].argv, where, sides[color].options,
                                                  name=sides[color].label, hash_mb=opts.hash)
                except (EngineDied, Timeout, ValueError) as e:
                    lose(color, "crash", "did not start: %s" % e, "abandoned")
                    break
                engines[color] = engine
                if not self.register(engine):
                    game.interrupted = True
                    return
                engine.send("ucinewgame")
                engine.ready()
            while not game.abnormal:
                ended = self.rules(board)
                if ended:
                    game.result, game.reason, game.end = ended
                    game.termination = "normal"
                    break
                color = board.turn
                engine = engines[color]
                side = sides[color]
                moves = " ".join(m.uci() for m in board.move_stack)
                engine.send("position startpos" + (" moves " + moves if moves else ""))
                if control.kind == "clock":
                    go = "go wtime %d btime %d" % (max(1, round(clock[chess.WHITE] * 1000)),
                                                   max(1, round(clock[chess.BLACK] * 1000)))
                    if control.inc:
                        go += " winc %d binc %d" % (round(control.inc * 1000), round(control.inc * 1000))
                    if control.moves:
                        go += " movestogo %d" % (control.moves - made[color] % control.moves)
                    timeout = clock[color] + opts.margin
                elif control.kind == "st":
                    go = "go movetime %d" % round(control.limit * 1000)
                    timeout = control.limit + opts.margin + 1.0
                else:
                    go = "go %s %d" % (control.kind, control.limit)
                    timeout = opts.stall
                try:
                    best, _, took, infos, overdue = engine.search(go, timeout, grace=opts.grace)
                except Timeout as e:
                    lose(color, "stall", "stopped answering (%s)" % e, "abandoned")
                    break
                game.times[side.label].append(took)
                if control.kind == "clock":
                    clock[color] -= took
                    left = clock[color]
                    if game.least[side.label] is None or left < game.least[side.label]:
                        game.least[side.label] = left
                    if left < -opts.margin or overdue:
                        lose(color, "time forfeit", "lost on time (%.3f s over its clock)" % -left,
                             "time forfeit")
                        break
                    clock[color] += control.inc
                    made[color] += 1
                    if control.moves and made[color] % control.moves == 0:
                        clock[color] += control.base
                elif overdue:
                    kind = "time forfeit" if control.kind == "st" else "stall"
                    lose(color, kind, "answered only after stop (%.1f s)" % took,
                         "time forfeit" if kind == "time forfeit" else "abandoned")
                    break
                legal = {m.uci(): m for m in board.legal_moves}
                if best not in legal:
                    lose(color, "illegal move", "played an illegal move (%s)" % (best or "nothing"),
                         "rules infraction")
                    break
                forced = board.legal_moves.count() == 1
                comments[len(board.move_stack)] = self.comment(infos, took, forced)
                board.push(legal[best])
        except (EngineDied, Timeout) as e:
            if self.stopping:
                game.interrupted = True
                return
            # The program that died is the one whose process ended (the one
            # to move first); a program that ended on the other's time is
            # found when it is next written to.
            who = color
            for c in (color, not color):
                if c in engines and (engines[c].dead or engines[c].proc.poll() is not None):
                    who = c
                    break
            if isinstance(e, Timeout):
                lose(who, "stall", "stopped answering (%s)" % e, "abandoned")
            else:
                lose(who, "crash", "ended during the game (%s)" % e, "abandoned")
        finally:
            for c, engine in engines.items():
                if game.abnormal:
                    game.logs[sides[c].label] = engine.transcript()
                # The program at fault is ended at once, without asking.
                engine.close(force=bool(game.abnormal) and sides[c].label == game.abnormal[1])
                self.unregister(engine)
            shutil.rmtree(folder, ignore_errors=True)
            game.wall = time.monotonic() - start
        if self.stopping and not game.abnormal and game.result == "*":
            game.interrupted = True
            return
        game.plies = len(board.move_stack)
        if game.result in ("1-0", "0-1"):
            game.a_score = 1.0 if (game.result == "1-0") == game.a_white else 0.0
        elif game.result == "1/2-1/2":
            game.a_score = 0.5
        game.pgn = self.pgn(game, board, book, comments)

    def rules(self, board):
        """(result, reason, kind) when the rules end the game in this position."""
        if board.is_checkmate():
            if board.turn == self.chess.WHITE:
                return "0-1", "Black mates", "checkmate"
            return "1-0", "White mates", "checkmate"
        if board.is_stalemate():
            return "1/2-1/2", "Draw by stalemate", "stalemate"
        if board.is_insufficient_material():
            return "1/2-1/2", "Draw by insufficient mating material", "insufficient material"
        if board.halfmove_clock >= 100:
            return "1/2-1/2", "Draw by fifty moves rule", "fifty moves"
        if board.is_repetition(3):
            return "1/2-1/2", "Draw by 3-fold repetition", "threefold repetition"
        return None

    @staticmethod
    def comment(infos, took, forced=False):
        """"+0.25/12 0.31s" from the mover's view, as the last report said;
        " book" after it when the program said it played a book move, and
        " forced" when the move was the only legal one."""
        depth, score = None, None
        for info in infos:
            if "score" in info and info.get("bound") is None:
                score = info["score"]
                depth = info.get("depth", depth)
            elif "depth" in info and score is None:
                depth = info["depth"]
        if score is None:
            text = "-"
        elif score[0] == "mate":
            text = "%sM%d" % ("+" if score[1] > 0 else "-", abs(score[1]))
        else:
            text = "%+.2f" % (score[1] / 100.0)
        text = "%s/%s %.3fs" % (text, depth if depth is not None else 0, took)
        if any(info.get("string", "").startswith("book move") for info in infos):
            text += " book"
        if forced:
            text += " forced"
        return text

    def pgn(self, game, board, book, comments):
        chess = self.chess
        opts = self.opts
        record = chess.pgn.Game()
        white, black = (opts.a, opts.b) if game.a_white else (opts.b, opts.a)
        headers = record.headers
        headers["Event"] = opts.event
        headers["Site"] = socket.gethostname()
        headers["Date"] = time.strftime("%Y.%m.%d")
        headers["Round"] = str(game.number)
        headers["White"] = white.name
        headers["Black"] = black.name
        headers["Result"] = game.result
        headers["ECO"] = game.opening[0]
        headers["Opening"] = game.opening[1]
        headers["TimeControl"] = opts.control.pgn_tag()
        headers["Control"] = opts.control.text
        headers["WhiteSide"] = white.label
        headers["BlackSide"] = black.label
        headers["WhiteCommand"] = " ".join(white.argv)
        headers["BlackCommand"] = " ".join(black.argv)
        headers["WhiteOptions"] = white.options_text()
        headers["BlackOptions"] = black.options_text()
        headers["Seed"] = str(opts.seed)
        headers["PlyCount"] = str(len(board.move_stack))
        headers["Termination"] = game.termination or "unterminated"
        node = record
        for ply, move in enumerate(board.move_stack):
            node = node.add_variation(move)
            if ply < book:
                if ply == book - 1:
                    node.comment = "book"
            else:
                node.comment = comments.get(ply, "")
        if node is record:
            record.comment = game.reason
        else:
            node.comment = (node.comment + "; " if node.comment else "") + game.reason
        exporter = chess.pgn.StringExporter(headers=True, variations=False, comments=True)
        return record.accept(exporter) + "\n\n"


# ---------------------------------------------------------------------------
# The match.

def tally(games):
    w = sum(1 for g in games if g.a_score == 1.0)
    l = sum(1 for g in games if g.a_score == 0.0)
    d = sum(1 for g in games if g.a_score == 0.5)
    return w, l, d


def summary(games, opts, sprt_state):
    out = []
    out.append("A: %s%s" % (" ".join(opts.a.argv), " [%s]" % opts.a.options_text() if opts.a.options else ""))
    out.append("B: %s%s" % (" ".join(opts.b.argv), " [%s]" % opts.b.options_text() if opts.b.options else ""))
    out.append("control %s, hash %s MB, %d openings (%s), seed %s" % (
        opts.control.text, opts.hash or "default", opts.opening_count, opts.opening_source, opts.seed))
    out.append("")
    return "\n".join(out) + "\n" + figures(games, sprt_state)


def figures(games, sprt_state=None):
    """The score of A and how the games went, as lines of text."""
    w, l, d = tally(games)
    n = w + l + d
    out = []
    out.append("games %d, A-B W-L-D %d-%d-%d, score %.1f%%, draws %.1f%%" % (
        n, w, l, d, 100.0 * (w + 0.5 * d) / n if n else 0.0, 100.0 * d / n if n else 0.0))
    out.append(elo_text(w, l, d))
    by_number = {(g.run, g.number): g for g in games if g.a_score is not None}
    pairs = [g.a_score + by_number[(run, k + 1)].a_score for (run, k), g in by_number.items()
             if k % 2 == 1 and (run, k + 1) in by_number]
    found = pentanomial(pairs)
    if found:
        counts, elo, low, high = found
        out.append("pairs %d (A's points 0, 1/2, 1, 3/2, 2: %s): Elo %s (95%%: %s .. %s)" % (
            len(pairs), "-".join(map(str, counts)), signed(elo), signed(low), signed(high)))
    if sprt_state:
        out.append(sprt_state)
    white = [g for g in games if g.a_score is not None]
    if white:
        white_points = sum((g.a_score if g.a_white else 1.0 - g.a_score) for g in white)
        out.append("white scored %.1f%%" % (100.0 * white_points / len(white)))
    ends = {}
    for g in games:
        key = g.abnormal[0] if g.abnormal else g.end
        ends[key] = ends.get(key, 0) + 1
    out.append("ends: " + ", ".join("%s %d" % (k, v) for k, v in sorted(ends.items(), key=lambda kv: -kv[1])))
    abnormal = [g for g in games if g.abnormal]
    out.append("abnormal ends: %d" % len(abnormal))
    for kind in ABNORMAL:
        for label in ("A", "B"):
            these = [g.number for g in abnormal if g.abnormal[0] == kind and g.abnormal[1] == label]
            if these:
                out.append("  %-13s %s %d (games %s)" % (kind, label, len(these), ", ".join(map(str, these))))
    for g in abnormal:
        out.append("  game %d: %s (%s): %s" % (g.number, g.abnormal[0], g.abnormal[1], g.reason))
    for label in ("A", "B"):
        times = [t for g in games for t in g.times[label]]
        least = [g.least[label] for g in games if g.least[label] is not None]
        if times:
            line = "%s: %d moves, median %.3f s a move, longest %.3f s" % (
                label, len(times), statistics.median(times), max(times))
            if least:
                line += ", least left on the clock %.3f s" % min(least)
            out.append(line)
    walls = [g.wall for g in games]
    if walls:
        plies = [g.plies for g in games]
        out.append("a game: median %d plies, %.1f s wall time" % (statistics.median(plies), statistics.median(walls)))
    return "\n".join(out) + "\n"


def arbiter_check(pgn_file, games):
    """Replays games.pgn with chess.js; returns lines about what it found, or
    a note that it was not run."""
    node = shutil.which("node") or shutil.which("nodejs")
    if not node:
        return ["arbiter: not run (node is missing: apt-get install nodejs npm)"]
    proc = subprocess.run([node, os.path.join(HERE, "arbiter.cjs"), pgn_file], capture_output=True, text=True)
    if proc.returncode == 3:
        return ["arbiter: not run (chess.js is missing: scripts/match/setup.sh --node)"]
    by_round = {str(g.number): g for g in games}
    judged, problems = 0, []
    for line in proc.stdout.splitlines():
        try:
            v = json.loads(line)
        except ValueError:
            continue
        if "error" in v:
            problems.append("arbiter: %s" % v["error"])
            continue
        judged += 1
        g = by_round.get(v["tags"].get("Round", ""))
        where = "game %s" % v["tags"].get("Round", "?")
        if v.get("illegal"):
            problems.append("%s: ply %d (%s) is illegal" % (where, v["illegal"]["ply"] + 1, v["illegal"]["text"]))
            continue
        if g is None:
            continue
        end = v.get("end", "")
        if g.termination == "normal":
            mate = g.end == "checkmate"
            if mate != (end == "checkmate") or (not mate and not end):
                problems.append("%s: the runner says %r, chess.js sees %r" % (where, g.reason, end or "no end"))
        elif end:
            problems.append("%s: ended by %s, but chess.js sees %s on the board" % (where, g.reason, end))
    lines = ["arbiter (chess.js): %d games replayed, %d disagreements" % (judged, len(problems))]
    lines += ["  " + p for p in problems]
    return lines


def rescore(folders):
    """The figures of the games of earlier runs' output folders, together."""
    games = []
    for index, folder in enumerate(folders):
        path = os.path.join(folder, "games.jsonl")
        try:
            with open(path) as f:
                lines = [json.loads(line) for line in f if line.strip()]
        except (OSError, ValueError) as e:
            fail("cannot read %s: %s" % (path, e))
        names = {(e.get("a_name"), e.get("b_name")) for e in lines}
        print("%s: %d games%s" % (folder, len(lines), "".join(
            "; A %s, B %s" % pair for pair in names if pair[0])))
        for e in lines:
            g = Game(e["game"], e["a_white"], (e.get("eco", ""), e.get("opening", ""), e.get("line", "")))
            g.run = index
            g.result, g.a_score, g.reason = e["result"], e["a_score"], e["reason"]
            g.end, g.termination, g.plies, g.wall = e.get("end", ""), e["termination"], e["plies"], e["wall"]
            g.abnormal = tuple(e["abnormal"]) if e.get("abnormal") else None
            games.append(g)
    print("")
    print(figures(games), end="")
    return 0


def make_side(label, command, options, name, default_command):
    try:
        argv = ucitalk.resolve_command(command or default_command)
    except ValueError as e:
        fail("%s: %s" % (label, e))
    try:
        pairs = ucitalk.parse_options(options)
    except ValueError as e:
        fail("%s: %s" % (label, e))
    return Side(label, argv, pairs, name)


def preflight(side, opts):
    """Starts a side once: the program must answer and offer every option given."""
    folder = tempfile.mkdtemp(prefix="pellik-selfplay-check.")
    try:
        engine = ucitalk.start_engine(side.argv, folder, side.options, name=side.label, hash_mb=opts.hash)
        engine.close()
        return engine.id_name or os.path.basename(side.argv[0])
    except (EngineDied, Timeout, ValueError) as e:
        fail("%s (%s) cannot play: %s" % (side.label, " ".join(side.argv), e))
    finally:
        shutil.rmtree(folder, ignore_errors=True)


def main():
    parser = argparse.ArgumentParser(
        description="Plays two UCI programs (two builds, two settings, or a peer) against each other.",
        epilog="Options take Name=Value (e.g. Selective=true); --option sets one for both sides.")
    default = os.path.join(ROOT, "build", "release", "pellik")
    parser.add_argument("--a", default=None, help="A's command (default %s uci)" % default)
    parser.add_argument("--b", default=None,
                        help="B's command: a path, or a Debian peer (%s); default A's" % ", ".join(
                            sorted(ucitalk.PEERS)))
    parser.add_argument("--a-option", action="append", default=[], metavar="NAME=VALUE")
    parser.add_argument("--b-option", action="append", default=[], metavar="NAME=VALUE")
    parser.add_argument("--option", action="append", default=[], metavar="NAME=VALUE", help="for both sides")
    parser.add_argument("--a-name", default=None, help="A's name in the PGN")
    parser.add_argument("--b-name", default=None)
    parser.add_argument("--games", type=int, default=100, help="games (an odd count plays one opening once)")
    parser.add_argument("--control", default="10+0.1",
                        help='"B+I" seconds and increment (10+0.1), "M/S" (40/60), "st=T", "depth=D", "nodes=N"')
    parser.add_argument("--jobs", type=int, default=1, help="games at once (two programs each)")
    parser.add_argument("--seed", type=int, default=1, help="chooses the openings")
    parser.add_argument("--openings", default=None,
                        help="folder of opening lines (.tsv: eco, name, pgn; default $PELLIK_DATA/games/chess-openings)")
    parser.add_argument("--min-plies", type=int, default=6, help="shortest opening line used")
    parser.add_argument("--max-plies", type=int, default=16, help="longest opening line used")
    parser.add_argument("--hash", type=int, default=16, help="Hash (MB) for both, where offered; 0 leaves it")
    parser.add_argument("--margin", type=float, default=0.05,
                        help="seconds a program may overstep its clock before it loses on time")
    parser.add_argument("--grace", type=float, default=2.0, help="seconds to wait for a move after stop")
    parser.add_argument("--stall", type=float, default=60.0, help="longest search at depth= and nodes= controls")
    parser.add_argument("--sprt", default=None, metavar="ELO0,ELO1",
                        help="stop when the SPRT of H0 elo0 against H1 elo1 decides (e.g. 0,10)")
    parser.add_argument("--alpha", type=float, default=0.05)
    parser.add_argument("--beta", type=float, default=0.05)
    parser.add_argument("--event", default="Pellik self-play")
    parser.add_argument("--out", default=None, help="output folder (default out/selfplay-DATE-TIME)")
    parser.add_argument("--quiet", action="store_true", help="no line for every game")
    parser.add_argument("--elo", nargs=3, type=int, metavar=("W", "L", "D"),
                        help="print the figures of a score and stop")
    parser.add_argument("--rescore", nargs="+", metavar="DIR",
                        help="print the figures of the games in these output folders together and stop")
    opts = parser.parse_args()
    if opts.rescore:
        return rescore(opts.rescore)

    if opts.elo:
        w, l, d = opts.elo
        if min(w, l, d) < 0:
            fail("--elo takes counts of 0 or more")
        n = w + l + d
        print("games %d, W-L-D %d-%d-%d, score %.1f%%" % (n, w, l, d, 100.0 * (w + 0.5 * d) / n if n else 0.0))
        print(elo_text(w, l, d))
        if opts.sprt:
            elo0, elo1 = (float(x) for x in opts.sprt.split(","))
            low, high = sprt_bounds(opts.alpha, opts.beta)
            print("SPRT llr %.3f (bounds %.3f, %.3f)" % (sprt_llr(w, l, d, elo0, elo1), low, high))
        return 0

    chess = ucitalk.import_chess()
    if chess is None:
        fail(ucitalk.CHESS_MISSING)
    try:
        opts.control = Control(opts.control)
    except ValueError:
        fail("bad control %r: give B+I (10+0.1), M/S (40/60), st=T, depth=D or nodes=N" % opts.control)
    if opts.games < 1 or opts.jobs < 1:
        fail("--games and --jobs take positive counts")
    if opts.margin < 0 or opts.grace <= 0 or opts.stall <= 0:
        fail("--margin, --grace and --stall take seconds above 0")
    sprt = None
    if opts.sprt:
        try:
            elo0, elo1 = (float(x) for x in opts.sprt.split(","))
        except ValueError:
            fail("--sprt takes two Elo values, ELO0,ELO1")
        if not (0 < opts.alpha < 1 and 0 < opts.beta < 1) or elo0 == elo1:
            fail("--sprt needs elo0 != elo1 and --alpha, --beta between 0 and 1")
        sprt = (elo0, elo1) + sprt_bounds(opts.alpha, opts.beta)

    default_command = "%s uci" % default
    opts.a = make_side("A", opts.a, opts.option + opts.a_option, opts.a_name, default_command)
    opts.b = make_side("B", opts.b or (" ".join(opts.a.argv)), opts.option + opts.b_option, opts.b_name,
                       default_command)
    for side in (opts.a, opts.b):
        program = preflight(side, opts)
        if not side.name:
            side.name = program + (" " + side.options_text() if side.options else "")
    if opts.a.name == opts.b.name:
        opts.a.name += " (A)"
        opts.b.name += " (B)"

    if not 0 < opts.min_plies <= opts.max_plies:
        fail("--min-plies and --max-plies take 0 < min <= max")
    folder = opts.openings or os.path.join(ucitalk.shared_data(), "games", "chess-openings")
    openings = read_openings(folder, opts.min_plies, opts.max_plies)
    if not openings and opts.openings:
        fail("no opening lines of %d to %d plies in %s (.tsv files: eco, name, pgn)" % (
            opts.min_plies, opts.max_plies, folder))
    if openings:
        opts.opening_source = folder
    else:
        print("selfplay: no opening lines in %s; using the %d built-in lines" % (folder, len(FALLBACK_OPENINGS)),
              file=sys.stderr)
        openings = FALLBACK_OPENINGS
        opts.opening_source = "built-in"
    pairs = (opts.games + 1) // 2
    chosen = choose_openings(openings, pairs, opts.seed, chess)
    opts.opening_count = len(chosen)
    games = [Game(k + 1, k % 2 == 0, chosen[k // 2]) for k in range(opts.games)]

    if not opts.out:
        opts.out = os.path.join(ROOT, "out", "selfplay-%s" % time.strftime("%Y%m%d-%H%M%S"))
    os.makedirs(opts.out, exist_ok=True)
    pgn_file = os.path.join(opts.out, "games.pgn")
    jsonl_file = os.path.join(opts.out, "games.jsonl")
    for path in (pgn_file, jsonl_file):
        if os.path.exists(path) and os.path.getsize(path) > 0:
            fail("%s already holds games: give another --out" % path)
    logs = os.path.join(opts.out, "logs")
    work = tempfile.mkdtemp(prefix="pellik-selfplay.")
    runner = Runner(opts, chess)

    def on_signal(signum, frame):
        runner.stopping = True
        runner.kill_all()

    signal.signal(signal.SIGINT, on_signal)
    signal.signal(signal.SIGTERM, on_signal)

    print("A: %s\nB: %s\n%d games at %s, %d at once, openings from %s (seed %d); PGN in %s" % (
        opts.a.name, opts.b.name, opts.games, opts.control.text, opts.jobs, opts.opening_source, opts.seed,
        pgn_file), flush=True)
    finished = []
    queue_ = list(games)
    sprt_state = [None]
    errors = []
    lock = threading.Lock()

    def worker():
        while True:
            with lock:
                if runner.stopping or not queue_:
                    return
                game = queue_.pop(0)
            try:
                runner.play(game, work)
            except Exception:  # a fault of the runner: the game is not counted, the match goes on
                with lock:
                    errors.append(game.number)
                    print("selfplay: game %d not played to its end: a fault of the runner:\n%s" % (
                        game.number, traceback.format_exc()), file=sys.stderr, flush=True)
                continue
            if game.interrupted:
                continue
            with lock:
                finished.append(game)
                with open(pgn_file, "a") as f:
                    f.write(game.pgn)
                with open(jsonl_file, "a") as f:
                    f.write(json.dumps({
                        "game": game.number, "a_white": game.a_white, "a_name": opts.a.name,
                        "b_name": opts.b.name, "eco": game.opening[0],
                        "opening": game.opening[1], "line": game.opening[2], "result": game.result,
                        "a_score": game.a_score, "reason": game.reason, "end": game.end,
                        "termination": game.termination,
                        "abnormal": game.abnormal, "plies": game.plies, "wall": round(game.wall, 3)}) + "\n")
                if game.logs:
                    os.makedirs(logs, exist_ok=True)
                    for label, text in game.logs.items():
                        with open(os.path.join(logs, "game-%05d-%s.log" % (game.number, label)), "w") as f:
                            f.write(text)
                w, l, d = tally(finished)
                state = ""
                if sprt:
                    llr = sprt_llr(w, l, d, sprt[0], sprt[1])
                    state = "SPRT(%g, %g) llr %.2f [%.2f, %.2f]" % (sprt[0], sprt[1], llr, sprt[2], sprt[3])
                    if llr <= sprt[2] or llr >= sprt[3]:
                        verdict = "H1 accepted" if llr >= sprt[3] else "H0 accepted"
                        if not sprt_state[0] or "accepted" not in sprt_state[0]:
                            print("SPRT: %s after %d games; the games being played finish" % (
                                verdict, len(finished)), flush=True)
                        state += ": " + verdict
                        queue_.clear()
                    sprt_state[0] = state
                if not opts.quiet:
                    elo = elo_interval(w, l, d)
                    print("  game %d/%d (A %s, %s): %s %s, %d plies; A %d-%d-%d, Elo %s +/- %s%s" % (
                        game.number, opts.games, "white" if game.a_white else "black", game.opening[1],
                        game.result, game.reason, game.plies, w, l, d, signed(elo[0]),
                        "%.0f" % ((elo[2] - elo[1]) / 2) if not (math.isinf(elo[1]) or math.isinf(elo[2]))
                        else "inf", ("; " + state) if state else ""), flush=True)

    threads = [threading.Thread(target=worker, daemon=True) for _ in range(min(opts.jobs, len(games)))]
    for t in threads:
        t.start()
    while any(t.is_alive() for t in threads):
        for t in threads:
            t.join(timeout=0.2)
    runner.kill_all()
    shutil.rmtree(work, ignore_errors=True)

    finished.sort(key=lambda g: g.number)
    text = summary(finished, opts, sprt_state[0])
    if runner.stopping and len(finished) < len(games) and not (sprt_state[0] and "accepted" in sprt_state[0]):
        text += "interrupted: %d of %d games played\n" % (len(finished), len(games))
    if errors:
        text += "not counted, for a fault of the runner: games %s\n" % ", ".join(map(str, sorted(errors)))
    if finished:
        text += "\n".join(arbiter_check(pgn_file, finished)) + "\n"
    with open(os.path.join(opts.out, "summary.txt"), "w") as f:
        f.write(text)
    print("\n" + text, end="")
    return 130 if runner.stopping and len(finished) < len(games) and not sprt_state[0] else 0


if __name__ == "__main__":
    sys.exit(main())
