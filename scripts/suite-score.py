#!/usr/bin/env python3
"""Scores a UCI program on test suites of the shared data: a search of T
seconds ("go movetime") or of depth D for each position, the move it plays
judged by the record.

    scripts/suite-score.py --seconds 1 --jobs 6                  STS 300 and WAC 300
    scripts/suite-score.py --suite sts --seconds 0.2 --option Selective=true
    scripts/suite-score.py --engine glaurung --suite wac --seconds 1

  sts   the first 20 records of each of STS1.epd .. STS15.epd (300 positions):
        the points of the move played by the record's c0 (10 for the best
        move, the listed points for the others, 0 for any other move); the
        total (at most 3000) and the points of each file
  wac   the 300 records of wac.epd: solved when the move played is one of
        the bm moves (and none of the am moves)

The records are read from $PELLIK_DATA/epd (default ../shared/data beside the
source folder); without them the script says so and ends with status 0.
Positions run in chunks (--chunk records each, a new process for each chunk,
"ucinewgame" before each record), --jobs chunks at once.  Any UCI program
takes part: --engine names a command, a path or a Debian peer (stockfish,
glaurung, toga2, ethereal); --option Name=Value sets one of its options.
--out FILE writes a line a position (suite, id, move, points) as JSON.
"""

import argparse
import json
import os
import re
import sys
import tempfile
import threading
import time
import shutil

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(HERE, "match"))
import epd  # noqa: E402
import ucitalk  # noqa: E402
from ucitalk import EngineDied, Timeout  # noqa: E402

STS_FILES = 15
STS_RECORDS = 20


def fail(message):
    print("suite-score: " + message, file=sys.stderr)
    sys.exit(2)


def load(suite, folder, sts_records):
    """The positions of a suite: dicts with suite, file, id, fen, and what
    judges the move (points table or bm/am sets)."""
    positions = []
    if suite == "sts":
        for k in range(1, STS_FILES + 1):
            path = os.path.join(folder, "STS%d.epd" % k)
            for r in epd.read(path, sts_records):
                positions.append({"suite": "sts", "file": "STS%d" % k, "id": r["ops"].get("id", "?"),
                                  "fen": r["fen"], "points": epd.points_table(r["ops"].get("c0", ""))})
    else:
        for r in epd.read(os.path.join(folder, "wac.epd")):
            positions.append({"suite": "wac", "file": "WAC", "id": r["ops"].get("id", "?"), "fen": r["fen"],
                              "bm": epd.moves(r["ops"].get("bm", "")), "am": epd.moves(r["ops"].get("am", ""))})
    return positions


def judge(position, san):
    """The points of a move: STS points, or 1 for a WAC record solved."""
    move = epd.bare(san) if san else ""
    if position["suite"] == "sts":
        return position["points"].get(move, 0)
    if position["am"] and move in position["am"]:
        return 0
    if position["bm"]:
        return 1 if move in position["bm"] else 0
    return 1 if move else 0


