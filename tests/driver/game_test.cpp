// Whole games against the built program: at the console and in server mode
// through pipes, to checkmate, with the log and game files checked after;
// a game continued with "c" after the program was killed; the numbering of
// the files at start-up; the end of the input.
//
// The opponent is this test: it keeps the game on its own board (the
// program's library linked in), plays a legal move chosen by a fixed seed,
// and reads the program's replies from its output.
#include <algorithm>
#include <cstring>
#include <filesystem>
#include <random>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include "common/child.h"
#include "driver/records.h"
#include "driver/support.h"
#include "moves/moves.h"

namespace {

// The game as this side sees it.
class Referee {
 public:
  Referee() {
    InitializeChessBoard(&position[0]);
    side_ = 1;
  }
  int side() const { return side_; }
  // The legal moves of the side to move.
  std::vector<Move> LegalMoves() {
    std::vector<Move> legal;
    const BoardState& p = position[0];
    first[0] = move_list;
    Move* end = GenerateMoves(0, 1, side_, ~(side_ ? p.w_occupied : p.b_occupied), 1, move_list);
    for (Move* m = move_list; m < end; m++) {
      MakeMove(0, *m, side_);
      const BoardState& after = position[1];
      if (!Attacked(side_ ? after.white_king : after.black_king, 1, !side_)) legal.push_back(*m);
    }
    return legal;
  }
  bool InCheck() {
    const BoardState& p = position[0];
    return Attacked(side_ ? p.white_king : p.black_king, 0, !side_);
  }
  // Plays a move given in any notation the program reads; its SAN, or ""
  // when it is not legal.
  std::string Play(const std::string& text) {
    Move move = InputMove(text.c_str(), 0, side_, 1);
    if (!move) return "";
    return Play(move);
  }
  std::string PlayCoordinate(const std::string& text) {
    Move move = InputMoveICS(text.c_str(), 0, side_, 1);
    if (!move) return "";
    return Play(move);
  }
  std::string Play(Move move) {
    std::string san = OutputMove(&move, 0, side_);
    played_.push_back(san);
    MakeMoveRoot(move, side_);
    side_ = !side_;
    return san;
  }
  const std::vector<std::string>& played() const { return played_; }
  int move_number() const { return static_cast<int>(played_.size()) / 2 + 1; }

