// The generator of hostile command streams.  Every choice comes from one
// seeded Mersenne Twister, so a seed names its stream for good.
#include "robustness/streams.h"

#include <random>

namespace {

using Pool = std::vector<std::string>;

// Command words, their beginnings, and the words the turn cycle and the
// modes read for themselves.
const Pool WORDS = {
    "alarm",   "analyze",  "annotate", "ansi",    "black",   "bench",   "book",    "books",     "clock",
    "display", "draw",     "echo",     "edit",    "end",     "quit",    "exit",    "extension", "force",
    "history", "hash",     "hashk",    "hashp",   "help",    "ics",     "input",   "info",      "kibitz",
    "level",   "log",      "name",     "new",     "null",    "noise",   "otime",   "perf",      "perft",
    "ponder",  "savegame", "reset",    "read",    "reada",   "resign",  "search",  "setboard",  "score",
    "sd",      "show",     "st",       "test",    "time",    "trace",   "verbose", "whisper",   "white",
    "divide",  "fen",      "pgn",      "a",       "an",      "b",       "c",       "d",         "e",
    "f",       "h",        "i",        "in",      "l",       "n",       "p",       "r",         "s",
    "t",       "v",        "w",        "ed",      "boo",     "go",      "move",    "back",      "epdshow",
    "epdhelp", "epdnoop",  "epdscor",  "epdpfdn", "epdpfdr", "epdbfix", "epdpfop",
};
// Words that change what every later line means: rare.
const Pool MODES = {"xboard", "uci", "ics", "analyze", "edit", "read", "force", "name"};
// 2147483648 and -2147483649 lie one beyond either end of a 32-bit int, and the long run of nines
// overflows 64 bits too. Others depend on the parser: atoi reads "0x10" as 0, strtol with base 0
// as 16.
const Pool NUMBERS = {"0",
                      "1",
                      "2",
                      "3",
                      "-1",
                      "-7",
                      "99",
                      "99999",
                      "60",
                      "2147483648",
                      "-2147483649",
                      "x",
                      "1e3",
                      "3.5",
                      "0x10",
                      "007",
                      "",
                      "+4",
                      "9999999999999999999999"};
// Drawn without regard to the command in front, so a keyword often lands where it has no meaning.
const Pool KEYWORDS = {"on",      "off",   "book",    "extensions", "check",  "qcheck", "recapture", "cpu",
                       "elapsed", "w",     "b",       "bw",         "10-25",  "1-",     "-",         "=",
                       ";",       "/",     "check=0", "random",     "create", "mask",   "trigger",   "wb",
                       "1;2",     "a=b=c", "/=/",     "verbose",    "time"};
// Five of these are written by StreamFiles and must keep the same names there, or they turn into
// missing files. "/" and "." are directories, and /dev/null is empty.
const Pool FILES = {"suite.txt", "in.epd",   "out.epd", "cmds.txt", "game.pgn", "binary.dat", "/dev/null",
                    "log.001",   "game.001", "nosuch",  "/",        ".",        "out.txt",    "book.bin"};
// Picked without looking at the board, so whether one is legal depends on what the stream has
// played so far.
const Pool MOVES = {"e4",    "e2e4", "Nf3",  "g1f3", "d4",    "e5",  "e7e5",  "Nc6",  "O-O",   "o-o",
                    "exd5",  "e8=Q", "a1a8", "Ke2",  "Qxf7#", "xx",  "0-0-0", "b1c3", "Bb5",   "Ng1",
                    "h7h8q", "e1g1", "Kxe8", "a",    "1.",    "1-0", "*",     "Pe4",  "e2-e4", "Nbd7"};
const Pool CONTROLS = {"40/5", "sd/1", "60/30/sd/30", "40/120/30", "1:30", "::", "/", "0/0", "1/1/1/1/1"};
// Besides the initial position: an empty board, a rank of nine squares, four kings a side,
// castling rights without rooks, bare separators, and a stalemate (the last one: Black's king on
// h8 is not in check and has no move).
const Pool POSITIONS = {"rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq",
                        "8/8/8/8/8/8/8/8 w",
                        "k7/8/8/8/8/8/8/K7 b",
                        "9/8 w",
                        "K7/8/8/8/8/8/8/7k w - - 0 1",
                        "KKKK/8/8/8/8/8/8/kkkk w",
                        "k7/8/8/8/8/8/8/K6R w",
                        "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR x",
                        "k7/P7/8/8/8/8/8/K7 w KQkq e3",
                        "/////////",
                        "7k/5Q2/6K1/8/8/8/8/8 b"};
// Commands that run to completion.
const Pool BATCH = {"test suite.txt",
                    "annotate bw",
                    "annotate w 2",
                    "annotate b 1-3",
                    "epdpfga in.epd out.epd",
                    "perft 3",
                    "perft 0",
                    "perft 99",
                    "bench",
                    "perf",
                    "book create game.pgn",
                    "epdpfdn in.epd out.epd",
                    "epdscor in.epd",
                    "test binary.dat"};

// All draws come from the one random_, so the order of calls is part of the result: an added draw,
// or a pool that changes its size, gives existing seeds other streams.
class Generator {
 public:
  explicit Generator(std::uint32_t seed) : random_(seed) {}

