"""Talking UCI to a chess program through pipes, for the self-play runner,
the suite scorer and the branching-factor script.

Every program runs in a process group of its own, in a working folder of
its own; a reader thread time-stamps each line it says as it arrives, so a
search's time is measured from the command to the answer and a program that
hangs or dies never hangs the caller: every wait has a deadline.
"""

import os
import queue
import shlex
import shutil
import signal
import subprocess
import sys
import threading
import time

HERE = os.path.dirname(os.path.abspath(__file__))
ROOT = os.path.dirname(os.path.dirname(HERE))

# Debian's UCI programs, by the names the scripts accept for them.
PEERS = {
    "stockfish": "stockfish",
    "glaurung": "glaurung",
    "toga2": "toga2",
    "ethereal": "ethereal-chess",
    "ethereal-chess": "ethereal-chess",
    "gnuchess-uci": "gnuchess -u",
}


def find_program(name):
    """The path of a program by name: in PATH or in /usr/games."""
    if os.sep in name:
        return name if os.access(name, os.X_OK) else None
    found = shutil.which(name)
    if not found and os.access("/usr/games/" + name, os.X_OK):
        found = "/usr/games/" + name
    return found


def resolve_command(text):
    """A command line for a program: a Debian peer by its short name, a path
    or a program in PATH, with arguments.  Returns the argument list, or
    raises ValueError with a message saying what is missing."""
    words = shlex.split(PEERS.get(text, text))
    if not words:
        raise ValueError("an empty command")
    path = find_program(words[0])
    if not path:
        if os.sep in words[0]:
            raise ValueError("no program at %s" % words[0])
        raise ValueError("%s is not installed (apt-get install %s)" % (words[0], words[0]))
    return [os.path.abspath(path)] + words[1:]


def shared_data():
    """The shared test data: $PELLIK_DATA, else ../shared/data beside the source folder."""
    return os.environ.get("PELLIK_DATA") or os.path.join(os.path.dirname(ROOT), "shared", "data")


def import_chess():
    """python-chess: installed, or the copy in the shared tools beside the data
    ($PELLIK_PYTHON_CHESS, $PELLIK_DATA/../tools/python-chess, or
    ../shared/tools/python-chess beside the source folder).  None when absent."""
    try:
        import chess  # noqa: F401
        import chess.pgn  # noqa: F401
        return sys.modules["chess"]
    except ImportError:
        pass
    places = [os.environ.get("PELLIK_PYTHON_CHESS", ""),
              os.path.join(os.path.dirname(shared_data()), "tools", "python-chess"),
              os.path.join(os.path.dirname(ROOT), "shared", "tools", "python-chess")]
    for place in places:
        if place and os.path.isfile(os.path.join(place, "chess", "__init__.py")):
            sys.path.insert(0, place)
            try:
                import chess  # noqa: F401
                import chess.pgn  # noqa: F401
                return sys.modules["chess"]
            except ImportError:
                sys.path.remove(place)
    return None


CHESS_MISSING = ("python-chess is missing: apt-get install python3-chess where Debian has it, or "
                 "set PELLIK_PYTHON_CHESS to a folder holding its chess/ package")


# Every program started and not yet closed, so that a script that is
# interrupted can end them all (kill_all).
LIVE = set()
LIVE_LOCK = threading.Lock()


def kill_all():
    """Ends every program still running."""
    with LIVE_LOCK:
        engines = list(LIVE)
    for engine in engines:
        kill_group(engine.proc.pid, grace=0.2)


def end_on_signals():
    """SIGINT and SIGTERM raise KeyboardInterrupt in the main thread, and
    every program still running is ended when the script exits."""
    import atexit

    def handler(signum, frame):
        raise KeyboardInterrupt

    signal.signal(signal.SIGTERM, handler)
    atexit.register(kill_all)


class EngineDied(Exception):
    """The program ended, closed its output or could not be written to."""


class Timeout(Exception):
    """The program did not answer in time."""


def parse_value(text):
    """An option's value as UCI wants it: check options take true/false."""
    low = text.strip().lower()
    if low in ("on", "yes", "1", "true"):
        return "true"
    if low in ("off", "no", "0", "false"):
        return "false"
    return text.strip()


def parse_options(pairs):
    """["Name=Value", ...] -> [(name, value)]; the name ends at the first '='."""
    out = []
    for pair in pairs or []:
        if "=" not in pair or not pair.split("=", 1)[0].strip():
            raise ValueError("an option is Name=Value, not %r" % pair)
        name, value = pair.split("=", 1)
        out.append((name.strip(), value.strip()))
    return out


