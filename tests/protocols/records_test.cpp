// The files of a front end's games, over many games in one process as a
// match runner plays them: none with the defaults; with the Log option on, a
// log and a game file for every game, each holding that game; and a log
// that stops at its limit, saying so, while the next game logs afresh.
#include <dirent.h>
#include <gtest/gtest.h>

#include <cstdio>
#include <ostream>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "common/cases.h"
#include "engine.h"

namespace {

constexpr int GAMES = 20;
// Half-moves a game: the front end's first move, then the engine's replies.
constexpr int HALF_MOVES = 8;

std::set<std::string> FolderEntries(const std::string& folder) {
  std::set<std::string> names;
  if (DIR* dir = opendir(folder.c_str())) {
    while (dirent* entry = readdir(dir)) {
      std::string name = entry->d_name;
      if (name != "." && name != "..") names.insert(name);
    }
    closedir(dir);
  }
  return names;
}

std::string Numbered(const char* kind, int id) {
  char name[32];
  std::snprintf(name, sizeof name, "%s.%03d", kind, id);
  return name;
}

std::vector<std::string> Words(const std::string& text) {
  std::istringstream in(text);
  std::vector<std::string> words;
  for (std::string word; in >> word;) words.push_back(word);
  return words;
}

// How a front end plays its games.
enum class Runner { uci_announced, uci_unannounced, xboard };

struct Played {
  std::vector<std::vector<std::string>> games;  // the moves of every game, in coordinates
  bool ok = true;
};

// Plays GAMES games: game i begins with the i-th legal first move (White
// has exactly twenty), the engine plays both sides after it at depth 1.
Played PlayGames(Engine& engine, Runner runner, const std::vector<std::string>& options) {
  Played played;
  RefereeStart();
  const std::vector<std::string> first_moves = RefereeMoves();
  EXPECT_EQ(static_cast<int>(first_moves.size()), GAMES);
  if (runner == Runner::xboard) {
    engine.WriteLine("xboard");
    engine.WriteLine("protover 2");
    if (!engine.ReadUntilPrefix("feature done=1", nullptr, 30)) played.ok = false;
  } else {
    engine.WriteLine("uci");
    if (!engine.ReadUntilPrefix("uciok", nullptr, 30)) played.ok = false;
  }
  for (const std::string& option : options) engine.WriteLine(option);
  for (int game = 0; game < GAMES && played.ok; game++) {
    std::vector<std::string> moves = {first_moves[game]};
    if (runner == Runner::xboard) {
      engine.WriteLine("new");
      engine.WriteLine("sd 1");
      engine.WriteLine("usermove " + moves[0]);
    } else if (runner == Runner::uci_announced) {
      engine.WriteLine("ucinewgame");
    }
    while (static_cast<int>(moves.size()) < HALF_MOVES) {
      std::string line;
      if (runner == Runner::xboard) {
        if (moves.size() > 1) engine.WriteLine("go");
        if (!engine.ReadUntilPrefix("move ", &line, 30)) break;
        moves.push_back(Word(line, "move"));
      } else {
        std::string position = "position startpos moves";
        for (const std::string& move : moves) position += " " + move;
        engine.WriteLine(position);
        engine.WriteLine("go depth 1");
        if (!engine.ReadUntilPrefix("bestmove ", &line, 30)) break;
        moves.push_back(Word(line, "bestmove"));
      }
    }
    if (static_cast<int>(moves.size()) != HALF_MOVES) played.ok = false;
    played.games.push_back(moves);
  }
  engine.WriteLine(runner == Runner::xboard ? "ping 9" : "isready");
  if (!engine.ReadUntilPrefix(runner == Runner::xboard ? "pong 9" : "readyok", nullptr, 30))
    played.ok = false;
  engine.WriteLine("quit");
  EXPECT_EQ(engine.Finish(30), 0);
  return played;
}

// A line a front end expects from the program.
bool ProtocolLine(const std::string& line, bool xboard) {
  if (line.empty()) return true;
  if (xboard)
    return StartsWith(line, "feature ") || StartsWith(line, "move ") || StartsWith(line, "pong ") ||
           StartsWith(line, "# ");
  return StartsWith(line, "id ") || StartsWith(line, "option name ") || line == "uciok" ||
         line == "readyok" || StartsWith(line, "info ") || StartsWith(line, "bestmove ");
}

struct RecordsCase {
  const char* name;
  Runner runner;
  std::vector<std::string> arguments;
  std::vector<std::string> options;  // sent after the handshake
  bool files;                        // a log and a game file per game, else none
};

std::vector<RecordsCase> RecordsCases() {
  return {
      {"uci_defaults", Runner::uci_announced, {"uci"}, {}, false},
      {"uci_log_off", Runner::uci_announced, {"uci"}, {"setoption name Log value false"}, false},
      {"uci_log_on", Runner::uci_announced, {"uci"}, {"setoption name Log value true"}, true},
      // A runner that never says "ucinewgame": a position of another game
      // still begins that game's own files.
      {"uci_log_on_unannounced", Runner::uci_unannounced, {"uci"}, {"setoption name Log value true"}, true},
      // The handshake switches the mode of a program started at the console.
      {"uci_handshake_defaults", Runner::uci_announced, {}, {}, false},
      {"xboard_defaults", Runner::xboard, {"xboard"}, {}, false},
      {"xboard_log_on", Runner::xboard, {"xboard"}, {"option Log=1"}, true},
      {"xboard_handshake_defaults", Runner::xboard, {}, {}, false},
  };
}

class ProtocolRecords : public ::testing::TestWithParam<RecordsCase> {};

TEST_P(ProtocolRecords, NoneByDefaultAPairAGameWhenAsked) {
  const RecordsCase& c = GetParam();
  Engine engine(c.arguments);
  Played played = PlayGames(engine, c.runner, c.options);
  ASSERT_TRUE(played.ok) << engine.output();
  ASSERT_EQ(static_cast<int>(played.games.size()), GAMES);
  std::set<std::string> expected;
  if (c.files) {
    for (int id = 1; id <= GAMES; id++) {
      expected.insert(Numbered("log", id));
      expected.insert(Numbered("game", id));
    }
  }
  EXPECT_EQ(FolderEntries(engine.folder()), expected);
  // Started for a front end, the program writes nothing but the protocol
  // (a book it cannot find is told on its error output).
  if (!c.arguments.empty()) {
    std::istringstream output(engine.output());
    for (std::string line; std::getline(output, line);)
      EXPECT_TRUE(ProtocolLine(line, c.runner == Runner::xboard)) << line;
  }
  if (!c.files) return;
  for (int game = 0; game < GAMES; game++) {
    const std::vector<std::string>& moves = played.games[game];
    // The game file holds this game's moves, the last one included; the log
    // has the front end's lines of this game and of no other.
    std::vector<std::string> recorded = Words(engine.File(Numbered("game", game + 1)));
    EXPECT_EQ(static_cast<int>(recorded.size()), HALF_MOVES - (c.runner == Runner::xboard ? 0 : 1))
        << Numbered("game", game + 1);
    std::string log = engine.File(Numbered("log", game + 1));
    EXPECT_NE(log.find(c.runner == Runner::xboard ? "< usermove " + moves[0] : " " + moves[0] + " "),
              std::string::npos)
        << Numbered("log", game + 1);
    // (A runner that never says "ucinewgame" sends the next game's first
    // position before the program can know that it begins another game:
    // that one line is in both logs, but no later one.)
    const std::string& next_first = played.games[(game + 1) % GAMES][0];
    EXPECT_EQ(log.find(c.runner == Runner::xboard ? "< usermove " + next_first : "moves " + next_first + " "),
              std::string::npos)
        << Numbered("log", game + 1);
  }
}

void PrintTo(const RecordsCase& c, std::ostream* out) { *out << c.name; }

INSTANTIATE_TEST_SUITE_P(Runners, ProtocolRecords, ::testing::ValuesIn(RecordsCases()), CaseName());

}  // namespace

