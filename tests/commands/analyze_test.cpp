// Analysis mode and annotation.
//
// The analysis loop reads the keyboard.  Each analysis test runs in a child
// process whose standard input is the test's text, so that one test's end of
// input cannot reach the next; the child reports a failure on its error
// stream and with its exit status.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "commands/support.h"
#include "common/game.h"
#include "common/output.h"
#include "driver/command.h"
#include "driver/records.h"
#include "driver/tools.h"
#include "moves/moves.h"
#include "search/search.h"

namespace {

// Plays moves from the initial position as the game does, writing each to
// its game-file slot; returns the position reached.
void PlayGame(const std::vector<const char*>& moves) {
  InitializeChessBoard(&position[0]);
  wtm = 1;
  move_number = 1;
  for (const char* text : moves) {
    Move move = InputMove(text, 0, wtm, 1);
    ASSERT_NE(move, 0u) << text;
    if (history_file) {
      std::fseek(history_file, 10L * (2 * move_number - wtm - 1), SEEK_SET);
      std::fprintf(history_file, "%10s ", OutputMove(&move, 0, wtm));
    }
    MakeMoveRoot(move, wtm);
    wtm = !wtm;
    if (wtm) move_number++;
  }
}

// The game file's slots as text, without the trailing blank.
std::vector<std::string> Slots() {
  std::string text = StreamText(history_file);
  std::vector<std::string> slots;
  for (std::size_t at = 0; at + 10 <= text.size(); at += 10) slots.push_back(text.substr(at, 10));
  return slots;
}

int Count(const std::string& text, const std::string& what) {
  int n = 0;
  for (std::string::size_type at = text.find(what); at != std::string::npos; at = text.find(what, at + 1))
    n++;
  return n;
}

class AnalyzeTest : public SearchCommandTest {
 protected:
  void SetUp() override {
    SearchCommandTest::SetUp();
    search_depth = 1;
    verbosity_level = 0;
    saved_history_ = history_file;
    history_file = std::tmpfile();
  }
  void TearDown() override {
    std::fclose(history_file);
    history_file = saved_history_;
    analyze_mode = 0;
    SearchCommandTest::TearDown();
  }