def parse_info(line):
    """The fields of an "info" line that the scripts use: depth, nodes,
    time (ms), score (cp, or mate as ("mate", n)), pv (list), string."""
    words = line.split()
    info = {}
    i = 1
    while i < len(words):
        w = words[i]
        if w in ("depth", "seldepth", "nodes", "time", "nps", "multipv", "hashfull") and i + 1 < len(words):
            try:
                info[w] = int(words[i + 1])
            except ValueError:
                pass
            i += 2
        elif w == "score" and i + 2 < len(words):
            try:
                value = int(words[i + 2])
            except ValueError:
                value = None
            if value is not None:
                info["score"] = ("mate", value) if words[i + 1] == "mate" else ("cp", value)
            i += 3
            while i < len(words) and words[i] in ("lowerbound", "upperbound"):
                info["bound"] = words[i]
                i += 1
        elif w == "pv":
            info["pv"] = words[i + 1:]
            break
        elif w == "string":
            info["string"] = " ".join(words[i + 1:])
            break
        else:
            i += 1
    return info


class Engine:
    """A UCI program in its own process group and working folder."""

    def __init__(self, argv, folder, name=None, keep_lines=400):
        self.argv = argv
        self.name = name or os.path.basename(argv[0])
        self.folder = folder
        self.lines = queue.Queue()
        self.log = []            # the conversation: (seconds since start, ">" or "<", text)
        self.keep_lines = keep_lines
        self.options = {}        # announced option names, lower case -> (name, type)
        self.id_name = None
        self.start = time.monotonic()
        self.dead = False
        self.pending = None      # a line read after a deadline, for the next read
        os.makedirs(folder, exist_ok=True)
        try:
            self.proc = subprocess.Popen(argv, cwd=folder, stdin=subprocess.PIPE, stdout=subprocess.PIPE,
                                         stderr=subprocess.DEVNULL, start_new_session=True)
        except OSError as e:
            raise EngineDied("%s did not start: %s" % (argv[0], e))
        with LIVE_LOCK:
            LIVE.add(self)
        threading.Thread(target=self._read, daemon=True).start()

    def _note(self, direction, text):
        self.log.append(("%.3f" % (time.monotonic() - self.start), direction, text))
        if len(self.log) > 2 * self.keep_lines:
            del self.log[:self.keep_lines]

    def _read(self):
        try:
            for raw in self.proc.stdout:
                self.lines.put((time.monotonic(), raw.decode("latin1").rstrip("\r\n")))
        except (OSError, ValueError):
            pass
        self.lines.put((time.monotonic(), None))

    def send(self, text):
        """Writes a line; returns when it was written."""
        if self.dead:
            raise EngineDied("%s has ended" % self.name)
        try:
            self.proc.stdin.write((text + "\n").encode("latin1"))
            self.proc.stdin.flush()
        except (BrokenPipeError, OSError, ValueError):
            self.dead = True
            raise EngineDied("%s does not read its input any more (%s)" % (self.name, self.exit_text()))
        self._note(">", text)
        return time.monotonic()

    def exit_text(self):
        code = self.proc.poll()
        if code is None:
            return "still running"
        if code < 0:
            try:
                return "killed by signal %s" % signal.Signals(-code).name
            except ValueError:
                return "killed by signal %d" % -code
        return "exit status %d" % code

    def read(self, deadline):
        """The next line (stamp, text) said before the monotonic deadline;
        raises Timeout (a line said later waits for the next read, so a
        program that floods its output cannot hold a caller past its
        deadline) or EngineDied."""
        if self.pending is not None:
            stamp, line = self.pending
            self.pending = None
        else:
            left = deadline - time.monotonic()
            try:
                stamp, line = self.lines.get(timeout=left) if left > 0 else self.lines.get_nowait()
            except queue.Empty:
                raise Timeout()
        if stamp > deadline:
            self.pending = (stamp, line)
            raise Timeout()
        if line is None:
            self.dead = True
            self.lines.put((stamp, None))  # every later read sees the end too
            try:
                self.proc.wait(timeout=1)
            except subprocess.TimeoutExpired:
                pass
            raise EngineDied("%s ended its output (%s)" % (self.name, self.exit_text()))
        self._note("<", line)
        return stamp, line

    def wait_for(self, word, timeout):
        """Reads until a line whose first word is `word`; returns (stamp, line, lines before)."""
        deadline = time.monotonic() + timeout
        before = []
        while True:
            stamp, line = self.read(deadline)
            if line.split()[:1] == [word]:
                return stamp, line, before
            before.append(line)

    def handshake(self, timeout=10.0):
        """"uci" up to "uciok": the options the program announces."""
        self.send("uci")
        try:
            _, _, before = self.wait_for("uciok", timeout)
        except Timeout:
            raise Timeout("%s gave no uciok within %.0f s" % (self.name, timeout))
        for line in before:
            if line.startswith("id name "):
                self.id_name = line[8:].strip()
            elif line.startswith("option name "):
                rest = line[len("option name "):]
                at = rest.find(" type ")
                name = rest[:at].strip() if at >= 0 else rest.strip()
                kind = rest[at + 6:].split()[0] if at >= 0 and rest[at + 6:].split() else ""
                self.options[name.lower()] = (name, kind)

    def has_option(self, name):
        return name.lower() in self.options

    def set_option(self, name, value):
        """Sets an announced option (raises ValueError for one not announced)."""
        known = self.options.get(name.lower())
        if not known:
            raise ValueError("%s has no option %r (it offers: %s)" % (
                self.name, name, ", ".join(n for n, _ in self.options.values()) or "none"))
        proper, kind = known
        if kind == "button":
            self.send("setoption name %s" % proper)
        else:
            self.send("setoption name %s value %s" % (proper, parse_value(value) if kind == "check" else value))

    def ready(self, timeout=10.0):
        self.send("isready")
        try:
            self.wait_for("readyok", timeout)
        except Timeout:
            raise Timeout("%s gave no readyok within %.0f s" % (self.name, timeout))

    def search(self, command, timeout, grace=2.0):
        """Sends a "go" command and reads up to "bestmove".  Returns
        (bestmove, ponder or None, seconds from the command to the answer,
        the info lines parsed, overdue) where overdue is True when the answer
        came only after "stop" was sent at the timeout.  Raises Timeout when
        no answer comes even `grace` seconds after "stop"."""
        started = self.send(command)
        deadline = started + timeout
        infos = []
        overdue = False
        while True:
            try:
                stamp, line = self.read(deadline)
            except Timeout:
                if overdue:
                    raise Timeout("%s did not answer %.1f s after stop" % (self.name, grace))
                overdue = True
                self.send("stop")
                deadline = time.monotonic() + grace
                continue
            words = line.split()
            if not words:
                continue
            if words[0] == "info":
                infos.append(parse_info(line))
            elif words[0] == "bestmove":
                best = words[1] if len(words) > 1 else ""
                ponder = words[3] if len(words) > 3 and words[2] == "ponder" else None
                return best, ponder, stamp - started, infos, overdue

    def close(self, force=False):
        """Asks the program to quit; ends its process group when it does not
        (at once with `force`)."""
        if self.proc.poll() is None and not self.dead and not force:
            try:
                self.send("quit")
            except EngineDied:
                pass
            try:
                self.proc.wait(timeout=1.0)
            except subprocess.TimeoutExpired:
                pass
        kill_group(self.proc.pid, grace=0.2 if force else 1.0)
        with LIVE_LOCK:
            LIVE.discard(self)
        for stream in (self.proc.stdin, self.proc.stdout):
            try:
                stream.close()
            except (OSError, ValueError):
                pass

    def transcript(self):
        return "\n".join("%s %s %s" % entry for entry in self.log) + "\n"