  // Gives 0 to below - 1; below must be positive, as zero would divide by zero. The remainder is
  // taken by hand because the standard fixes the numbers of mt19937 but not those of
  // uniform_int_distribution.
  int Number(int below) { return static_cast<int>(random_() % static_cast<std::uint32_t>(below)); }
  // Number(100) gives 0 to 99, so 30 is true for 0 to 29, 0 is never true and 100 always is.
  bool Chance(int percent) { return Number(100) < percent; }
  // The pool must not be empty. An entry listed twice is picked twice as often.
  const std::string& Pick(const Pool& pool) {
    return pool[static_cast<std::size_t>(Number(static_cast<int>(pool.size())))];
  }

  std::string Letters(int length) {
    std::string text;
    for (int i = 0; i < length; i++) text += static_cast<char>('a' + Number(26));
    return text;
  }
  // The bytes may include NUL and line ends, so one call can spread over several lines of the
  // stream.
  std::string Bytes(int length) {
    std::string text;
    for (int i = 0; i < length; i++) text += static_cast<char>(Number(256));
    return text;
  }
  // What separates words: mostly a blank, sometimes more or other space.
  std::string Gap() {
    switch (Number(12)) {
      case 0: return "  ";
      case 1: return "\t";
      case 2: return " \t ";
      default: return " ";
    }
  }
  std::string LineEnd() {
    // Three cases in sixteen differ from a plain line end: a carriage return, a trailing blank,
    // and an empty line that follows.
    switch (Number(16)) {
      case 0: return "\r\n";
      case 1: return " \n";
      case 2: return "\n\n";
      default: return "\n";
    }
  }
  std::string Argument() {
    switch (Number(8)) {
      case 0:
      case 1: return Pick(NUMBERS);
      case 2:
      case 3: return Pick(KEYWORDS);
      case 4: return Pick(FILES);
      case 5: return Pick(MOVES);
      case 6: return Pick(CONTROLS);
      // Half of these words have 1 to 8 letters, the others 100 to 3099.
      default: return Chance(50) ? Letters(1 + Number(8)) : Letters(100 + Number(3000));
    }
  }