 private:
  FILE* saved_history_ = nullptr;
};

// Runs the analysis loop in a child process with `keyboard` as standard
// input; `check` looks at the output and the game state afterwards and
// returns a description of what is wrong, or nothing.
template <typename Check>
void AnalyzeWithKeyboard(const std::string& keyboard, Check check) {
  EXPECT_EXIT(
      {
        FILE* keys = std::tmpfile();
        std::fputs(keyboard.c_str(), keys);
        std::rewind(keys);
        dup2(fileno(keys), 0);
        InputRestart();
        int result = 0;
        std::string out = Output([&] { result = Analyze(); });
        std::string error = check(out);
        if (result != 1) error += "Analyze() returned " + std::to_string(result) + "\n";
        if (analyze_mode != 0) error += "analyze_mode is still set\n";
        if (out.rfind("Analyze Mode: type \"exit\" to terminate.\n", 0) != 0) error += "no banner\n";
        if (out.size() < 18 || out.substr(out.size() - 18) != "analyze complete.\n")
          error += "no closing line\n";
        if (!error.empty()) std::fprintf(stderr, "%s--- output:\n%s", error.c_str(), out.c_str());
        std::fflush(stderr);
        _exit(error.empty() ? 0 : 1);
      },
      ::testing::ExitedWithCode(0), "");
}

// The state after playing `moves` from the start, for comparison.
struct GameState {
  BoardState record;
  int side;
  int number;
};
// The game position is left as it was.
GameState After(const std::vector<const char*>& moves) {
  GameState before{position[0], wtm, move_number};
  int saved_head = repetition_head;
  FILE* saved = history_file;
  history_file = nullptr;
  PlayGame(moves);
  history_file = saved;
  GameState state{position[0], wtm, move_number};
  position[0] = before.record;
  wtm = before.side;
  move_number = before.number;
  repetition_head = saved_head;
  return state;
}

std::string Differences(const GameState& expected) {
  std::string error;
  if (position[0].hash_key != expected.record.hash_key) error += "wrong position\n";
  if (wtm != expected.side) error += "wrong side to move\n";
  if (move_number != expected.number) error += "wrong move number " + std::to_string(move_number) + "\n";
  return error;
}

TEST_F(AnalyzeTest, EndOfInputEndsTheLoop) {
  GameState start = After({});
  AnalyzeWithKeyboard("", [&](const std::string& out) {
    std::string error = Differences(start);
    if (out.find("analyze.White(1): ") == std::string::npos) error += "no prompt\n";
    return error;
  });
}

TEST_F(AnalyzeTest, WithoutADepthLimitEndOfInputStillEndsTheLoop) {
  // Nothing could interrupt another unlimited search: the loop must not
  // start one.
  search_depth = 0;
  GameState expected = After({"e4"});
  AnalyzeWithKeyboard("e4\n", [&](const std::string&) { return Differences(expected); });
}

TEST_F(AnalyzeTest, AMoveIsPlayedAndRecorded) {
  GameState expected = After({"e4"});
  AnalyzeWithKeyboard("e4\nexit\n", [&](const std::string& out) {
    std::string error = Differences(expected);
    if (out.find("analyze.Black(1): ") == std::string::npos) error += "no prompt for Black\n";
    std::vector<std::string> slots = Slots();
    if (slots.empty() || slots[0] != "        e4") error += "e4 not in the game file\n";
    return error;
  });
}

TEST_F(AnalyzeTest, BackTakesMovesBack) {
  struct Case {
    const char* keyboard;
    std::vector<const char*> result;
  };
  const Case cases[] = {
      {"e4\ne5\nNf3\nback 3\nd4\nexit\n", {"d4"}},
      {"e4\ne5\nNf3\nback 2\nexit\n", {"e4"}},
      {"e4\ne5\nback\nexit\n", {"e4"}},
      {"e4\nb\nexit\n", {}},  // "b" is no move here, so it means back
      {"e4\nba\nbac\nexit\n", {}},
      // Nothing before the first move to go back to.
      {"back 5\nexit\n", {}},
      {"e4\nback 9\nNf3\nexit\n", {"Nf3"}},
  };
  for (const Case& c : cases) {
    PlayGame({});
    GameState expected = After(c.result);
    AnalyzeWithKeyboard(c.keyboard, [&](const std::string&) { return Differences(expected); });
  }
}

TEST_F(AnalyzeTest, CommandsAndIllegalWords) {
  GameState start = After({});
  AnalyzeWithKeyboard("xyz\nd\n1.\n23\nexit\n", [&](const std::string& out) {
    std::string error = Differences(start);
    if (Count(out, "illegal move.\n") != 1) error += "\"xyz\" not reported exactly once\n";
    if (out.find("    1  | R | N | B | Q | K | B | N | R |\n") == std::string::npos)
      error += "\"d\" did not display the board\n";
    // Every word, ignored or not, is followed by a new analysis and prompt.
    if (Count(out, "analyze.White(1): ") != 5) error += "wrong number of prompts\n";
    return error;
  });
}

TEST_F(AnalyzeTest, AnalysisContinuesTheGame) {
  PlayGame({"e4", "c5"});
  GameState expected = After({"e4", "c5", "Nf3", "d6"});
  AnalyzeWithKeyboard("Nf3\nd6\nexit\n", [&](const std::string&) {
    std::string error = Differences(expected);
    std::vector<std::string> slots = Slots();
    if (slots.size() < 4 || slots[2] != "       Nf3" || slots[3] != "        d6")
      error += "moves not in slots 3 and 4\n";
    return error;
  });
}

// A value as the analysis shows it, in pawns: "0.250", or a mate ("Mat03",
// "-Mat02", "Mate", "-Mate") as the most a value can be, less the moves.
double ShownValue(const std::string& text) {
  std::size_t mat = text.find("Mat");
  if (mat == std::string::npos) return std::atof(text.c_str());
  int moves = text.compare(mat, 4, "Mate") == 0 ? 0 : std::atoi(text.c_str() + mat + 3);
  return text[0] == '-' ? -1000.0 + moves : 1000.0 - moves;
}

// "multipv 3": every depth shows three lines, ranked 1 to 3 as depth:rank,
// each beginning with a different legal move, the values best first; a
// position with two legal moves has two lines however many are asked.
TEST_F(AnalyzeTest, SeveralLinesAreShownBestFirstAtEveryDepth) {
  struct Case {
    std::vector<const char*> game;
    int lines, shown;
  };
  const Case cases[] = {
      {{}, 3, 3},
      {{"e4", "e5", "Nf3", "Nc6", "Bb5", "a6"}, 4, 4},
      // White in check with Kf3, Ke3 and g3 to answer it.
      {{"f4", "e5", "Kf2", "Qh4+"}, 5, 3},
  };
  for (const Case& c : cases) {
    PlayGame(c.game);
    search_depth = 4;
    verbosity_level = 3;
    multipv_lines = c.lines;
    AnalyzeWithKeyboard("", [&](const std::string& out) {
      std::string error;
      std::istringstream lines(out);
      std::string line;
      // depth -> rank -> (first move, value)
      std::map<int, std::map<int, std::pair<std::string, double>>> shown;
      while (std::getline(lines, line)) {
        int depth = 0, rank = 0;
        char time[16], value[16], first[16];
        if (std::sscanf(line.c_str(), " %d:%d %15s %15s %15s", &depth, &rank, time, value, first) != 5)
          continue;
        Move move = InputMove(first, 0, wtm, 1);
        if (!move) error += "not a legal first move: " + line + "\n";
        shown[depth][rank] = {first, ShownValue(value)};
      }
      for (int depth = 1; depth <= 4; depth++) {
        const auto& ranks = shown[depth];
        if (static_cast<int>(ranks.size()) != c.shown)
          error += "depth " + std::to_string(depth) + ": " + std::to_string(ranks.size()) + " lines\n";
        std::set<std::string> firsts;
        double previous = 1e9;
        int expected_rank = 1;
        for (const auto& [rank, first_and_value] : ranks) {
          if (rank != expected_rank++) error += "rank " + std::to_string(rank) + " out of order\n";
          if (!firsts.insert(first_and_value.first).second) error += "a first move twice\n";
          if (first_and_value.second > previous) error += "values not best first\n";
          previous = first_and_value.second;
        }
      }
      return error;
    });
  }
  multipv_lines = 1;
}

TEST_F(AnalyzeTest, RefusedWhileSearching) {
  thinking = 1;
  EXPECT_EQ(Output([] { EXPECT_EQ(Analyze(), 2); }), "");
  thinking = 0;
  pondering = 1;
  EXPECT_EQ(Analyze(), 2);
  pondering = 0;
  EXPECT_EQ(analyze_mode, 0);
}

// ---------------------------------------------------------------------------
// Annotation.

class AnnotateTest : public AnalyzeTest {
 protected:
  void SetUp() override {
    AnalyzeTest::SetUp();
    search_depth = 1;
    verbosity_level = 2;  // each search prints its heading line
    PlayGame(game);
  }
  // Every search prints one heading with "variation (".
  static int Searches(const std::string& out) { return Count(out, "variation ("); }
  const std::vector<const char*> game = {"e4", "e5", "Nf3", "Nc6", "Bb5"};
};

TEST_F(AnnotateTest, ColoursAndRanges) {
  struct Case {
    const char* colours;
    int from, to;
    int searches;
    std::vector<const char*> lines;
    std::vector<const char*> reached;
  };
  // clang-format off
  const Case cases[] = {
      {"w", 1, 3, 3,
       {"White(1): e4", "Black(1): e5", "White(2): Nf3", "Black(2): Nc6", "White(3): Bb5"},
       {"e4", "e5", "Nf3", "Nc6", "Bb5"}},
      {"b", 1, 3, 2,
       {"White(1): e4", "Black(1): e5", "White(2): Nf3", "Black(2): Nc6", "White(3): Bb5"},
       {"e4", "e5", "Nf3", "Nc6", "Bb5"}},
      {"bw", 2, 2, 2, {"White(1): e4", "Black(1): e5", "White(2): Nf3", "Black(2): Nc6"},
       {"e4", "e5", "Nf3", "Nc6"}},
      {"wb", 1, 1, 2, {"White(1): e4", "Black(1): e5"}, {"e4", "e5"}},
      // Black's third move is not in the record: nothing to search.
      {"b", 3, 3, 0,
       {"White(1): e4", "Black(1): e5", "White(2): Nf3", "Black(2): Nc6", "White(3): Bb5"},
       {"e4", "e5", "Nf3", "Nc6", "Bb5"}},
      {"x", 1, 3, 0,
       {"White(1): e4", "Black(1): e5", "White(2): Nf3", "Black(2): Nc6", "White(3): Bb5"},
       {"e4", "e5", "Nf3", "Nc6", "Bb5"}},
  };
  // clang-format on
  for (const Case& c : cases) {
    PlayGame(game);
    GameState expected = After(c.reached);
    std::string out = Output([&] { AnnotateGame(c.colours, c.from, c.to); });
    SCOPED_TRACE(std::string(c.colours) + " " + std::to_string(c.from) + "-" + std::to_string(c.to));
    EXPECT_EQ(Searches(out), c.searches) << out;
    std::string moves;
    for (const char* line : c.lines) moves += std::string(line) + "\n";
    std::string replayed;
    for (std::string::size_type at = 0; at < out.size();) {
      std::string::size_type end = out.find('\n', at);
      std::string line = out.substr(at, end - at);
      if (line.rfind("White(", 0) == 0 || line.rfind("Black(", 0) == 0) replayed += line + "\n";
      at = end + 1;
    }
    EXPECT_EQ(replayed, moves);
    EXPECT_EQ(out.find("aborting"), std::string::npos);
    EXPECT_EQ(Differences(expected), "");
  }
}

TEST_F(AnnotateTest, AnIllegalRecordedMoveAborts) {
  std::fseek(history_file, 20, SEEK_SET);
  std::fprintf(history_file, "%10s", "Nf6");
  std::string out = Output([] { AnnotateGame("bw", 1, 3); });
  std::string::size_type black = out.find("Black(1): e5\n");
  std::string::size_type abort = out.find("illegal move (Nf6) from history, aborting\n");
  ASSERT_NE(abort, std::string::npos) << out;
  EXPECT_LT(black, abort);
  EXPECT_EQ(out.find("White(2)"), std::string::npos);
  EXPECT_EQ(out.size(), abort + 42);  // the last line
  EXPECT_EQ(Searches(out), 3);
  EXPECT_EQ(Differences(After({"e4", "e5"})), "");
}

TEST_F(AnnotateTest, SlotsBeyondTheGameAreNotPartOfIt) {
  // The game was taken back to 2. Nf3; the file still holds the longer line.
  PlayGame({"e4", "e5", "Nf3"});
  std::string out = Output([] { AnnotateGame("bw", 1, 99); });
  EXPECT_EQ(Searches(out), 3);
  EXPECT_EQ(out.find("Nc6"), std::string::npos);
  EXPECT_EQ(Differences(After({"e4", "e5", "Nf3"})), "");
}

TEST_F(AnnotateTest, WithoutAGameFileTheGameIsKept) {
  FILE* file = history_file;
  history_file = nullptr;
  std::string out = Output([] { AnnotateGame("bw", 1, 9); });
  history_file = file;
  EXPECT_EQ(out, "");
  EXPECT_EQ(Differences(After(game)), "");
}

TEST_F(AnnotateTest, ArgumentsFromTheCommandLine) {
  struct Case {
    const char* equals;
    const char* slash;
    const char* input;
    int searches;
    int final_move_number;
  };
  const Case cases[] = {
      {nullptr, nullptr, "bw 2-2\n", 2, 3},  // annotate bw 2-2
      {nullptr, nullptr, "w\n", 3, 3},       // annotate w
      {nullptr, nullptr, "w 2\n", 2, 3},     // annotate w 2
      {nullptr, nullptr, "b 2-9\n", 1, 3},   // annotate b 2-9
      {nullptr, "bw", "", 5, 3},             // annotate/bw: whole game, no range read
      {"2-2", "bw", "", 5, 3},               // annotate/bw=2-2: a carried range is not used
      {"bw;", nullptr, "1-1\n", 2, 2},       // annotate=bw; 1-1
  };
  for (const Case& c : cases) {
    PlayGame(game);
    char equals_text[TOKEN_SIZE] = "";
    char slash_text[TOKEN_SIZE] = "";
    char* equals_value = nullptr;
    char* slash_value = nullptr;
    if (c.equals) equals_value = std::strcpy(equals_text, c.equals);
    if (c.slash) slash_value = std::strcpy(slash_text, c.slash);
    CommandInput in(c.input);
    int result = 0;
    std::string out = Output([&] { result = Annotate(equals_value, slash_value); });
    SCOPED_TRACE(std::string(c.input) + (c.equals ? c.equals : "") + (c.slash ? c.slash : ""));
    EXPECT_EQ(result, 1);
    EXPECT_EQ(Searches(out), c.searches) << out;
    EXPECT_EQ(move_number, c.final_move_number);
  }
}

TEST_F(AnnotateTest, RefusedWhileSearching) {
  char* equals_value = nullptr;
  char* slash_value = nullptr;
  CommandInput in("bw\n");
  thinking = 1;
  EXPECT_EQ(Annotate(equals_value, slash_value), 2);
  thinking = 0;
  EXPECT_EQ(in.Rest(), "bw\n");  // nothing was read
  EXPECT_EQ(Differences(After(game)), "");
}

}  // namespace