def kill_group(pid, grace=1.0):
    """Ends a process group: TERM, then KILL after a grace time."""
    try:
        os.killpg(pid, signal.SIGTERM)
    except (ProcessLookupError, PermissionError):
        return
    deadline = time.time() + grace
    while time.time() < deadline:
        try:
            os.killpg(pid, 0)
        except ProcessLookupError:
            return
        time.sleep(0.02)
    try:
        os.killpg(pid, signal.SIGKILL)
    except ProcessLookupError:
        pass


def start_engine(argv, folder, options, name=None, hash_mb=None, timeout=10.0):
    """Starts a program, shakes hands, sets the options (Hash first, when
    given and offered; Threads 1, OwnBook and Ponder off where offered unless
    set) and waits until it is ready.  Raises EngineDied, Timeout or
    ValueError."""
    engine = Engine(argv, folder, name)
    try:
        engine.handshake(timeout)
        names = {n.lower() for n, _ in options}
        if hash_mb and engine.has_option("Hash") and "hash" not in names:
            engine.set_option("Hash", str(hash_mb))
        # One thread each, no book, no pondering: programs compared alike.
        for name_, default in (("Threads", "1"), ("OwnBook", "false"), ("Ponder", "false")):
            if engine.has_option(name_) and name_.lower() not in names:
                engine.set_option(name_, default)
        for name_, value in options:
            engine.set_option(name_, value)
        engine.ready(timeout)
    except BaseException:
        engine.close()
        raise
    return engine