class Scorer:
    def __init__(self, opts, chess):
        self.opts = opts
        self.chess = chess
        self.lock = threading.Lock()
        self.done = 0
        self.total = 0
        self.failures = []
        self.stopping = False

    def start(self, work):
        folder = tempfile.mkdtemp(prefix="chunk.", dir=work)
        return ucitalk.start_engine(self.opts.argv, folder, self.opts.options, hash_mb=self.opts.hash), folder

    def run_chunk(self, chunk, work):
        engine, folder = None, None
        try:
            for position in chunk:
                if self.stopping:
                    return
                if engine is None:
                    try:
                        engine, folder = self.start(work)
                    except (EngineDied, Timeout, ValueError) as e:
                        self.record(position, None, "the program did not start: %s" % e)
                        continue
                try:
                    engine.send("ucinewgame")
                    engine.send("position fen " + position["fen"])
                    engine.ready()
                    if self.opts.depth:
                        command, timeout = "go depth %d" % self.opts.depth, self.opts.stall
                    else:
                        command = "go movetime %d" % round(self.opts.seconds * 1000)
                        timeout = self.opts.seconds + 10.0
                    best, _, took, infos, _ = engine.search(command, timeout)
                    self.record(position, best, None, took, infos)
                except (EngineDied, Timeout) as e:
                    self.record(position, None, str(e) or "no answer")
                    engine.close(force=True)
                    shutil.rmtree(folder, ignore_errors=True)
                    engine, folder = None, None
        finally:
            if engine is not None:
                engine.close()
            if folder:
                shutil.rmtree(folder, ignore_errors=True)

    def record(self, position, best, problem, took=None, infos=()):
        chess = self.chess
        san = ""
        if best:
            board = chess.Board(position["fen"])
            legal = {m.uci(): m for m in board.legal_moves}
            if best in legal:
                san = board.san(legal[best])
            else:
                problem = "an illegal move: %s" % best
        position["move"] = san
        position["got"] = judge(position, san) if san else 0
        position["seconds"] = took
        depths = [i["depth"] for i in infos if "depth" in i]
        position["depth"] = max(depths) if depths else None
        position["problem"] = problem
        with self.lock:
            self.done += 1
            if problem:
                self.failures.append("%s %s: %s" % (position["file"], position["id"], problem))
            if self.opts.progress and (self.done % 25 == 0 or self.done == self.total):
                print("  %d/%d positions" % (self.done, self.total), file=sys.stderr, flush=True)


