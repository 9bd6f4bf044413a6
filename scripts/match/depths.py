#!/usr/bin/env python3
"""How deep each side searched, and how close it came to its flag, in the
games of a PGN file written by selfplay.py or match.py.

    scripts/match/depths.py [--depth 5] [--last 1.0] out/sel/games.pgn [more.pgn ...]

Every move a program searched carries a comment "score/depth seconds"
("+0.25/12 0.310s"; xboard writes "+0.25/12 0.31"); selfplay.py adds
" book" when the program said it played from its book and " forced" when
the move was the only legal one, and both are told apart here (a forced
move is also recognised on the board).  The runner's own opening moves
carry no such comment and are not counted.

For each control and side (the side's name in the PGN, or its Side
header) it prints: the moves searched that were neither book nor forced,
how many of them were searched below --depth (and how many of those
played a mate the search had already found, which it plays at once, and
the share of the rest), how many of the shallow ones were played with more
than --last seconds on the clock, the games lost on time,
and the least time left on the clock after a move (from the control in the
TimeControl header and the seconds of each comment).  A benchmark: it
prints figures and judges nothing.
"""

import argparse
import os
import re
import sys

HERE = os.path.dirname(os.path.abspath(__file__))


def is_mate(score):
    """A mate score as the runners write it: "M5" (selfplay.py), or a score
    of 1000 pawns or more as xboard writes the program's mate in N, sent as
    100000 + N centipawns ("+1000.07")."""
    if "M" in score:
        return True
    try:
        return abs(float(score)) >= 1000.0
    except ValueError:
        return False
sys.path.insert(0, HERE)
import ucitalk  # noqa: E402

COMMENT = re.compile(r"^\s*([+-]?(?:\d+(?:\.\d+)?|M\d+)|-)/(\d+)\s+(\d+(?:\.\d+)?)s?\b(.*)$")


def parse_control(tag):
    """(base, increment, moves per control) in seconds from a TimeControl
    header ("60+0", "10+0.1", "40/20", "40/1200", "60"); None when it is
    no clock."""
    if not tag or tag in ("-", "?"):
        return None
    m = re.fullmatch(r"(\d+)/(\d+(?:\.\d+)?)", tag)
    if m:
        return float(m.group(2)), 0.0, int(m.group(1))
    m = re.fullmatch(r"(\d+(?:\.\d+)?)(?:\+(\d+(?:\.\d+)?))?", tag)
    if m:
        return float(m.group(1)), float(m.group(2) or 0), 0
    return None


class Tally:
    def __init__(self):
        self.games = 0
        self.searched = 0
        self.book = 0
        self.forced = 0
        self.shallow = 0
        self.shallow_with_time = 0
        self.shallow_mate = 0
        self.forfeits = 0
        self.least = None
        self.depths = []

    def row(self, label):
        share = 100.0 * self.shallow / self.searched if self.searched else 0.0
        unforced = self.shallow - self.shallow_mate
        share_without = 100.0 * unforced / self.searched if self.searched else 0.0
        least = "%.3f" % self.least if self.least is not None else "-"
        middle = sorted(self.depths)[len(self.depths) // 2] if self.depths else 0
        return "%-28s %6d %7d %5d %6d %6d %6.2f%% %6d %6.2f%% %8d %9d %9s %7d" % (
            label, self.games, self.searched, self.book, self.forced, self.shallow, share, self.shallow_mate,
            share_without, self.shallow_with_time, self.forfeits, least, middle)


def side_names(headers, color):
    key = "White" if color else "Black"
    return headers.get(key) or headers.get(key + "Side", "?")


def tally_game(chess, game, tallies, depth_floor, last):
    headers = game.headers
    control_tag = headers.get("Control") or headers.get("TimeControl", "?")
    control = parse_control(headers.get("TimeControl", ""))
    clocks = {}
    made = {True: 0, False: 0}
    seen = set()
    board = game.board()
    node = game
    while node.variations:
        child = node.variations[0]
        color = board.turn
        legal = board.legal_moves.count()
        m = COMMENT.match(child.comment or "")
        if m:
            name = side_names(headers, color)
            key = (control_tag, name)
            t = tallies.setdefault(key, Tally())
            if key not in seen:
                seen.add(key)
                t.games += 1
            score, depth, took, rest = m.group(1), int(m.group(2)), float(m.group(3)), m.group(4)
            if control:
                base, inc, moves = control
                clock = clocks.setdefault(color, base)
                before = clock
                clock -= took
                t.least = clock if t.least is None else min(t.least, clock)
                clock += inc
                made[color] += 1
                if moves and made[color] % moves == 0:
                    clock += base
                clocks[color] = clock
            else:
                before = None
            if re.search(r"\bbook\b", rest):
                t.book += 1
            elif legal == 1 or re.search(r"\bforced\b", rest):
                t.forced += 1
            else:
                t.searched += 1
                t.depths.append(depth)
                if depth < depth_floor:
                    t.shallow += 1
                    if is_mate(score):
                        t.shallow_mate += 1
                    if before is None or before > last:
                        t.shallow_with_time += 1
        board.push(child.move)
        node = child
    # A game lost on time: the runner's termination, or xboard's own words.
    termination = headers.get("Termination", "")
    text = " ".join(filter(None, [node.comment, game.comment]))
    if termination == "time forfeit" or re.search(r"(?i)loses on time|lost on time|time forfeit", text):
        result = headers.get("Result", "*")
        loser = None
        if result == "1-0":
            loser = False
        elif result == "0-1":
            loser = True
        else:
            # A draw by flag against a bare king: the side that ran out is named.
            if re.search(r"(?i)\bwhite\b[^;]*time", text):
                loser = True
            elif re.search(r"(?i)\bblack\b[^;]*time", text):
                loser = False
        if loser is not None:
            key = (control_tag, side_names(headers, loser))
            tallies.setdefault(key, Tally()).forfeits += 1


def main():
    parser = argparse.ArgumentParser(description="Search depths and clocks per side in PGN games.")
    parser.add_argument("pgn", nargs="+")
    parser.add_argument("--depth", type=int, default=5, help="moves searched below this depth are counted")
    parser.add_argument("--last", type=float, default=1.0,
                        help="seconds on the clock below which a shallow move is not held against the side")
    opts = parser.parse_args()
    chess = ucitalk.import_chess()
    if chess is None:
        print("depths: " + ucitalk.CHESS_MISSING, file=sys.stderr)
        return 2
    tallies = {}
    for path in opts.pgn:
        with open(path, encoding="utf-8", errors="replace") as f:
            while True:
                game = chess.pgn.read_game(f)
                if game is None:
                    break
                tally_game(chess, game, tallies, opts.depth, opts.last)
    print("%-28s %6s %7s %5s %6s %6s %7s %6s %7s %8s %9s %9s %7s" % (
        "control  side", "games", "moves", "book", "forced", "<d%d" % opts.depth, "share", "mates",
        "others", ">%gs" % opts.last, "forfeits", "least s", "median"))
    for (control, name), t in sorted(tallies.items()):
        print(t.row("%s  %s" % (control, name)))
    return 0


if __name__ == "__main__":
    sys.exit(main())