 private:
  int side_;
  std::vector<std::string> played_;
};

// The moves of a game file: ten-character slots, right-aligned.
std::vector<std::string> GameFileMoves(const std::string& text) {
  std::vector<std::string> moves;
  std::istringstream words(text);
  std::string word;
  while (words >> word) moves.push_back(word);
  return moves;
}

// The moves of a game score as "savegame" writes it: the lines after the
// title, up to the next prompt.
std::vector<std::string> ScoreMoves(const std::string& text) {
  std::vector<std::string> moves;
  std::istringstream lines(text.substr(text.find("]\n") + 2));
  std::string line;
  while (std::getline(lines, line) && !line.empty() && line.rfind("White(", 0) != 0 &&
         line.rfind("Black(", 0) != 0) {
    std::istringstream words(line);
    std::string word;
    while (words >> word)
      if (std::isalpha(static_cast<unsigned char>(word[0]))) moves.push_back(word);
  }
  return moves;
}

std::string Prompt(int white, int move_number) {
  return std::string(white ? "White(" : "Black(") + std::to_string(move_number) + "): ";
}

bool EndsWith(const std::string& text, const std::string& end) {
  return text.size() >= end.size() && text.compare(text.size() - end.size(), end.size(), end) == 0;
}

const std::vector<std::string> quiet = {"ansi=off", "alarm=off", "ponder=off", "sd=2", "verbose=0"};

// Console: the program plays Black; the test White.  The program's move
// shows as "\nBlack(n): move \n", and the next prompt follows.
TEST(Game, AtTheConsoleToCheckmate) {
  ScratchFolder folder;
  Child program(folder.path(), quiet, CONSOLE);
  Referee referee;
  std::mt19937 random(20261222);
  ASSERT_TRUE(program.WaitUntil([](const std::string& out) { return EndsWith(out, "White(1): "); }, 60));
  bool mate = false;
  for (int half_moves = 0; half_moves < 400 && !mate; half_moves += 2) {
    std::vector<Move> legal = referee.LegalMoves();
    ASSERT_FALSE(legal.empty()) << "the test's side has no move (stalemate)";
    std::string ours = referee.Play(legal[random() % legal.size()]);
    std::size_t from = program.output().size();
    program.Write(ours + "\n");
    // Black answers at this move number, and then it is White's turn at the
    // next; when Black has no move the game is over and Black stays to move.
    int n = referee.move_number();
    ASSERT_TRUE(program.WaitUntil(
        [&](const std::string& out) {
          return EndsWith(out, Prompt(1, n + 1)) || (EndsWith(out, "checkmate\n" + Prompt(0, n)));
        },
        60))
        << program.Since(from);
    std::string reply = program.Since(from);
    std::smatch m;
    static const std::regex shown(R"(\nBlack\((\d+)\): (\S+) \n)");
    if (!std::regex_search(reply, m, shown)) {
      // No answer: the test's move mated the program.
      EXPECT_NE(reply.find("checkmate\n"), std::string::npos) << reply;
      EXPECT_TRUE(referee.LegalMoves().empty() && referee.InCheck()) << reply;
      mate = true;
      break;
    }
    EXPECT_EQ(std::stoi(m[1]), n);
    ASSERT_NE(referee.Play(m[2].str()), "") << "the program played " << m[2];
    if (reply.find("checkmate\n") != std::string::npos) {
      EXPECT_TRUE(referee.LegalMoves().empty() && referee.InCheck()) << reply;
      mate = true;
    }
  }
  ASSERT_TRUE(mate) << "no checkmate in 200 moves";
  RecordProperty("half_moves", static_cast<int>(referee.played().size()));
  program.Write("quit\n");
  EXPECT_EQ(program.Finish(), 0);
  EXPECT_TRUE(EndsWith(program.output(), "execution complete.\n"));
  // The game file holds every half-move in its slot, and nothing else.
  std::string game = FileText(folder.File("game.001"));
  EXPECT_EQ(GameFileMoves(game), referee.played());
  EXPECT_EQ(game.size(), 10 * referee.played().size() + 1);
  for (std::size_t k = 0; k < referee.played().size(); k++) {
    std::string slot = game.substr(10 * k, 10);
    EXPECT_EQ(slot, std::string(10 - referee.played()[k].size(), ' ') + referee.played()[k]) << k;
  }
  // The log holds the typed moves, the replies, a board after every reply,
  // and the last words.
  std::string log = FileText(folder.File("log.001"));
  EXPECT_NE(log.find("White(1): " + referee.played()[0] + "\n"), std::string::npos);
  EXPECT_NE(log.find("Black(1): " + referee.played()[1] + " "), std::string::npos);
  EXPECT_NE(log.find("         a   b   c   d   e   f   g   h\n"), std::string::npos);
  EXPECT_NE(log.find("checkmate\n"), std::string::npos);
  EXPECT_TRUE(EndsWith(log, "execution complete.\n"));
}

// Server mode: moves in coordinate notation, echoed as "n. move", replies as
// "n. ... move", no prompts.
TEST(Game, InServerModeToCheckmate) {
  ScratchFolder folder;
  std::vector<std::string> arguments = {"ics", "ponder=off", "sd=2"};
  Child program(folder.path(), arguments, CONSOLE);
  // The arguments are done when the last one has answered.
  ASSERT_TRUE(program.WaitFor("search depth set to 2.\n", program.size(), 60));
  Referee referee;
  std::mt19937 random(7);
  std::string first_move;
  bool mate = false;
  for (int half_moves = 0; half_moves < 400 && !mate; half_moves += 2) {
    std::vector<Move> legal = referee.LegalMoves();
    ASSERT_FALSE(legal.empty()) << "the test's side has no move (stalemate)";
    Move move = legal[random() % legal.size()];
    std::string coordinate = OutputMoveICS(&move);
    if (first_move.empty()) first_move = coordinate;
    int n = referee.move_number();
    referee.Play(move);
    std::size_t from = program.output().size();
    program.Write(coordinate + "\n");
    std::string echo = std::to_string(n) + ". " + coordinate + "\n";
    static const std::regex reply_line(R"((\d+)\. \.\.\. (\S+)\n)");
    ASSERT_TRUE(program.WaitUntil(
        [&](const std::string& out) {
          std::string since = out.substr(from);
          return std::regex_search(since, reply_line) || since.find("mates\n") != std::string::npos;
        },
        60))
        << program.Since(from);
    // A mate is followed by the line that names the winner.
    if (program.Since(from).find("checkmate\n") != std::string::npos) {
      ASSERT_TRUE(program.WaitUntil(
          [&](const std::string& out) { return out.find("mates\n", from) != std::string::npos; }, 60));
    }
    std::string reply = program.Since(from);
    EXPECT_EQ(reply.rfind(echo, 0), 0u) << reply;
    std::smatch m;
    if (!std::regex_search(reply, m, reply_line)) {
      // The test mated the program.
      EXPECT_NE(reply.find("checkmate\nWhite mates\n"), std::string::npos) << reply;
      mate = true;
      break;
    }
    EXPECT_EQ(std::stoi(m[1]), n);
    ASSERT_NE(referee.PlayCoordinate(m[2].str()), "") << "the program played " << m[2];
    if (reply.find("checkmate\n") != std::string::npos) {
      EXPECT_NE(reply.find("checkmate\nBlack mates\n"), std::string::npos) << reply;
      EXPECT_TRUE(referee.LegalMoves().empty() && referee.InCheck());
      mate = true;
    }
  }
  ASSERT_TRUE(mate) << "no checkmate in 200 moves";
  RecordProperty("half_moves", static_cast<int>(referee.played().size()));
  program.Write("quit\n");
  EXPECT_EQ(program.Finish(), 0);
  EXPECT_EQ(GameFileMoves(FileText(folder.File("game.001"))), referee.played());
  std::string log = FileText(folder.File("log.001"));
  // The server's lines reach the log; the program's moves too.
  EXPECT_NE(log.find("White(1): " + first_move + "\n"), std::string::npos);
  EXPECT_NE(log.find("Black(1): " + referee.played()[1] + "\n"), std::string::npos);
}

// After the program is killed, "c" replays the game file to the position it
// had reached.
TEST(Game, ContinuedAfterTheProgramWasKilled) {
  ScratchFolder folder;
  Referee referee;
  std::mt19937 random(99);
  std::vector<std::string> before_kill;
  {
    Child program(folder.path(), quiet, CONSOLE);
    ASSERT_TRUE(program.WaitUntil([](const std::string& out) { return EndsWith(out, "White(1): "); }, 60));
    for (int i = 0; i < 6; i++) {
      std::vector<Move> legal = referee.LegalMoves();
      std::string ours = referee.Play(legal[random() % legal.size()]);
      std::size_t from = program.output().size();
      program.Write(ours + "\n");
      std::string next_prompt = Prompt(1, referee.move_number() + 1);
      ASSERT_TRUE(program.WaitUntil([&](const std::string& out) { return EndsWith(out, next_prompt); }, 60));
      std::smatch m;
      std::string reply = program.Since(from);
      static const std::regex shown(R"(\nBlack\((\d+)\): (\S+) \n)");
      ASSERT_TRUE(std::regex_search(reply, m, shown)) << reply;
      ASSERT_NE(referee.Play(m[2].str()), "");
    }
    before_kill = referee.played();
    // One more move sent, and the program killed while it may be thinking.
    std::vector<Move> legal = referee.LegalMoves();
    referee.Play(legal[random() % legal.size()]);
    program.Write(referee.played().back() + "\n");
    program.Kill();
  }
  std::vector<std::string> arguments = {"c", "ansi=off", "ponder=off", "verbose=0"};
  Child program(folder.path(), arguments, CONSOLE);
  program.Write("savegame\nquit\n");
  EXPECT_EQ(program.Finish(), 0);
  std::string out = program.output();
  std::size_t score = out.find("[ ");
  ASSERT_NE(score, std::string::npos) << out;
  std::vector<std::string> replayed = ScoreMoves(out.substr(score));
  // Everything played before the kill is there; the move sent just before it
  // and the program's answer may be there as well.
  ASSERT_GE(replayed.size(), before_kill.size()) << out;
  ASSERT_LE(replayed.size(), before_kill.size() + 2) << out;
  EXPECT_TRUE(std::equal(before_kill.begin(), before_kill.end(), replayed.begin())) << out;
  if (replayed.size() > before_kill.size()) {
    EXPECT_EQ(replayed[before_kill.size()], referee.played().back());
  }
  // Both files were reopened, not replaced by new ones.
  EXPECT_FALSE(FileExists(folder.File("log.002")));
  EXPECT_FALSE(FileExists(folder.File("game.002")));
}

TEST(StartUp, TheFirstFreeNumberNamesTheFiles) {
  ScratchFolder folder;
  for (const char* name : {"log.001", "log.002", "log.003", "log.004"}) folder.Create(name, "old\n");
  int status = 0;
  RunAtConsole(folder.path(), {}, "quit\n", &status);
  EXPECT_EQ(status, 0);
  EXPECT_TRUE(FileExists(folder.File("log.005")));
  EXPECT_TRUE(FileExists(folder.File("game.005")));
  EXPECT_EQ(FileText(folder.File("log.004")), "old\n");
  // A game file without its log keeps its number taken too.
  folder.Create("game.006", "kept\n");
  RunAtConsole(folder.path(), {}, "quit\n", &status);
  EXPECT_TRUE(FileExists(folder.File("log.007")));
  EXPECT_EQ(FileText(folder.File("game.006")), "kept\n");
}

TEST(StartUp, WithEveryNumberTakenTheProgramRunsWithoutALog) {
  ScratchFolder folder;
  for (int id = 1; id <= max_log_id; id++) {
    char name[32];
    std::snprintf(name, sizeof name, "log.%03d", id);
    folder.Create(name, "taken\n");
  }
  int status = 0;
  std::string out = RunAtConsole(folder.path(), {"sd=2", "ponder=off"}, "e4\nquit\n", &status);
  EXPECT_EQ(status, 0);
  EXPECT_NE(out.find("all log numbers 1-299 are in use; no log or game file is written.\n"),
            std::string::npos);
  EXPECT_FALSE(FileExists(folder.File("log.300")));
  EXPECT_FALSE(FileExists(folder.File("game.001")));
  EXPECT_EQ(FileText(folder.File("log.001")), "taken\n");
}

TEST(StartUp, ContinuingTheNewestGame) {
  ScratchFolder folder;
  folder.Create("log.001", "first\n");
  folder.Create("game.001", "        d4 ");
  folder.Create("log.002", "second\n");
  folder.Create("game.002", "        c4 ");
  folder.Create("log.003", "third\n");
  folder.Create("game.003", "        e4        c5 ");
  int status = 0;
  std::string out = RunAtConsole(folder.path(), {"c"}, "history\nquit\n", &status);
  EXPECT_EQ(status, 0);
  EXPECT_NE(out.find("e4 c5 \n"), std::string::npos) << out;
  EXPECT_NE(out.find("White(2):     white       black\n  1  e4          c5        \n"), std::string::npos)
      << out;
  // The log goes on after what it held.
  EXPECT_EQ(FileText(folder.File("log.003")).rfind("third\n", 0), 0u);
  EXPECT_FALSE(FileExists(folder.File("log.004")));
}

TEST(StartUp, TheEndOfTheInputEndsTheProgramAsQuitDoes) {
  ScratchFolder folder;
  int status = 0;
  std::string out = RunAtConsole(folder.path(), {}, "sd 2\n", &status, 30);
  EXPECT_EQ(status, 0);
  EXPECT_TRUE(EndsWith(out, "White(1): execution complete.\n")) << out;
}

TEST(StartUp, AtTheEndOfACommandFileTheKeyboardTakesOver) {
  ScratchFolder folder;
  folder.Create("commands", "sd 3\nd");
  int status = 0;
  std::string out = RunAtConsole(folder.path(), {"input=commands"}, "sd 4\nquit\n", &status, 30);
  EXPECT_EQ(status, 0);
  std::size_t three = out.find("search depth set to 3.\n");
  std::size_t board = out.find("       +---+");
  std::size_t four = out.find("search depth set to 4.\n");
  ASSERT_NE(three, std::string::npos) << out;
  ASSERT_NE(four, std::string::npos) << out;
  EXPECT_LT(three, board);
  EXPECT_LT(board, four);
}

}  // namespace

