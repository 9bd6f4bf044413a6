#!/usr/bin/env python3
"""The branching factor of a UCI program's search and its time to a depth,
beside a peer's (glaurung by default).

    scripts/branching.py                              Pellik, settings as they are
    scripts/branching.py --option Selective=true --jobs 6
    scripts/branching.py --engine /tmp/old/pellik --peer toga2

The positions: the 24 records of bratko_kopec_test.epd and the first record
of kaufman.epd, 25 in all, from $PELLIK_DATA/epd (default ../shared/data
beside the source folder; without them the script says so and ends with
status 0).  Every search is a fresh process searching one position to one
depth ("go depth D", Hash 16 unless --hash says otherwise), so each count is
that of a whole search from empty tables, and the same on every run for a
program whose fixed-depth searches are deterministic.  nodes(D) is the
largest node count the search reported; the branching factor at D is
nodes(D)/nodes(D-1), and the figures are geometric means: over the
positions at each depth, and over all positions and depths (--from to --to,
6 to 12 by default: the ratios of depths 7 to 12).  A search that stopped
short of its depth (a mate found) leaves its ratios out.

The time to --time-depth (10) is the wall time from "go depth" to
"bestmove" of each program, summed over the positions, and the geometric
mean of the ratio position by position.  Searches run --jobs at once (1 by
default: times measured side by side on a loaded machine are less sure).
"""

import argparse
import math
import os
import shutil
import sys
import tempfile
import threading
import time

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(HERE, "match"))
import epd  # noqa: E402
import ucitalk  # noqa: E402
from ucitalk import EngineDied, Timeout  # noqa: E402


def fail(message):
    print("branching: " + message, file=sys.stderr)
    sys.exit(2)


def geometric_mean(values):
    values = [v for v in values if v > 0]
    if not values:
        return float("nan")
    return math.exp(sum(math.log(v) for v in values) / len(values))


def positions(folder):
    bk = epd.read(os.path.join(folder, "bratko_kopec_test.epd"))
    kaufman = epd.read(os.path.join(folder, "kaufman.epd"), 1)
    return [(r["ops"].get("id", "BK.%02d" % (k + 1)), r["fen"]) for k, r in enumerate(bk)] + \
        [("Kaufman " + r["ops"].get("id", "1"), r["fen"]) for r in kaufman]


def search(argv, options, hash_mb, fen, depth, work, stall):
    """One fresh search: (nodes, deepest depth reported, wall seconds)."""
    folder = tempfile.mkdtemp(prefix="search.", dir=work)
    engine = None
    try:
        engine = ucitalk.start_engine(argv, folder, options, hash_mb=hash_mb)
        engine.send("ucinewgame")
        engine.send("position fen " + fen)
        engine.ready()
        _, _, took, infos, overdue = engine.search("go depth %d" % depth, stall)
        if overdue:
            raise Timeout("the search to depth %d took longer than %.0f s" % (depth, stall))
        nodes = max([i["nodes"] for i in infos if "nodes" in i] or [0])
        reached = max([i["depth"] for i in infos if "depth" in i] or [0])
        return nodes, reached, took
    finally:
        if engine is not None:
            engine.close()
        shutil.rmtree(folder, ignore_errors=True)