def report(positions, opts, what):
    out = []
    sts = [p for p in positions if p["suite"] == "sts"]
    wac = [p for p in positions if p["suite"] == "wac"]
    if sts:
        out.append("STS %d positions (%d files, the first %d of each), %s a position: %d points of %d" % (
            len(sts), len({p["file"] for p in sts}), opts.sts_records, what,
            sum(p["got"] for p in sts), 10 * len(sts)))
        for k in range(1, STS_FILES + 1):
            these = [p for p in sts if p["file"] == "STS%d" % k]
            if not these:
                continue
            theme = re.sub(r"^STS(\(v[\d.]+\))?:?\s*", "", these[0]["id"].rsplit(".", 1)[0])
            best = sum(1 for p in these if p["got"] == 10)
            out.append("  %-6s %-45s %4d of %4d  (best move %d of %d)" % (
                "STS%d" % k, theme, sum(p["got"] for p in these), 10 * len(these), best, len(these)))
        out.append("  best move played in %d of %d positions" % (sum(1 for p in sts if p["got"] == 10), len(sts)))
    if wac:
        solved = [p for p in wac if p["got"]]
        out.append("WAC %d positions, %s a position: %d solved" % (len(wac), what, len(solved)))
        missed = [p["id"] for p in wac if not p["got"]]
        if missed:
            out.append("  not solved: " + " ".join(missed))
    taken = sorted(p["seconds"] for p in positions if p.get("seconds") is not None)
    if taken:
        out.append("time a search took, from go to bestmove: median %.3f s (shortest %.3f, longest %.3f)" % (
            taken[len(taken) // 2], taken[0], taken[-1]))
    depths = [p["depth"] for p in positions if p.get("depth") is not None]
    if depths:
        depths.sort()
        out.append("depth reached: median %d (lowest %d, highest %d)" % (
            depths[len(depths) // 2], depths[0], depths[-1]))
    return out


def main():
    parser = argparse.ArgumentParser(description="Scores a UCI program on STS 300 and WAC 300.")
    parser.add_argument("--engine", default=None,
                        help="the program's command, path or peer name (default build/release/pellik uci)")
    parser.add_argument("--option", action="append", default=[], metavar="NAME=VALUE")
    parser.add_argument("--suite", choices=("sts", "wac", "both"), default="both")
    parser.add_argument("--seconds", type=float, default=None, help="seconds a position (go movetime)")
    parser.add_argument("--depth", type=int, default=None, help="depth a position instead (go depth)")
    parser.add_argument("--jobs", type=int, default=1, help="chunks at once")
    parser.add_argument("--chunk", type=int, default=10, help="positions a process")
    parser.add_argument("--hash", type=int, default=16, help="Hash (MB), where offered; 0 leaves it")
    parser.add_argument("--sts-records", type=int, default=STS_RECORDS, help="records of each STS file")
    parser.add_argument("--stall", type=float, default=600.0, help="longest search at --depth")
    parser.add_argument("--out", default=None, help="a JSON line a position to this file")
    parser.add_argument("--quiet", action="store_true", help="no progress lines")
    opts = parser.parse_args()
    ucitalk.end_on_signals()
    opts.progress = not opts.quiet
    if (opts.seconds is None) == (opts.depth is None):
        fail("give --seconds T or --depth D")
    if (opts.seconds is not None and opts.seconds <= 0) or (opts.depth is not None and opts.depth <= 0):
        fail("--seconds and --depth take values above 0")
    if opts.jobs < 1 or opts.chunk < 1 or opts.sts_records < 1:
        fail("--jobs, --chunk and --sts-records take counts above 0")
    folder = os.path.join(ucitalk.shared_data(), "epd")
    suites = ["sts", "wac"] if opts.suite == "both" else [opts.suite]
    needed = {"sts": ["STS%d.epd" % k for k in range(1, STS_FILES + 1)], "wac": ["wac.epd"]}
    present = [s for s in suites if all(os.path.isfile(os.path.join(folder, n)) for n in needed[s])]
    for s in suites:
        if s not in present:
            print("suite-score: skipped %s: its records are not in %s (set PELLIK_DATA)" % (s.upper(), folder))
    if not present:
        return 0
    chess = ucitalk.import_chess()
    if chess is None:
        fail(ucitalk.CHESS_MISSING)
    default = os.path.join(os.path.dirname(HERE), "build", "release", "pellik")
    try:
        opts.argv = ucitalk.resolve_command(opts.engine or "%s uci" % default)
        opts.options = ucitalk.parse_options(opts.option)
    except ValueError as e:
        fail(str(e))
    positions = [p for s in present for p in load(s, folder, opts.sts_records)]
    work = tempfile.mkdtemp(prefix="pellik-suite.")
    try:
        try:
            engine = ucitalk.start_engine(opts.argv, work, opts.options, hash_mb=opts.hash)
        except (EngineDied, Timeout, ValueError) as e:
            fail("%s cannot be used: %s" % (" ".join(opts.argv), e))
        name = engine.id_name or os.path.basename(opts.argv[0])
        engine.close()
        what = ("%g s" % opts.seconds) if opts.seconds else "depth %d" % opts.depth
        setting = ", ".join("%s=%s" % pair for pair in opts.options) or "no options set"
        print("%s (%s; %s), %s a position, %d positions, %d at once" % (
            name, " ".join(opts.argv), setting, what, len(positions), opts.jobs), flush=True)
        scorer = Scorer(opts, chess)
        scorer.total = len(positions)
        chunks = [positions[i:i + opts.chunk] for i in range(0, len(positions), opts.chunk)]
        lock = threading.Lock()
        start = time.monotonic()

        def worker():
            while True:
                with lock:
                    if not chunks or scorer.stopping:
                        return
                    chunk = chunks.pop(0)
                scorer.run_chunk(chunk, work)

        threads = [threading.Thread(target=worker, daemon=True) for _ in range(min(opts.jobs, len(chunks)))]
        for t in threads:
            t.start()
        try:
            while any(t.is_alive() for t in threads):
                for t in threads:
                    t.join(timeout=0.2)
        except KeyboardInterrupt:
            scorer.stopping = True
            print("suite-score: interrupted", file=sys.stderr)
            return 130
        lines = report(positions, opts, what)
        lines.append("%d positions in %.0f s" % (len(positions), time.monotonic() - start))
        if scorer.failures:
            lines.append("failures: %d" % len(scorer.failures))
            lines += ["  " + f for f in scorer.failures]
        print("\n".join(lines))
        if opts.out:
            with open(opts.out, "w") as f:
                for p in positions:
                    f.write(json.dumps({k: p.get(k) for k in ("suite", "file", "id", "move", "got", "depth",
                                                              "seconds", "problem")}) + "\n")
        return 1 if scorer.failures else 0
    finally:
        shutil.rmtree(work, ignore_errors=True)


if __name__ == "__main__":
    sys.exit(main())