namespace {

// Légal's mate: 1. Nf6+ gxf6 2. Bxf7#.  The program announces the mate in
// two, plays it, and reports its search to the server as asked.
TEST(Game, AMateIsAnnouncedAndTheSearchWhispered) {
  ScratchFolder folder;
  std::vector<std::string> arguments = {"ics", "ponder=off", "sd=4", "verbose=1", "whisper=2"};
  Child program(folder.path(), arguments, CONSOLE);
  program.Write("setboard r2qkb1r/pp2nppp/3p4/2pNN1B1/2BnP3/3P4/PPP2PPP/R2bK2R w KQkq\ngo\n");
  ASSERT_TRUE(program.WaitFor("whisper pv:", program.size(), 60)) << program.output();
  std::string out = program.output();
  EXPECT_NE(out.find("\nPellik will mate in 2 moves.\n\n"), std::string::npos) << out;
  EXPECT_NE(out.find("1. ... d5f6\n"), std::string::npos) << out;
  static const std::regex statistics(
      R"(whisper depth:\d+  score:   Mat02  nodes:\d+  nps:\d+  cpu:\d+%\nwhisper pv:)");
  EXPECT_TRUE(std::regex_search(out, statistics)) << out;
  std::size_t from = program.output().size();
  program.Write("g7f6\n");
  ASSERT_TRUE(program.WaitFor("White mates\n", program.size(), 60)) << program.Since(from);
  std::string mate = program.Since(from);
  EXPECT_NE(mate.find("2. ... c4f7\ncheckmate\nWhite mates\n"), std::string::npos) << mate;
  program.Write("quit\n");
  EXPECT_EQ(program.Finish(), 0);
}

// The third time the same position arises, the game is drawn (counted from
// the position after the last pawn move).
TEST(Game, ADrawByRepetitionIsReported) {
  ScratchFolder folder;
  int status = 0;
  std::string out =
      RunAtConsole(folder.path(), {"ics", "force"},
                   "e2e4\ne7e5\ng1f3\ng8f6\nf3g1\nf6g8\ng1f3\ng8f6\nf3g1\nf6g8\nquit\n", &status);
  EXPECT_EQ(status, 0);
  EXPECT_NE(out.find("5. f6g8\ngame is a draw by repetition.\n"), std::string::npos) << out;
  EXPECT_EQ(out.find("game is a draw by repetition.\n"), out.rfind("game is a draw by repetition.\n")) << out;
}

// Files that cannot be created are reported; the game goes on, recorded for
// this run only.
TEST(StartUp, LogAndGameFilesThatCannotBeCreated) {
  ScratchFolder folder;
  std::filesystem::create_symlink("/nonexistent/folder/log", folder.File("log.001"));
  std::filesystem::create_symlink("/nonexistent/folder/game", folder.File("game.001"));
  int status = 0;
  std::string out = RunAtConsole(folder.path(), {"ics", "force"}, "e2e4\ne7e5\nhistory\nquit\n", &status);
  EXPECT_EQ(status, 0);
  EXPECT_NE(out.find("unable to open log file ./log.001.\n"), std::string::npos) << out;
  EXPECT_NE(out.find("unable to open game file ./game.001.\n"), std::string::npos) << out;
  EXPECT_NE(out.find("  1  e4          e5        \n"), std::string::npos) << out;
}

// The last board "d" showed.
std::string LastBoard(const std::string& out) {
  std::size_t top = out.rfind("    8  |");
  if (top == std::string::npos) return "";
  std::size_t bottom = out.find("a   b", top);
  return out.substr(top, bottom == std::string::npos ? std::string::npos : bottom - top);
}

// A game that began from a set-up position is continued from it, with every
// move played since: by "setboard", by "edit", and with Black to move first.
// A game the program loses or draws on the board is over: no side moves
// again, and every record ends with the mate or stalemate and its result.
TEST(Game, AGameLostOnTheBoardTakesNoFurtherMove) {
  struct Case {
    const char* name;
    const char* setup;
    const char* move;
    const char* over;
    const char* fen;
    const char* movetext;
    const char* result;
  } cases[] = {
      {"checkmate", "6k1/5ppp/8/8/8/8/5PPP/R5K1 w", "Ra8", "checkmate",
       "R5k1/5ppp/8/8/8/8/5PPP/6K1 b - - 1 1", "1. Ra8# 1-0", "1-0"},
      {"stalemate", "7k/8/6Q1/8/8/8/8/K7 w", "Qf7", "stalemate", "7k/5Q2/8/8/8/8/8/K7 b - - 1 1",
       "1. Qf7 1/2-1/2", "1/2-1/2"},
  };
  for (const Case& c : cases) {
    ScratchFolder folder;
    int status = 0;
    const std::string script = std::string("setboard ") + c.setup + "\n" + c.move +
                               "\nKb1\nKf1\ngo\nhistory\nfen\npgn out.pgn\nquit\n";
    std::string out =
        RunAtConsole(folder.path(), {"sd=2", "ansi=off", "ponder=off", "verbose=0"}, script, &status);
    EXPECT_EQ(status, 0) << c.name;
    // Neither side's move, nor "go", is taken after the end.
    const std::string over = std::string("the game is over (") + c.over + "); \"new\" starts a new game.\n";
    std::size_t said = 0;
    for (std::size_t at = out.find(over); at != std::string::npos; at = out.find(over, at + 1)) said++;
    EXPECT_EQ(said, 3u) << c.name << "\n" << out;
    EXPECT_NE(out.find("Black(1):     white       black\n  1  " + std::string(c.move)), std::string::npos)
        << out;
    EXPECT_NE(out.find(std::string("Black(1): ") + c.fen + "\n"), std::string::npos) << out;
    std::string pgn = FileText(folder.File("out.pgn"));
    EXPECT_NE(pgn.find(std::string("[Result \"") + c.result + "\"]"), std::string::npos) << pgn;
    EXPECT_NE(pgn.find(std::string("[FEN \"") + c.setup + " - - 0 1\"]"), std::string::npos) << pgn;
    EXPECT_NE(pgn.find(std::string("\n") + c.movetext + "\n"), std::string::npos) << pgn;
    EXPECT_NE(pgn.find("[White \"human\"]\n[Black \"Pellik\"]"), std::string::npos) << pgn;
    // Continued, the game stands where it ended.
    std::string again = RunAtConsole(folder.path(), {"c", "ansi=off", "ponder=off"}, "fen\nquit\n", &status);
    EXPECT_NE(again.find(c.fen), std::string::npos) << again;
  }
}

TEST(Game, ContinuedFromASetUpPosition) {
  struct Case {
    const char* name;
    const char* setup;
    const char* moves;
  } cases[] = {
      {"setboard", "setboard 7k/8/6K1/8/8/8/8/R7 w\n", "Kf6\n"},
      {"black to move", "setboard r3k3/8/8/8/8/8/8/4K3 b q\n", "go\nKe2\n"},
      {"edit", "edit\n# Kg6 Ra1 c Kh8 .\n", "Kf6\n"},
  };
  for (const Case& c : cases) {
    ScratchFolder folder;
    int status = 0;
    std::string first = RunAtConsole(folder.path(), {"sd=1", "ansi=off", "ponder=off"},
                                     std::string(c.setup) + c.moves + "d\nhistory\nquit\n", &status);
    EXPECT_EQ(status, 0) << c.name;
    std::string again =
        RunAtConsole(folder.path(), {"c", "sd=1", "ansi=off", "ponder=off"}, "d\nhistory\nquit\n", &status);
    EXPECT_EQ(status, 0) << c.name;
    EXPECT_EQ(again.find("ERROR"), std::string::npos) << again;
    ASSERT_NE(LastBoard(first), "") << first;
    EXPECT_EQ(LastBoard(again), LastBoard(first)) << c.name << "\n" << first << "\n" << again;
    std::size_t listed = first.rfind("    white       black\n");
    ASSERT_NE(listed, std::string::npos) << first;
    std::string game = first.substr(listed, first.find("quit", listed) - listed);
    EXPECT_NE(again.find(game.substr(0, game.rfind('\n') + 1)), std::string::npos) << first << "\n" << again;
  }
}

// Whatever commands made the game, "c" continues it from exactly where it
// stood: the side to move changed without a move, the move number reset,
// moves replaced, a position set up, moves typed after "read".
TEST(Game, EveryRecordReplaysToTheGameItRecords) {
  const std::vector<std::string> arguments = {"sd=1", "ansi=off", "ponder=off", "verbose=0"};
  struct Case {
    const char* name;
    const char* script;
  } cases[] = {
      {"black in the middle of the game", "d4\nblack\nc5\n"},
      {"black then white", "e4\nblack\nwhite\n"},
      {"black at the start", "black\ne5\n"},
      {"reset 0", "e4\nreset 0\nd4\n"},
      {"reset 0 then back", "e4\nreset 0\nNf3\nreset 1\n"},
      {"force", "e4\nforce d4\n"},
      {"read from the keyboard", "e4\nread\nNf3 d5 exit\n"},
      {"setboard", "setboard 4k3/8/8/8/8/8/4P3/4K3 w - - 7 40\nKd2\n"},
      {"setboard then black", "setboard 4k3/8/8/8/8/8/4P3/4K3 w - - 7 40\nblack\nKd7\n"},
      {"pondering", "ponder on\ne4\nd4\n"},
  };
  for (const Case& c : cases) {
    ScratchFolder folder;
    int status = 0;
    std::string first =
        RunAtConsole(folder.path(), arguments, std::string(c.script) + "fen\nquit\n", &status);
    EXPECT_EQ(status, 0) << c.name;
    const std::string before = LastFen(first);
    ASSERT_NE(before, "") << c.name << "\n" << first;
    std::string again = RunAtConsole(folder.path(), {"c", "ansi=off", "ponder=off"}, "fen\nquit\n", &status);
    EXPECT_EQ(again.find("ERROR"), std::string::npos) << c.name << "\n" << again;
    EXPECT_EQ(LastFen(again), before) << c.name << "\n" << FileText(folder.File("game.001"));
  }
}

// Stopped at any moment, the program leaves a record of a game really
// played: killed at the prompt of "force", the game keeps the move it was
// about to replace; killed while moves are typed after "read", the record
// holds the new game so far and nothing of the old one.
TEST(Game, AKilledProgramLeavesARecordOfAGameReallyPlayed) {
  const std::vector<std::string> arguments = {"sd=1", "ansi=off", "ponder=off", "verbose=0"};
  {
    ScratchFolder folder;
    Child program(folder.path(), arguments, CONSOLE);
    program.Write("e4\nfen\n");
    ASSERT_TRUE(program.WaitUntil([](const std::string& out) { return !LastFen(out).empty(); }, 60));
    const std::string before = LastFen(program.output());
    program.Write("force\n");
    ASSERT_TRUE(program.WaitFor("force.Black(1): ", 0, 60).found) << program.output();
    program.Kill();
    int status = 0;
    std::string again = RunAtConsole(folder.path(), {"c", "ansi=off", "ponder=off"}, "fen\nquit\n", &status);
    EXPECT_EQ(LastFen(again), before) << again;
  }
  {
    ScratchFolder folder;
    Child program(folder.path(), arguments, CONSOLE);
    program.Write("Nf3\nd4\nfen\n");
    ASSERT_TRUE(program.WaitUntil([](const std::string& out) { return !LastFen(out).empty(); }, 60));
    program.Write("read\ne4 e5\n");
    ASSERT_TRUE(program.WaitFor("read.White(2): ", 0, 60).found) << program.output();
    program.Kill();
    EXPECT_EQ(GameFileMoves(FileText(folder.File("game.001"))), (std::vector<std::string>{"e4", "e5"}));
    int status = 0;
    std::string again = RunAtConsole(folder.path(), {"c", "ansi=off", "ponder=off"}, "fen\nquit\n", &status);
    EXPECT_EQ(LastFen(again), "rnbqkbnr/pppp1ppp/8/4p3/4P3/8/PPPP1PPP/RNBQKBNR w KQkq - 0 2") << again;
  }
}

}  // namespace