namespace {

// The folder of the files is the one Log Folder names (the working folder
// keeps nothing); a name too long for it is refused and changes nothing.
TEST(ProtocolRecordFolder, FilesGoWhereTheOptionSays) {
  for (bool uci : {true, false}) {
    TempFolder elsewhere;
    Engine engine(std::vector<std::string>{uci ? "uci" : "xboard"});
    const std::string too_long(2000, 'x');
    if (uci) {
      ASSERT_TRUE(Greet(engine, "uci"));
      for (const std::string& line : {std::string("setoption name Log value true"),
                                      "setoption name Log Folder value " + elsewhere.path(),
                                      "setoption name Log Folder value " + too_long})
        engine.WriteLine(line);
      ASSERT_TRUE(engine.ReadUntilPrefix("info string error: Log Folder is too long", nullptr, 30));
      for (const char* line : {"ucinewgame", "position startpos moves e2e4", "go depth 1"})
        engine.WriteLine(line);
      ASSERT_TRUE(engine.ReadUntilPrefix("bestmove ", nullptr, 30));
    } else {
      ASSERT_TRUE(Greet(engine, "xboard"));
      for (const std::string& line : {std::string("option Log=1"), "option Log Folder=" + elsewhere.path(),
                                      "option Log Folder=" + too_long})
        engine.WriteLine(line);
      ASSERT_TRUE(engine.ReadUntilPrefix("Error (bad option value): option Log Folder=xxx", nullptr, 30));
      for (const char* line : {"new", "sd 1", "usermove e2e4"}) engine.WriteLine(line);
      ASSERT_TRUE(engine.ReadUntilPrefix("move ", nullptr, 30));
    }
    engine.WriteLine("quit");
    EXPECT_EQ(engine.Finish(30), 0);
    EXPECT_EQ(FolderEntries(engine.folder()), std::set<std::string>{}) << (uci ? "uci" : "xboard");
    EXPECT_EQ(FolderEntries(elsewhere.path()), (std::set<std::string>{"game.001", "log.001"}))
        << (uci ? "uci" : "xboard");
    EXPECT_EQ(Words(elsewhere.Read("game.001")).front(), "e4");
  }
}

// The option takes effect from the next game: a game under way when it is
// turned on gets no files (they would lack its first moves), the next one
// does; one under way when it is turned off keeps its files to its end.  A
// game without a move yet is as good as the next one.
TEST(ProtocolRecordFolder, TheOptionActsFromTheNextGame) {
  Engine engine(std::vector<std::string>{"xboard"});
  ASSERT_TRUE(Greet(engine, "xboard"));
  for (const char* line : {"new", "force", "usermove e2e4", "option Log=1", "usermove e7e5", "ping 1"})
    engine.WriteLine(line);
  ASSERT_TRUE(engine.ReadUntilPrefix("pong 1", nullptr, 30));
  EXPECT_EQ(FolderEntries(engine.folder()), std::set<std::string>{});
  for (const char* line : {"new", "force", "usermove d2d4", "option Log=0", "usermove d7d5", "new", "force",
                           "usermove c2c4", "ping 2"})
    engine.WriteLine(line);
  ASSERT_TRUE(engine.ReadUntilPrefix("pong 2", nullptr, 30));
  engine.WriteLine("quit");
  EXPECT_EQ(engine.Finish(30), 0);
  EXPECT_EQ(FolderEntries(engine.folder()), (std::set<std::string>{"game.001", "log.001"}));
  EXPECT_EQ(Words(engine.File("game.001")), (std::vector<std::string>{"d4", "d5"}));
}

TEST(ProtocolRecordFolder, OnBeforeTheFirstMoveActsAtOnce) {
  Engine engine(std::vector<std::string>{"uci"});
  ASSERT_TRUE(Greet(engine, "uci"));
  for (const char* line : {"position startpos", "setoption name Log value true", "go depth 1"})
    engine.WriteLine(line);
  ASSERT_TRUE(engine.ReadUntilPrefix("bestmove ", nullptr, 30));
  engine.WriteLine("quit");
  EXPECT_EQ(engine.Finish(30), 0);
  EXPECT_EQ(FolderEntries(engine.folder()), (std::set<std::string>{"game.001", "log.001"}));
  EXPECT_NE(engine.File("log.001").find("> bestmove "), std::string::npos);
}

}  // namespace
