// The "pgn" command: the game in portable game notation, with the seven
// tags, the moves in standard algebraic notation and the result, added at
// the end of a file.  pgn-extract, an independent PGN reader, must read what
// it writes without a complaint and reach the position the program stands in.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include "common/game.h"
#include "driver/command.h"
#include "driver/fen.h"
#include "driver/support.h"

namespace {

// Blanks the opponent's name before a test and puts it back after, since DriverTest does not save
// it. With the name empty, the tags are expected to call the opponent "human".
class PgnTest : public DriverTest {
 protected:
  void SetUp() override {
    DriverTest::SetUp();
    std::snprintf(saved_name_, sizeof saved_name_, "%s", opponents_name);
    opponents_name[0] = 0;
  }
  void TearDown() override {
    std::snprintf(opponents_name, sizeof opponents_name, "%s", saved_name_);
    DriverTest::TearDown();
  }
  // Sets up a position as "setboard" does at move `number`.
  void SetUp(const std::string& text, int number) {
    // Set before the command runs, because the game's FEN tag must carry this number: 30 ends up
    // as "- 0 30".
    move_number = number;
    // The text stands for the rest of the typed line, so it starts with a blank and ends with a
    // line end. The old input comes back when `typed` goes out of scope.
    CommandInput typed(" " + text + "\n");
    int result = 0;
    RunOption("setboard", &result);
    ASSERT_EQ(result, 1);
  }
  // Runs "pgn" on `file` and returns what it printed.
  std::string Pgn(const std::string& file) {
    // The name travels in the word itself, so no command input has to be set up here.
    const std::string word = "pgn=" + file;
    int result = 0;
    std::string out = RunOption(word.c_str(), &result);
    EXPECT_EQ(result, 1);
    return out;
  }

