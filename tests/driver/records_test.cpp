// The game record: the game file's slots, taking back, replacing the last
// move, replaying moves, listing and saving the game, the command input from
// a file, and the log numbers.
#include "driver/records.h"

#include <cstring>
#include <sstream>
#include <string>
#include <vector>

#include "common/child.h"
#include "common/game.h"
#include "common/input.h"
#include "common/output.h"
#include "driver/command.h"
#include "driver/fen.h"
#include "driver/protocol.h"
#include "driver/support.h"
#include "moves/moves.h"

namespace {

using RecordTest = DriverTest;

// The position after playing `moves` from the start, for comparison.
BoardState After(std::initializer_list<const char*> moves) {
  BoardState saved = position[0];
  InitializeChessBoard(&position[0]);
  int side = 1;
  for (const char* text : moves) {
    Move move = InputMove(text, 0, side, 1);
    EXPECT_NE(move, 0u) << text;
    MakeMoveRoot(move, side);
    side = !side;
  }
  BoardState result = position[0];
  position[0] = saved;
  return result;
}

bool SamePosition(const BoardState& a, const BoardState& b) {
  return std::memcmp(a.board, b.board, sizeof a.board) == 0 && a.hash_key == b.hash_key &&
         a.w_castle == b.w_castle && a.b_castle == b.b_castle && a.enpassant_target == b.enpassant_target;
}

TEST_F(RecordTest, TheGameFileHoldsTenCharacterSlots) {
  Play({"e4", "e5", "Nf3"});
  EXPECT_EQ(GameFileText(), "        e4        e5       Nf3 ");
  EXPECT_EQ(GameLength(), 3);
  char text[TOKEN_SIZE];
  EXPECT_EQ(ReadGameMove(2, text, sizeof text), 1);
  EXPECT_STREQ(text, "Nf3");
  EXPECT_EQ(ReadGameMove(3, text, sizeof text), 0);
  EXPECT_STREQ(text, "");
}

TEST_F(RecordTest, HistoryListsTheGameInTwoColumns) {
  Play({"e4", "e5", "Nf3"});
  EXPECT_EQ(RunOption("history"),
            "    white       black\n"
            "  1  e4          e5        \n"
            "  2  Nf3         ...\n");
  Play({"Nc6"});
  EXPECT_EQ(RunOption("history"),
            "    white       black\n"
            "  1  e4          e5        \n"
            "  2  Nf3         Nc6       \n");
}

TEST_F(RecordTest, ResetTakesTheGameBackWithTheSameSideToMove) {
  Play({"e4", "e5", "Nf3"});
  int result = 0;
  RunOption("reset=2", &result);
  EXPECT_EQ(result, 1);
  // Black to move at move 2: all three half-moves are replayed.
  EXPECT_EQ(move_number, 2);
  EXPECT_EQ(wtm, 0);
  EXPECT_TRUE(SamePosition(position[0], After({"e4", "e5", "Nf3"})));
  Play({"Nc6"});
  RunOption("reset=2");
  // White to move at move 3, back to move 2: two half-moves.
  EXPECT_EQ(move_number, 2);
  EXPECT_EQ(wtm, 1);
  EXPECT_TRUE(SamePosition(position[0], After({"e4", "e5"})));
  // The moves taken back are no longer part of the record.
  EXPECT_EQ(GameFileText(), "        e4        e5 ");
  RunOption("reset=0");
  EXPECT_EQ(move_number, 1);
  EXPECT_EQ(wtm, 1);
  EXPECT_TRUE(SamePosition(position[0], After({"e4", "e5"})));
}

// 1. e4 e5 2. Nf3 Nf6 3. Nxe5 d6 4. Nf3 Nxe4: the Petroff's main line.
constexpr std::initializer_list<const char*> PETROFF = {"e4",   "e5", "Nf3", "Nf6",
                                                        "Nxe5", "d6", "Nf3", "Nxe4"};

TEST_F(RecordTest, AResetForwardReplaysTheMovesTakenBack) {
  Play(PETROFF);
  RunOption("reset=4");
  EXPECT_TRUE(SamePosition(position[0], After({"e4", "e5", "Nf3", "Nf6", "Nxe5", "d6"})));
  // The game as it stands is what the file holds, for "c".
  EXPECT_EQ(GameFileText(), "        e4        e5       Nf3       Nf6      Nxe5        d6 ");
  RunOption("reset=5");
  EXPECT_EQ(move_number, 5);
  EXPECT_EQ(wtm, 1);
  EXPECT_TRUE(SamePosition(position[0], After(PETROFF)));
  EXPECT_EQ(GameFileText(),
            "        e4        e5       Nf3       Nf6      Nxe5        d6       Nf3      Nxe4");
  // Back in two steps, then forward in two.
  RunOption("reset=4");
  RunOption("reset=2");
  EXPECT_TRUE(SamePosition(position[0], After({"e4", "e5"})));
  RunOption("reset=3");
  EXPECT_TRUE(SamePosition(position[0], After({"e4", "e5", "Nf3", "Nf6"})));
  RunOption("reset=9");
  EXPECT_EQ(move_number, 5);
  EXPECT_TRUE(SamePosition(position[0], After(PETROFF)));
}

TEST_F(RecordTest, AResetForwardFollowsOnlyTheLineStillPlayed) {
  Play(PETROFF);
  RunOption("reset=2");
  // The same move as before keeps the line ...
  Play({"Nf3"});
  RunOption("reset=3");
  EXPECT_TRUE(SamePosition(position[0], After({"e4", "e5", "Nf3", "Nf6", "Nxe5"})));
  // ... another move ends it: there is nothing to go forward to.
  RunOption("reset=2");
  Play({"Nc6"});
  RunOption("reset=5");
  EXPECT_EQ(move_number, 3);
  EXPECT_EQ(wtm, 1);
  EXPECT_TRUE(SamePosition(position[0], After({"e4", "e5", "Nf3", "Nc6"})));
  // A new game ends it too.
  RunOption("reset=2");
  RunOption("new");
  RunOption("reset=3");
  EXPECT_EQ(GameLength(), 0);
}

TEST_F(RecordTest, ResetWantsAMoveNumber) {
  Play({"e4", "e5"});
  for (const char* bad : {"reset=x", "reset=2b", "reset="}) {
    EXPECT_EQ(RunOption(bad), "usage:  reset n\n") << bad;
    EXPECT_EQ(move_number, 2) << bad;
    EXPECT_TRUE(SamePosition(position[0], After({"e4", "e5"}))) << bad;
  }
}

// A game set up with "setboard": the file names the position first, and
// everything that replays the game starts from it.
TEST_F(RecordTest, AGameFromASetUpPositionIsReplayedFromIt) {
  struct Case {
    const char* name;
    const char* board;
    std::initializer_list<const char*> moves;
    const char* header;
  } cases[] = {
      {"white",
       "7k/8/6K1/8/8/8/8/R7 w",
       {"Kf6", "Kh7", "Kf7", "Kh6"},
       "[FEN \"7k/8/6K1/8/8/8/8/R7 w - - 0 1\"]  \n"},
      {"black",
       "r3k3/8/8/8/8/8/8/4K3 b q",
       {"Kd7", "Kd2", "Kc6"},
       "[FEN \"r3k3/8/8/8/8/8/8/4K3 b q - 0 1\"] \n          "},
  };
  for (const Case& c : cases) {
    {
      CommandInput typed(std::string(" ") + c.board + "\n");
      RunOption("setboard");
    }
    BoardState start = position[0];
    int start_wtm = wtm;
    Play(c.moves);
    BoardState end = position[0];
    std::string file = GameFileText();
    EXPECT_EQ(file.substr(0, std::strlen(c.header)), c.header) << c.name;
    EXPECT_EQ(std::strlen(c.header) % 10, 0u) << c.name;
    char fen[128];
    EXPECT_EQ(GameStartFen(fen, sizeof fen), 1) << c.name;
    // Taking back replays from the set-up position.
    RunOption("reset=1");
    EXPECT_TRUE(SamePosition(position[0], start)) << c.name;
    EXPECT_EQ(wtm, start_wtm) << c.name;
    RunOption("reset=9");
    EXPECT_TRUE(SamePosition(position[0], end)) << c.name;
    // Reading the file back (as "c" does) gives the same game.
    ScratchFolder folder;
    folder.Create("game.txt", file);
    RunOption("new");
    RunOption("read=game.txt");
    EXPECT_TRUE(SamePosition(position[0], end)) << c.name;
    // (without the blank the program leaves after a move it played)
    EXPECT_EQ(GameFileText(), file.substr(0, file.find_last_not_of(' ') + 1)) << c.name;
    RunOption("new");
    EXPECT_EQ(GameStartFen(fen, sizeof fen), 0) << c.name;
  }
}

// A front end's position keeps the half-move clock it was given, beyond the
// hundred half-moves the fifty-move rule needs, in the record and on reading
// it back.
TEST_F(RecordTest, AFrontEndsPositionKeepsItsHalfMoveClock) {
  FenPosition fen;
  char error[FEN_ERROR_SIZE];
  ASSERT_EQ(ParseFen("4k3/8/8/8/8/8/8/4K2R w - - 150 90", fen, error, sizeof error), 1) << error;
  // The front end asks for its games to be kept.
  const int kept = front_end_records;
  front_end_records = 1;
  GameFrom(fen);
  front_end_records = kept;
  Play({"Kd2", "Kd7"});
  const std::string after = "8/3k4/8/8/8/8/3K4/7R w - - 152 91\n";
  EXPECT_EQ(RunOption("fen"), after);
  const std::string file = GameFileText();
  EXPECT_EQ(file.rfind("[FEN \"4k3/8/8/8/8/8/8/4K2R w - - 150 90\"]", 0), 0u) << file;
  ScratchFolder folder;
  folder.Create("game.txt", file);
  RunOption("new");
  RunOption("read=game.txt");
  EXPECT_EQ(RunOption("fen"), after);
}

TEST_F(RecordTest, AGameScoreFromASetUpPositionIsReadFromIt) {
  ScratchFolder folder;
  folder.Create("game.pgn",
                "[Event \"x\"]\n[SetUp \"1\"]\n[FEN \"7k/8/6K1/8/8/8/8/R7 w - - 0 1\"]\n\n1. Kf6 Kh7 *\n");
  EXPECT_EQ(RunOption("read=game.pgn"), "Kf6 Kh7 \n");
  EXPECT_EQ(move_number, 2);
  EXPECT_EQ(wtm, 1);
  EXPECT_EQ(position[0].board[H7], -king);
  EXPECT_EQ(position[0].board[F6], king);
  // A position that cannot be set up: nothing is replayed from another one.
  folder.Create("bad.pgn", "[FEN \"7k/8/8/8/8/8/8/8 w - - 0 1\"]\n1. e4 e5\n");
  std::string out = RunOption("read=bad.pgn");
  EXPECT_NE(out.find("the game starts from a position that cannot be read"), std::string::npos) << out;
  EXPECT_EQ(GameLength(), 0);
  EXPECT_EQ(GameFileText(), "");
}

TEST_F(RecordTest, ResetBeyondTheGameReplaysAllOfIt) {
  Play({"d4", "d5"});
  RunOption("reset=40");
  EXPECT_EQ(move_number, 2);
  EXPECT_EQ(wtm, 1);
  EXPECT_TRUE(SamePosition(position[0], After({"d4", "d5"})));
  RunOption("reset=-3");
  EXPECT_EQ(move_number, 1);
  EXPECT_TRUE(SamePosition(position[0], After({})));
}

TEST_F(RecordTest, ResetStopsAtAMoveThatIsNotLegal) {
  Play({"e4", "e5"});
  WriteGameMove(1, "Ke2", 0);
  std::string out = RunOption("reset=2");
  EXPECT_NE(out.find("ERROR!  move Ke2 is illegal\n"), std::string::npos) << out;
  EXPECT_EQ(wtm, 0);
  EXPECT_EQ(move_number, 1);
  EXPECT_TRUE(SamePosition(position[0], After({"e4"})));
}

TEST_F(RecordTest, ForceReplacesTheLastMove) {
  Play({"e4", "e5", "Nf3"});
  {
    CommandInput typed(" d4\n");
    int result = 0;
    RunOption("force", &result);
    EXPECT_EQ(result, 1);
  }
  EXPECT_EQ(move_number, 2);
  EXPECT_EQ(wtm, 0);
  EXPECT_TRUE(SamePosition(position[0], After({"e4", "e5", "d4"})));
  EXPECT_EQ(GameFileText(), "        e4        e5        d4");
  // Black's move is replaced as well.
  Play({"exd4"});
  RunOption("force=Nc6");
  EXPECT_EQ(move_number, 3);
  EXPECT_EQ(wtm, 1);
  EXPECT_TRUE(SamePosition(position[0], After({"e4", "e5", "d4", "Nc6"})));
}

TEST_F(RecordTest, ForceWithAnIllegalMoveLeavesTheGameAsItWas) {
  Play({"e4", "e5", "Nf3"});
  std::string out;
  {
    CommandInput typed(" Ke3\n");
    out = RunOption("force");
  }
  EXPECT_EQ(move_number, 2);
  EXPECT_EQ(wtm, 0);
  EXPECT_TRUE(SamePosition(position[0], After({"e4", "e5", "Nf3"})));
  char text[TOKEN_SIZE];
  ReadGameMove(2, text, sizeof text);
  EXPECT_STREQ(text, "Nf3");
}

TEST_F(RecordTest, ForceWithoutAMoveToReplace) {
  EXPECT_EQ(RunOption("force=e4"), "no move to replace.\n");
  EXPECT_EQ(wtm, 1);
  EXPECT_TRUE(SamePosition(position[0], After({})));
}

TEST_F(RecordTest, ForceFromAServerOnlyStopsTheReplies) {
  ics = 1;
  force = 0;
  EXPECT_EQ(RunOption("force"), "");
  EXPECT_EQ(force, 1);
}

TEST_F(RecordTest, ReadReplaysAFileIntoANewGame) {
  ScratchFolder folder;
  folder.Create("game.txt", "[Event \"x\"]\n1. e4 e5 2. Nf3 Nc6 1-0\n");
  Play({"d4"});
  EXPECT_EQ(RunOption("read=game.txt"), "e4 e5 Nf3 Nc6 \n");
  EXPECT_EQ(move_number, 3);
  EXPECT_EQ(wtm, 1);
  EXPECT_TRUE(SamePosition(position[0], After({"e4", "e5", "Nf3", "Nc6"})));
  EXPECT_EQ(GameFileText(), "        e4        e5       Nf3       Nc6");
  // "reada" goes on from the game position.
  folder.Create("more.txt", "3. Bb5 a6\n");
  {
    CommandInput typed(" more.txt\n");
    EXPECT_EQ(RunOption("reada"), "Bb5 a6 \n");
  }
  EXPECT_TRUE(SamePosition(position[0], After({"e4", "e5", "Nf3", "Nc6", "Bb5", "a6"})));
  EXPECT_EQ(RunOption("read=missing.txt"), "file missing.txt does not exist.\n");
  EXPECT_EQ(move_number, 4);
}

TEST_F(RecordTest, ReadBreaksTheEchoAfterEveryEighthMove) {
  ScratchFolder folder;
  // Knights out and back: legal forever.
  std::string moves;
  for (int i = 0; i < 8; i++) moves += "Nf3 Nf6 Ng1 Ng8 ";
  folder.Create("knights.txt", moves);
  std::string out = RunOption("read=knights.txt");
  std::string line = "Nf3 Nf6 Ng1 Ng8 Nf3 Nf6 Ng1 Ng8 Nf3 Nf6 Ng1 Ng8 Nf3 Nf6 Ng1 Ng8 ";
  EXPECT_EQ(out, line + "\n" + line + "\n\n");
}

TEST_F(RecordTest, ReadFromTheCommandFileEndsWithIt) {
  // "read" ends its line; the moves follow in the command file.
  CommandInput file("\n1. e4 e5 2. Qh5 Ke7");
  file.release();
  EXPECT_EQ(RunOption("read"), "e4 e5 Qh5 Ke7 ");
  EXPECT_TRUE(SamePosition(position[0], After({"e4", "e5", "Qh5", "Ke7"})));
  // The file is used up and closed: commands come from the keyboard again.
  EXPECT_EQ(input_stream, stdin);
}

TEST_F(RecordTest, SavegameWritesANumberedScoreInLinesOfAboutSixtyCharacters) {
  // Sixty-four moves of knights going out and back.
  std::vector<const char*> knights = {"Nf3", "Nf6", "Ng1", "Ng8"};
  for (int i = 0; i < 64; i++) Play({knights[i % 4]});
  std::string out = RunOption("s");
  std::istringstream lines(out);
  std::string line;
  std::getline(lines, line);
  EXPECT_EQ(line, "[ human vs Pellik ]");
  std::string all;
  std::vector<std::string> text;
  while (std::getline(lines, line)) text.push_back(line);
  ASSERT_GT(text.size(), 2u);
  EXPECT_EQ(text[0].rfind("1. Nf3 Nf6 2. Ng1 Ng8 3. Nf3 ", 0), 0u);
  for (std::size_t i = 0; i < text.size(); i++) {
    all += text[i];
    if (i + 1 < text.size()) {
      // A line is written as soon as it passes 59 characters, so without its
      // last move it had not.
      EXPECT_GT(text[i].size(), 59u) << text[i];
      std::string shorter = text[i].substr(0, text[i].size() - 1);
      shorter = shorter.substr(0, shorter.rfind(' ') + 1);
      EXPECT_LE(shorter.size(), 59u) << text[i];
    }
  }
  EXPECT_NE(all.find("32. Ng1 Ng8 "), std::string::npos);
  // Black to move names the program as White.
  Play({"Nf3"});
  EXPECT_EQ(RunOption("s").rfind("[ Pellik vs human ]\n", 0), 0u);
}

TEST_F(RecordTest, SavegameToAFile) {
  ScratchFolder folder;
  Play({"e4", "c5"});
  {
    CommandInput typed(" score.txt\n");
    EXPECT_EQ(RunOption("savegame"), "");
  }
  EXPECT_EQ(FileText(folder.File("score.txt")), "[ human vs Pellik ]\n1. e4 c5 \n");
  EXPECT_EQ(RunOption("savegame=/nonexistent/folder/x"), "unable to open /nonexistent/folder/x for write.\n");
}

TEST_F(RecordTest, InputReadsCommandsFromAFileFromATitledRecord) {
  ScratchFolder folder;
  folder.Create("suite.txt", "title first-1\nsd 3\ntitle wac-002\nsd 4\nend\n");
  {
    // Typed: the name and the title follow the command on its line.  The
    // command file that line came from is finished with once the new one is
    // open.
    CommandInput typed(" suite.txt wac\n");
    typed.release();
    EXPECT_EQ(RunOption("input"), "title wac-002");
  }
  ASSERT_NE(input_stream, stdin);
  char token[TOKEN_SIZE];
  ReadInputToken(token, sizeof token);
  EXPECT_STREQ(token, "sd");
  ReadInputToken(token, sizeof token);
  EXPECT_STREQ(token, "4");
  EXPECT_EQ(RunOption("exit"), "");
  EXPECT_EQ(input_stream, stdin);
  // Carried in the word, as on the command line: nothing is read from the
  // keyboard for the title.
  EXPECT_EQ(RunOption("input=suite.txt;first"), "title first-1");
  ReadInputToken(token, sizeof token);
  EXPECT_STREQ(token, "sd");
  ReadInputToken(token, sizeof token);
  EXPECT_STREQ(token, "3");
  EXPECT_EQ(RunOption("input/suite.txt=wac"), "title wac-002");
  RunOption("exit");
  EXPECT_EQ(RunOption("input=suite.txt"), "");
  ReadInputToken(token, sizeof token);
  EXPECT_STREQ(token, "title");
  RunOption("exit");
  EXPECT_EQ(RunOption("input=nosuch.txt"), "file does not exist.\n");
  EXPECT_EQ(input_stream, stdin);
}

TEST_F(RecordTest, LogOnTakesTheFirstFreeNumberAndKeepsTheGame) {
  ScratchFolder folder;
  for (const char* name : {"log.001", "log.002", "log.003"}) folder.Create(name, "old\n");
  folder.Create("game.004", "someone else's\n");
  Play({"e4", "e5"});
  EXPECT_EQ(RunOption("log=on"), "");
  EXPECT_EQ(log_id, 5);
  EXPECT_TRUE(FileExists(folder.File("log.005")));
  EXPECT_EQ(FileText(folder.File("game.005")), "        e4        e5");
  // Nothing that was there is touched.
  EXPECT_EQ(FileText(folder.File("log.001")), "old\n");
  EXPECT_EQ(FileText(folder.File("game.004")), "someone else's\n");
  EXPECT_EQ(RunOption("log=off"), "");
  EXPECT_EQ(log_file, nullptr);
  // "log n" goes on after what the log already holds.
  EXPECT_EQ(RunOption("log=2"), "");
  Output([] { Print(0, "more\n"); });
  EXPECT_EQ(FileText(folder.File("log.002")), "old\nmore\n");
}

TEST_F(RecordTest, NewStartsAFreshPairOfFiles) {
  ScratchFolder folder;
  CloseLogFiles();
  ASSERT_EQ(OpenLogFiles(1), 1);
  Play({"e4", "e5"});
  folder.Create("log.002", "kept\n");
  RunOption("new");
  EXPECT_EQ(log_id, 3);
  EXPECT_TRUE(FileExists(folder.File("log.003")));
  EXPECT_TRUE(FileExists(folder.File("game.003")));
  EXPECT_EQ(FileText(folder.File("game.001")), "        e4        e5 ");
  EXPECT_EQ(FileText(folder.File("log.002")), "kept\n");
  EXPECT_EQ(move_number, 1);
  EXPECT_EQ(wtm, 1);
  EXPECT_TRUE(SamePosition(position[0], After({})));
}

TEST_F(RecordTest, WithEveryNumberTakenNoFileIsOverwritten) {
  ScratchFolder folder;
  for (int id = 1; id <= max_log_id; id++) {
    char name[32];
    std::snprintf(name, sizeof name, "log.%03d", id);
    folder.Create(name, "taken\n");
  }
  EXPECT_EQ(FirstFreeLogNumber(1), 0);
  EXPECT_EQ(RunOption("log=on"), "all log numbers 1-299 are in use; logging unchanged.\n");
  std::string out = RunOption("new");
  EXPECT_EQ(out, "all log numbers 1-299 are in use; no log or game file is written.\n");
  EXPECT_EQ(log_file, nullptr);
  // The game is still recorded, for this run.
  ASSERT_NE(history_file, nullptr);
  Play({"e4"});
  EXPECT_EQ(RunOption("history"), "    white       black\n  1  e4          ...\n");
  EXPECT_EQ(FileText(folder.File("log.001")), "taken\n");
}

// The game as "c" finds it: the record read back by "read", as a continued
// game is replayed, must be the game position with its side to move and
// move number.
void ExpectRecordReplays(const std::string& record, const std::string& name) {
  const BoardState game = position[0];
  const int side = wtm, number = move_number;
  char fen[128];
  FormatFen(game, side, number, fen, sizeof fen, GameHalfmoveClock());
  TempFolder folder;
  folder.Write("record.txt", record);
  const std::string word = "read=" + folder.path() + "/record.txt";
  std::string out = RunOption(word.c_str());
  EXPECT_EQ(out.find("ERROR"), std::string::npos) << name << ": " << out;
  EXPECT_TRUE(SamePosition(position[0], game)) << name << ": " << record;
  EXPECT_EQ(wtm, side) << name;
  EXPECT_EQ(move_number, number) << name;
  char again[128];
  FormatFen(position[0], wtm, move_number, again, sizeof again, GameHalfmoveClock());
  EXPECT_STREQ(again, fen) << name << ": " << record;
}

// "white", "black" and "reset 0" change the side to move or the move number
// without a move: the record says so, and replays to exactly the game.
TEST_F(RecordTest, CommandsThatChangeTheTurnAreRecorded) {
  struct Step {
    const char* command;  // a command, or nullptr for the moves
    std::vector<const char*> moves;
  };
  struct Case {
    const char* name;
    std::vector<Step> steps;
    const char* record;  // the game file afterwards ("" when not checked)
  } cases[] = {
      {"black after white's move and the reply",
       {{nullptr, {"d4", "Nf6"}}, {"black", {}}, {nullptr, {"c5"}}},
       "        d4       Nf6        --        c5"},
      {"white with black to move",
       {{nullptr, {"e4"}}, {"white", {}}, {nullptr, {"d4"}}},
       "        e4        --        d4"},
      {"black before the first move", {{"black", {}}, {nullptr, {"e5", "Nf3"}}}, ""},
      {"white and black before the first move",
       {{"black", {}}, {"white", {}}, {nullptr, {"e4"}}},
       "        e4"},
      {"the side that is to move already",
       {{nullptr, {"e4"}}, {"black", {}}, {nullptr, {"e5"}}},
       "        e4        e5"},
      {"an en-passant square given up",
       {{nullptr, {"e4", "Nf6", "e5", "d5"}}, {"black", {}}, {nullptr, {"Nfd7"}}},
       ""},
      {"reset 0", {{nullptr, {"e4", "e5"}}, {"reset=0", {}}, {nullptr, {"Nf3", "Nc6"}}}, ""},
      {"reset 0 with black to move",
       {{nullptr, {"e4", "e5", "Nf3"}}, {"reset=0", {}}, {nullptr, {"Nc6"}}},
       ""},
      {"passes in a row",
       {{nullptr, {"e4"}}, {"white", {}}, {"black", {}}, {"white", {}}, {nullptr, {"d4"}}},
       ""},
      {"reset over a pass",
       {{nullptr, {"e4", "e5"}}, {"black", {}}, {nullptr, {"Nf6", "Nf3"}}, {"reset=2", {}}},
       "        e4        e5        --"},
      {"force replaces a pass", {{nullptr, {"e4"}}, {"white", {}}, {"force=e5", {}}}, "        e4        e5"},
  };
  for (const Case& c : cases) {
    RunOption("new");
    for (const Step& step : c.steps) {
      if (step.command)
        RunOption(step.command);
      else
        for (const char* move : step.moves) Play({move});
    }
    std::string record = GameFileText();
    while (!record.empty() && record.back() == ' ') record.pop_back();
    if (c.record[0]) {
      EXPECT_EQ(record, c.record) << c.name;
    }
    ExpectRecordReplays(GameFileText(), c.name);
  }
}

// A pass is a turn like any other in the listing and the game score.
TEST_F(RecordTest, APassIsListedAsATurn) {
  Play({"d4", "Nf6"});
  RunOption("black");
  EXPECT_EQ(wtm, 0);
  EXPECT_EQ(move_number, 2);
  Play({"c5"});
  EXPECT_EQ(RunOption("history"),
            "    white       black\n"
            "  1  d4          Nf6       \n"
            "  2  --          c5        \n");
  EXPECT_EQ(RunOption("savegame"), "[ human vs Pellik ]\n1. d4 Nf6 2. -- c5 \n");
}

}  // namespace