  std::string Line() {
    // One draw picks the kind, and the bounds below are running totals: under 42 is a command (42
    // in 100), 42 to 56 a move (15 in 100), and 93 to 99 a batch command (7 in 100).
    int kind = Number(100);
    std::string line;
    if (kind < 42) {
      // A command with up to three arguments, carried in the word now and
      // then ("sd=4", "extension/check=0").
      line = Pick(WORDS);
      int arguments = Number(4);
      for (int i = 0; i < arguments; i++) {
        // Only the first argument can be joined to the word; later ones follow a gap.
        if (i == 0 && Chance(15))
          line.append(Chance(50) ? "=" : "/").append(Argument());
        else
          line += Gap() + Argument();
      }
    } else if (kind < 57) {
      line = Pick(MOVES);
    } else if (kind < 65) {
      static const Pool interrupts = {"?", ".", "go", "move", "exit", "back", "back 3", "?", "."};
      line = Pick(interrupts);
    } else if (kind < 72) {
      // 100 to 4099 letters, either alone or as the argument of a command. The stream test counts
      // on some line of more than 1000 characters.
      line = Letters(100 + Number(4000));
      if (Chance(30)) line = Pick(WORDS) + Gap() + line;
    } else if (kind < 79) {
      // The one source of control bytes other than tab and line ends, and of bytes from 128 up,
      // both of which the stream test looks for.
      line = Bytes(1 + Number(200));
    } else if (kind < 85) {
      line = Letters(1 + Number(10));
    } else if (kind < 90) {
      line = (Chance(70) ? "setboard " : "sb ") + Pick(POSITIONS);
    } else if (kind < 93) {
      // "xboard" and "uci" come only from here; the other modes are in WORDS as well.
      line = Pick(MODES);
      if (line == "name" || line == "read") line += Gap() + Argument();
    } else {
      // A command that runs to completion runs as long as the limits in
      // force say, and the lines typed meanwhile (the end of the input
      // included) wait for it, as they should.  A stream that asked for a
      // depth-60 test suite would ask for days of work, which is no hang:
      // such a command comes with small limits.
      line = "sd 2\nst 1\n" + Pick(BATCH);
    }
    // A batch command makes three lines in one call, and only the last gets a drawn line end.
    return line + LineEnd();
  }

 private:
  std::mt19937 random_;
};

}  // namespace

// The files a stream may name, written to the folder before the program starts. in.epd ends with a
// position of nine ranks, and cmds.txt reads itself again.
std::vector<std::pair<std::string, std::string>> StreamFiles() {
  std::string binary;
  // 4096 is 16 times 256, so each byte value occurs exactly 16 times.
  for (int i = 0; i < 4096; i++) binary += static_cast<char>((i * 7919 + 13) % 256);
  return {
      {"suite.txt",
       "title rook takes the queen\nsetboard 4k3/8/8/3q4/8/8/8/3RK3 w\nsolution Rxd5\n"
       "title mate\nsetboard 6k1/5ppp/8/8/8/8/8/R5K1 w\nsolution Ra8\nend\n"},
      {"in.epd",
       "4k3/8/8/3q4/8/8/8/3RK3 w - - bm Rxd5;\n6k1/5ppp/8/8/8/8/8/R5K1 w - - bm Ra8#;\n"
       "8/8/8/8/8/8/8/8/8 w - - bm e4;\n"},
      {"cmds.txt", "sd 2\necho from a command file\ne4\nhistory\ninput cmds.txt\n"},
      {"game.pgn", "[Event \"x\"]\n\n1. e4 e5 2. Nf3 Nc6 3. Bb5 a6 *\n"},
      {"binary.dat", binary},
  };
}

// The generator is made anew for each call, so the result depends on seed and lines alone. lines
// must be at least 1, and it bounds the calls of Line, not the line ends: with 40, count is 1 to
// 40, but a batch command or random bytes can add more.
std::string HostileStream(std::uint32_t seed, int lines) {
  Generator generator(seed);
  std::string stream;
  int count = 1 + generator.Number(lines);
  for (int i = 0; i < count; i++) stream += generator.Line();
  // The last line ends without its line end now and then.
  if (generator.Chance(10) && !stream.empty() && stream.back() == '\n') stream.pop_back();
  return stream;
}