 private:
  // As large as the name it holds, so the copy is not cut short.
  char saved_name_[sizeof opponents_name] = "";
};

std::vector<std::string> Lines(const std::string& text) {
  std::vector<std::string> lines;
  std::istringstream in(text);
  std::string line;
  while (std::getline(in, line)) lines.push_back(line);
  return lines;
}

// The tag lines of a game, and the movetext joined into one line.
struct ParsedGame {
  std::vector<std::string> tags;
  std::string moves;
};

// Sorts lines by their first character: "[" makes a tag, the rest is movetext. Movetext lines are
// joined with one blank, so the expected text does not depend on where lines were broken: "1. e4
// e5" and "2. Bc4 *" become "1. e4 e5 2. Bc4 *".
ParsedGame Parse(const std::string& text) {
  ParsedGame game;
  for (const std::string& line : Lines(text)) {
    if (line.empty()) continue;
    if (line[0] == '[') {
      game.tags.push_back(line);
    } else {
      EXPECT_LT(line.size(), 80u) << line;
      if (!game.moves.empty()) game.moves += ' ';
      game.moves += line;
    }
  }
  return game;
}

// Compares by index, so the order of the seven tags is checked along with their values. The date
// changes from day to day, so just its pattern of digits and dots is checked.
void ExpectRoster(const ParsedGame& game, const char* white, const char* black, const char* result) {
  // Guards the indexing up to tags[6]. A failed ASSERT leaves this helper but not the test that
  // called it.
  ASSERT_GE(game.tags.size(), 7u);
  EXPECT_EQ(game.tags[0], "[Event \"?\"]");
  EXPECT_EQ(game.tags[1], "[Site \"?\"]");
  EXPECT_TRUE(std::regex_match(game.tags[2], std::regex(R"(\[Date "\d{4}\.\d\d\.\d\d"\])"))) << game.tags[2];
  EXPECT_EQ(game.tags[3], "[Round \"?\"]");
  EXPECT_EQ(game.tags[4], std::string("[White \"") + white + "\"]");
  EXPECT_EQ(game.tags[5], std::string("[Black \"") + black + "\"]");
  EXPECT_EQ(game.tags[6], std::string("[Result \"") + result + "\"]");
}

TEST_F(PgnTest, TheSevenTagsTheMovesAndTheResult) {
  ScratchFolder folder;
  Play({"e4", "e5", "Bc4", "Nc6", "Qh5", "Nf6", "Qxf7"});
  EXPECT_EQ(Pgn("mate.pgn"), "");
  const ParsedGame game = Parse(FileText("mate.pgn"));
  // Black is to move: the program has just played White's move.
  ExpectRoster(game, "Pellik", "human", "1-0");
  EXPECT_EQ(game.tags.size(), 7u);
  // The last move was given as "Qxf7"; the "#" has to be worked out from the position.
  EXPECT_EQ(game.moves, "1. e4 e5 2. Bc4 Nc6 3. Qh5 Nf6 4. Qxf7# 1-0");
}

TEST_F(PgnTest, ResultsAndNotationOfEveryKind) {
  struct Case {
    const char* name;
    std::vector<const char*> moves;
    const char* result;
    const char* movetext;
  };
  // The stalemate line is longer than 80 characters, so it must be broken in the file and joined
  // again by Parse(). Its "Rah6" is needed because the rooks on a6 and h8 both reach h6. In the
  // repetition the starting position stands for the third time after 4... Ng8, counting the one
  // before move 1.
  const Case cases[] = {
      {"game going on", {"e4", "c5", "Nf3"}, "*", "1. e4 c5 2. Nf3 *"},
      {"fool's mate", {"f3", "e5", "g4", "Qh4"}, "0-1", "1. f3 e5 2. g4 Qh4# 0-1"},
      {"stalemate in ten moves",
       {"e3", "a5", "Qh5", "Ra6", "Qxa5", "h5", "h4", "Rah6", "Qxc7", "f6", "Qxd7", "Kf7", "Qxb7", "Qd3",
        "Qxb8", "Qh7", "Qxc8", "Kg6", "Qe6"},
       "1/2-1/2",
       "1. e3 a5 2. Qh5 Ra6 3. Qxa5 h5 4. h4 Rah6 5. Qxc7 f6 6. Qxd7+ Kf7 7. Qxb7 Qd3 8. Qxb8 Qh7 9. Qxc8 "
       "Kg6 10. Qe6 1/2-1/2"},
      {"castling and en passant",
       {"e4", "Nf6", "e5", "d5", "exd6", "exd6", "Nf3", "Be7", "Bc4", "O-O", "O-O"},
       "*",
       "1. e4 Nf6 2. e5 d5 3. exd6 exd6 4. Nf3 Be7 5. Bc4 O-O 6. O-O *"},
      {"promotion, then check",
       {"e4", "d5", "exd5", "c6", "dxc6", "Nf6", "cxb7", "Nbd7", "bxa8=Q", "Qb6", "Qxc8"},
       "*",
       "1. e4 d5 2. exd5 c6 3. dxc6 Nf6 4. cxb7 Nbd7 5. bxa8=Q Qb6 6. Qxc8+ *"},
      {"repetition",
       {"Nf3", "Nf6", "Ng1", "Ng8", "Nf3", "Nf6", "Ng1", "Ng8"},
       "1/2-1/2",
       "1. Nf3 Nf6 2. Ng1 Ng8 3. Nf3 Nf6 4. Ng1 Ng8 1/2-1/2"},
  };
  for (const Case& c : cases) {
    // A fresh folder for each case: "pgn" adds to a file, so a shared game.pgn would hold the
    // earlier games as well.
    ScratchFolder folder;
    InitializeChessBoard(&position[0]);
    wtm = 1;
    move_number = 1;
    // Play() takes an initializer list, which cannot be made from a vector, so the moves go in one
    // at a time.
    for (const char* move : c.moves) Play({move});
    Pgn("game.pgn");
    const ParsedGame game = Parse(FileText("game.pgn"));
    // The program is the side that is not to move. Fool's mate has four half-moves, which leaves
    // White to move, so White is "human" and Black is "Pellik".
    ExpectRoster(game, wtm ? "human" : "Pellik", wtm ? "Pellik" : "human", c.result);
    EXPECT_EQ(game.moves, c.movetext) << c.name;
  }
}

TEST_F(PgnTest, AGameFromASetUpPositionNamesIt) {
  ScratchFolder folder;
  // Black moves first at move 30, so the movetext must open with "30..." and White's reply gets
  // number 31. After five half-moves White is to move, which makes White "human".
  SetUp("r3k2r/1P6/8/8/8/8/6p1/R3K2R b KQkq", 30);
  Play({"gxh1=Q", "Kd2", "Qxa1", "bxa8=Q", "Ke7"});
  Pgn("game.pgn");
  const ParsedGame game = Parse(FileText("game.pgn"));
  ExpectRoster(game, "human", "Pellik", "*");
  // Seven tags plus SetUp and FEN. The check has to stop the test here, since tags[7] and tags[8]
  // are read next.
  ASSERT_EQ(game.tags.size(), 9u);
  EXPECT_EQ(game.tags[7], "[SetUp \"1\"]");
  // "setboard" was given three fields; the tag must have all six, with "-" for no en-passant
  // square, 0 for the clock and 30 for the move.
  EXPECT_EQ(game.tags[8], "[FEN \"r3k2r/1P6/8/8/8/8/6p1/R3K2R b KQkq - 0 30\"]");
  EXPECT_EQ(game.moves, "30... gxh1=Q+ 31. Kd2 Qxa1 32. bxa8=Q+ Ke7 *");
  // With White to move at the start.
  SetUp("7k/8/6K1/8/8/8/8/5R2 w", 1);
  Play({"Rf8"});
  Pgn("mate.pgn");
  const ParsedGame mate = Parse(FileText("mate.pgn"));
  ExpectRoster(mate, "Pellik", "human", "1-0");
  EXPECT_EQ(mate.tags[8], "[FEN \"7k/8/6K1/8/8/8/8/5R2 w - - 0 1\"]");
  EXPECT_EQ(mate.moves, "1. Rf8# 1-0");
}

TEST_F(PgnTest, AGameIsAddedAndNoneIsOverwritten) {
  ScratchFolder folder;
  Play({"d4", "d5"});
  Pgn("games.pgn");
  const std::string first = FileText("games.pgn");
  Play({"c4"});
  // Writes the whole game again from move 1 as a second record, although the first two moves are
  // already in the file.
  Pgn("games.pgn");
  const std::string both = FileText("games.pgn");
  ASSERT_EQ(both.compare(0, first.size(), first), 0) << both;
  const std::string second = both.substr(first.size());
  EXPECT_EQ(Parse(second).moves, "1. d4 d5 2. c4 *");
  // The second record starts right where the first one stopped, so the empty line between them
  // belongs to the end of the first. Searching backwards from 0 tests nothing but the start of the
  // string.
  EXPECT_EQ(second.rfind("[Event ", 0), 0u) << second;
  // A file of other games, whatever its last line ends with, keeps them:
  // the new game follows after an empty line.
  for (const std::string& before :
       {std::string("1. e4 *"), std::string("1. e4 *\n"), std::string("1. e4 *\n\n")}) {
    folder.Create("other.pgn", before);
    Pgn("other.pgn");
    const std::string text = FileText("other.pgn");
    ASSERT_EQ(text.compare(0, before.size(), before), 0) << text;
    // The three endings need two, one and no line ends added to give one empty line. This check
    // finds a missing one and the next check, for three in a row, finds one too many.
    EXPECT_NE(text.find("1. e4 *\n\n[Event \"?\"]\n"), std::string::npos) << text;
    EXPECT_EQ(text.find("\n\n\n"), std::string::npos) << text;
  }
}

TEST_F(PgnTest, WithoutAFileTheGameIsShownAndAFileThatCannotBeOpenedIsNamed) {
  ScratchFolder folder;
  Play({"e4"});
  int result = 0;
  {
    // A bare line end: no file name follows the command, so the game is printed instead of
    // written.
    CommandInput typed("\n");
    const std::string shown = RunOption("pgn", &result);
    EXPECT_EQ(result, 1);
    EXPECT_EQ(Parse(shown).moves, "1. e4 *");
  }
  // Pgn() also expects result 1 here: a file that cannot be opened gives a message, not another
  // result.
  EXPECT_EQ(Pgn("no/such/folder/game.pgn"), "unable to open no/such/folder/game.pgn for write.\n");
  thinking = 1;
  // Called directly because Pgn() insists on result 1. With `thinking` set the command must give
  // 2, print nothing and create no file.
  EXPECT_EQ(RunOption("pgn=game.pgn", &result), "");
  EXPECT_EQ(result, 2);
  thinking = 0;
  EXPECT_FALSE(FileExists("game.pgn"));
}

TEST_F(PgnTest, TagValuesAreQuotedAsPgnRequires) {
  ScratchFolder folder;
  std::snprintf(opponents_name, sizeof opponents_name, "%s", "a \"b\" \\c");
  Play({"e4"});
  Pgn("game.pgn");
  // After one half-move Black is to move, so the opponent's name is in the Black tag, at index 5.
  // A quote and a backslash in the name each get a backslash in front.
  EXPECT_EQ(Parse(FileText("game.pgn")).tags[5], "[Black \"a \\\"b\\\" \\\\c\"]");
}

// The FEN of the game position, cut to the board, side and castling fields
// and the move number (the en-passant square and the half-move clock are
// written by different conventions).
std::string ComparableFen(const std::string& fen) {
  std::istringstream in(fen);
  std::string board, side, castling, enpassant, clock, number;
  in >> board >> side >> castling >> enpassant >> clock >> number;
  return board + " " + side + " " + castling + " " + number;
}

// Built from the game's globals as they stand, so it must be called before the next game is set
// up.
std::string FenNow() {
  char text[128];
  FormatFen(position[0], wtm, move_number, text, sizeof text);
  return text;
}

// pgn-extract from the Debian package, or "" when it is not installed.
std::string PgnExtract() {
  for (const char* path : {"/usr/games/pgn-extract", "/usr/bin/pgn-extract", "/usr/local/bin/pgn-extract"})
    if (access(path, X_OK) == 0) return path;
  return "";
}

// What pgn-extract complains about in `file`, and the FEN of the final
// position of each game.
struct Reading {
  std::string complaints;
  std::vector<std::string> final_fens;
};

// Works in the current folder and leaves extracted.pgn and complaints.txt there, so the caller
// must be in a scratch folder first.
Reading ReadWithPgnExtract(const std::string& program, const std::string& file) {
  const std::string command =
      "'" + program + "' -s -F -o extracted.pgn '" + file + "' 2> complaints.txt > /dev/null";
  EXPECT_EQ(std::system(command.c_str()), 0) << command;
  Reading reading;
  reading.complaints = FileText("complaints.txt");
  const std::string extracted = FileText("extracted.pgn");
  // The raw string has its own delimiter because the pattern contains a parenthesis followed by a
  // quote, which would end a plain one. Group 1 is the FEN without its quotes.
  const std::regex comment(R"re(\{ "([^"]+)" \})re");
  for (std::sregex_iterator it(extracted.begin(), extracted.end(), comment), end; it != end; ++it)
    reading.final_fens.push_back((*it)[1]);
  return reading;
}

TEST_F(PgnTest, PgnExtractReadsEveryGameAndReachesThePosition) {
  const std::string program = PgnExtract();
  if (program.empty()) GTEST_SKIP() << "pgn-extract is not installed";
  ScratchFolder folder;
  const std::vector<std::vector<const char*>> games = {
      {"e4", "e5", "Bc4", "Nc6", "Qh5", "Nf6", "Qxf7"},
      {"e4", "Nf6", "e5", "d5", "exd6", "exd6", "Nf3", "Be7", "Bc4", "O-O", "O-O", "Re8", "Re1", "Bf8",
       "Rxe8"},
      {"e4", "d5", "exd5", "c6", "dxc6", "Nf6", "cxb7", "Nbd7", "bxa8=N", "e5", "d4", "Bb4+", "c3", "O-O"},
      {"d4", "e5", "dxe5", "d6", "exd6", "Qg5", "dxc7", "Qxg2", "cxb8=Q", "Qxh1", "Qxc8+", "Ke7", "Qxb7"},
      {"e4", "d5", "Ke2", "dxe4", "Ke3", "Kd7", "Kxe4", "Ke6", "Nf3", "Nf6"},
  };
  // Final positions in the order the games are added to the file; the comparison at the end pairs
  // them by index.
  std::vector<std::string> expected;
  for (const auto& moves : games) {
    InitializeChessBoard(&position[0]);
    wtm = 1;
    move_number = 1;
    for (const char* move : moves) Play({move});
    Pgn("games.pgn");
    expected.push_back(ComparableFen(FenNow()));
  }
  // Games from positions that were set up, with moves and without.
  SetUp("r3k2r/1P6/8/8/8/8/6p1/R3K2R b KQkq", 30);
  Play({"gxh1=Q", "Kd2", "Qxa1", "bxa8=Q", "Ke7"});
  Pgn("games.pgn");
  expected.push_back(ComparableFen(FenNow()));
  SetUp("4k3/8/8/8/8/8/8/4K2R w K", 1);
  Pgn("games.pgn");
  const std::string without_moves = FenNow();
  const Reading reading = ReadWithPgnExtract(program, "games.pgn");
  EXPECT_EQ(reading.complaints, "");
  const std::string extracted = FileText("extracted.pgn");
  EXPECT_NE(extracted.find("[SetUp \"1\"]\n[FEN \"r3k2r/1P6/8/8/8/8/6p1/R3K2R b KQkq - 0 30\"]\n"),
            std::string::npos)
      << extracted;
  EXPECT_NE(extracted.find("[SetUp \"1\"]\n[FEN \"" + without_moves + "\"]\n"), std::string::npos)
      << extracted;
  // A game without moves has no final move to follow with a FEN.
  ASSERT_EQ(reading.final_fens.size(), expected.size()) << extracted;
  for (std::size_t i = 0; i < expected.size(); i++)
    EXPECT_EQ(ComparableFen(reading.final_fens[i]), expected[i]) << "game " << i + 1;
}

// The program itself, playing at the console: its game file read back.
TEST_F(PgnTest, AGameThatWasPlayedIsReadByPgnExtract) {
  const std::string program = PgnExtract();
  if (program.empty()) GTEST_SKIP() << "pgn-extract is not installed";
  TempFolder folder;
  int status = 0;
  const std::string out =
      RunAtConsole(folder.path(), {}, "sd 2\nponder off\ne4\nd4\nNc3\nfen\npgn game.pgn\nquit\n", &status);
  EXPECT_EQ(status, 0);
  std::smatch fen;
  // After three moves and three replies White is to move at move 4, which the prompt and the last
  // FEN field must both show. The test stops without a match, since group 1 is used at the end.
  ASSERT_TRUE(std::regex_search(out, fen, std::regex(R"(White\(4\): (\S+ w \S+ \S+ \d+ 4)\n)"))) << out;
  const std::string text = folder.Read("game.pgn");
  const ParsedGame game = Parse(text);
  ExpectRoster(game, "human", "Pellik", "*");
  // Three moves and three replies.
  EXPECT_TRUE(std::regex_match(game.moves, std::regex(R"(1\. e4 \S+ 2\. d4 \S+ 3\. Nc3 \S+ \*)")))
      << game.moves;
  const std::string saved = std::filesystem::current_path().string();
  std::filesystem::current_path(folder.path());
  const Reading reading = ReadWithPgnExtract(program, "game.pgn");
  // Goes back before the next ASSERT, which could otherwise leave the whole test process in the
  // temporary folder.
  std::filesystem::current_path(saved);
  EXPECT_EQ(reading.complaints, "");
  ASSERT_EQ(reading.final_fens.size(), 1u);
  EXPECT_EQ(ComparableFen(reading.final_fens[0]), ComparableFen(fen[1]));
}

}  // namespace