def main():
    parser = argparse.ArgumentParser(description="Branching factor and time to depth against a peer.")
    parser.add_argument("--engine", default=None, help="command, path or peer name (default build/release/pellik uci)")
    parser.add_argument("--option", action="append", default=[], metavar="NAME=VALUE")
    parser.add_argument("--peer", default="glaurung", help="the program to compare with ('none' for none)")
    parser.add_argument("--peer-option", action="append", default=[], metavar="NAME=VALUE")
    parser.add_argument("--from", dest="first", type=int, default=6, help="the first depth (6)")
    parser.add_argument("--to", dest="last", type=int, default=12, help="the last depth (12)")
    parser.add_argument("--time-depth", type=int, default=10, help="the depth timed against the peer (10)")
    parser.add_argument("--hash", type=int, default=16, help="Hash (MB), where offered")
    parser.add_argument("--jobs", type=int, default=1, help="searches at once")
    parser.add_argument("--stall", type=float, default=900.0, help="longest search (s)")
    parser.add_argument("--verbose", action="store_true", help="the counts of every position")
    opts = parser.parse_args()
    ucitalk.end_on_signals()
    if not 1 <= opts.first < opts.last or opts.jobs < 1:
        fail("give 1 <= --from < --to and --jobs of 1 or more")
    folder = os.path.join(ucitalk.shared_data(), "epd")
    if not all(os.path.isfile(os.path.join(folder, n)) for n in ("bratko_kopec_test.epd", "kaufman.epd")):
        print("branching: skipped: bratko_kopec_test.epd and kaufman.epd are not in %s (set PELLIK_DATA)" % folder)
        return 0
    default = os.path.join(os.path.dirname(HERE), "build", "release", "pellik")
    programs = []
    try:
        programs.append(("engine", ucitalk.resolve_command(opts.engine or "%s uci" % default),
                         ucitalk.parse_options(opts.option)))
        if opts.peer != "none":
            programs.append(("peer", ucitalk.resolve_command(opts.peer), ucitalk.parse_options(opts.peer_option)))
    except ValueError as e:
        fail(str(e))
    suite = positions(folder)
    work = tempfile.mkdtemp(prefix="pellik-branching.")
    try:
        names = {}
        for role, argv, options in programs:
            try:
                engine = ucitalk.start_engine(argv, work, options, hash_mb=opts.hash)
            except (EngineDied, Timeout, ValueError) as e:
                fail("%s cannot be used: %s" % (" ".join(argv), e))
            names[role] = engine.id_name or os.path.basename(argv[0])
            engine.close()
        depths = list(range(opts.first, opts.last + 1))
        tasks = []
        for role, argv, options in programs:
            wanted = sorted(set(depths + [opts.time_depth]))
            for index, (_, fen) in enumerate(suite):
                for depth in wanted:
                    tasks.append((role, argv, options, index, fen, depth))
        # The deepest searches first, so that the long ones do not come last.
        tasks.sort(key=lambda t: -t[5])
        results = {}
        failures = []
        lock = threading.Lock()
        done = [0]

        def worker():
            while True:
                with lock:
                    if not tasks:
                        return
                    role, argv, options, index, fen, depth = tasks.pop(0)
                try:
                    found = search(argv, options, opts.hash, fen, depth, work, opts.stall)
                except (EngineDied, Timeout, ValueError) as e:
                    found = None
                    with lock:
                        failures.append("%s, %s, depth %d: %s" % (names[role], suite[index][0], depth, e))
                with lock:
                    results[(role, index, depth)] = found
                    done[0] += 1
                    if done[0] % 50 == 0:
                        print("  %d searches done" % done[0], file=sys.stderr, flush=True)

        for role, argv, options in programs:
            print("%s: %s%s" % (role, " ".join(argv), " [%s]" % ", ".join("%s=%s" % o for o in options)
                                if options else ""), flush=True)
        print("%d positions (Bratko-Kopec 24, Kaufman 1), depths %d-%d, Hash %d MB, %d at once" % (
            len(suite), opts.first, opts.last, opts.hash, opts.jobs), flush=True)
        start = time.monotonic()
        threads = [threading.Thread(target=worker, daemon=True) for _ in range(opts.jobs)]
        for t in threads:
            t.start()
        try:
            while any(t.is_alive() for t in threads):
                for t in threads:
                    t.join(timeout=0.2)
        except KeyboardInterrupt:
            with lock:
                tasks.clear()
            print("branching: interrupted", file=sys.stderr)
            return 130

        print("")
        header = "depth " + "".join("%14s" % names[role][:13] for role, _, _ in programs)
        print("branching factor, nodes(d)/nodes(d-1), geometric mean over the positions")
        print(header)
        overall = {}
        for role, _, _ in programs:
            overall[role] = []
        for depth in depths[1:]:
            row = "%5d " % depth
            for role, _, _ in programs:
                ratios = []
                for index in range(len(suite)):
                    now, before = results.get((role, index, depth)), results.get((role, index, depth - 1))
                    if now and before and now[1] >= depth and before[1] >= depth - 1 and before[0] > 0:
                        ratios.append(now[0] / before[0])
                overall[role] += ratios
                row += "%14s" % ("%.2f (%d)" % (geometric_mean(ratios), len(ratios)) if ratios else "-")
            print(row)
        row = "  all "
        for role, _, _ in programs:
            row += "%14s" % ("%.2f" % geometric_mean(overall[role]) if overall[role] else "-")
        print(row)
        print("(in brackets: the positions counted at that depth)")

        print("")
        print("nodes, geometric mean over the positions")
        print(header)
        for depth in depths:
            row = "%5d " % depth
            for role, _, _ in programs:
                counts = [results[(role, i, depth)][0] for i in range(len(suite)) if results.get((role, i, depth))]
                row += "%14s" % ("%.0f" % geometric_mean(counts) if counts else "-")
            print(row)

        if len(programs) == 2:
            d = opts.time_depth
            ours, theirs, ratios = 0.0, 0.0, []
            for index in range(len(suite)):
                a, b = results.get(("engine", index, d)), results.get(("peer", index, d))
                if a and b:
                    ours += a[2]
                    theirs += b[2]
                    if b[2] > 0:
                        ratios.append(a[2] / b[2])
            print("")
            print("time to depth %d over %d positions: %s %.2f s, %s %.2f s: %.2f times (geometric mean of "
                  "the ratios %.2f)" % (d, len(ratios), names["engine"], ours, names["peer"], theirs,
                                         ours / theirs if theirs else float("nan"), geometric_mean(ratios)))
        if opts.verbose:
            print("")
            for index, (name, _) in enumerate(suite):
                for role, _, _ in programs:
                    counts = []
                    for depth in depths:
                        r = results.get((role, index, depth))
                        counts.append("%d" % r[0] if r else "-")
                    print("%-14s %-8s %s" % (name, role, " ".join(counts)))
        print("")
        print("%d searches in %.0f s" % (len(results), time.monotonic() - start))
        if failures:
            print("failures: %d" % len(failures))
            for f in failures:
                print("  " + f)
            return 1
        return 0
    finally:
        shutil.rmtree(work, ignore_errors=True)


if __name__ == "__main__":
    sys.exit(main())
