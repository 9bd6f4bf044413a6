"""Reading EPD records for the suite scripts: the position and the
operations (bm, am, id, c0 and the rest), and the points a move earns."""

import re


def read(path, limit=None):
    """The records of an EPD file, in order: dicts with "fen" (a full FEN,
    with "0 1" counters when the record has none), "ops" (opcode -> text, the
    quotes of a string taken off) and "line" (the record's line number)."""
    records = []
    with open(path, encoding="latin1") as f:
        for number, raw in enumerate(f, 1):
            line = raw.strip()
            if not line or line.startswith("#"):
                continue
            fields = line.split(None, 4)
            if len(fields) < 4:
                continue
            fen = " ".join(fields[:4])
            ops = {}
            rest = fields[4] if len(fields) > 4 else ""
            counters = re.match(r"(\d+)\s+(\d+)(?:\s+|$)", rest)
            if counters:
                # the counters of a full FEN before the operations
                fen += " %s %s" % (counters.group(1), counters.group(2))
                rest = rest[counters.end():]
            else:
                fen += " 0 1"
            for op in split_operations(rest):
                words = op.split(None, 1)
                if not words:
                    continue
                value = words[1].strip() if len(words) > 1 else ""
                if len(value) >= 2 and value[0] == '"' and value[-1] == '"':
                    value = value[1:-1]
                ops[words[0]] = value
            records.append({"fen": fen, "ops": ops, "line": number})
            if limit is not None and len(records) >= limit:
                break
    return records


def split_operations(text):
    """The operations of a record, split at the semicolons outside quotes."""
    out, current, quoted = [], [], False
    for c in text:
        if c == '"':
            quoted = not quoted
        if c == ";" and not quoted:
            out.append("".join(current).strip())
            current = []
        else:
            current.append(c)
    if "".join(current).strip():
        out.append("".join(current).strip())
    return out


def bare(san):
    """A move in SAN without check marks and annotations, for comparison."""
    return re.sub(r"[+#!?]+$", "", san.strip())


def points_table(c0):
    """The points of an STS record's c0 ("f5=10, Be5+=2, Bf2=3"): SAN -> points.
    Tolerates a missing comma ("Rg3=7 Rd5=9") and promotions ("e8=Q=10")."""
    table = {}
    for san, points in re.findall(r"([A-Za-z][A-Za-z0-9\-]*(?:=[QRBNqrbn])?[+#]?)=(\d+)", c0):
        table[bare(san)] = int(points)
    return table


def moves(text):
    """The moves of a bm or am operation, bare."""
    return {bare(m) for m in text.replace(",", " ").split() if m}
