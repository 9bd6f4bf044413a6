// "analyze" through a pipe: the program searches without end while moves,
// take-backs and commands are typed; each change shows the prompt of the
// position the search stopped in and starts a new search of the new one.
#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "common/child.h"
#include "pipe/referee.h"
#include "pipe/reports.h"

namespace {

constexpr std::size_t npos = std::string::npos;

// The moves on the first line of the second iteration's result in `text`.
std::vector<std::string> SecondIterationLine(const std::string& text) {
  std::istringstream lines(text);
  std::string line;
  std::vector<std::string> moves;
  while (std::getline(lines, line)) {
    if (IterationDepth(line) != 2) continue;
    std::vector<std::string> words = Words(line);
    for (std::size_t i = 3; i < words.size(); i++)
      if (words[i] != "...") moves.push_back(words[i]);
    break;
  }
  return moves;
}

// Whether a line of moves can be played, one after the other, from the
// position after the moves of `game`.
bool Playable(const std::vector<std::string>& game, const std::vector<std::string>& line) {
  if (line.empty()) return false;
  Referee board(game);
  for (const std::string& move : line)
    if (!board.Play(move)) return false;
  return true;
}

class Analysis : public ::testing::Test {
 protected:
  Analysis() : s(Arguments({"ponder=off"})) {}
  void SetUp() override {
    ASSERT_TRUE(s.running());
    ASSERT_TRUE(s.WaitFor("White(1): ", 0));
    s.Write("analyze\n");
    Found banner = s.WaitFor("Analyze Mode: type \"exit\" to terminate.\n", 0);
    ASSERT_TRUE(banner) << s.output();
    ASSERT_TRUE(s.WaitForLine(IterationDone(2), banner.end)) << s.Since(banner.at);
    mark = s.size();
  }
  // Types `word` and waits for the prompt the interrupted search leaves,
  // then for `then`, then for the second iteration of the search that
  // follows; returns the output from the prompt on.
  std::string Type(const std::string& word, const std::string& prompt, const std::string& then = "") {
    std::size_t sent = s.size();
    if (!s.Write(word + "\n")) return "";
    Found p = s.WaitFor(prompt, sent, 10);
    if (!p) return "";
    std::size_t from = p.end;
    if (!then.empty()) {
      Found t = s.WaitFor(then, from, 10);
      if (!t || t.at != from) return "";
      from = t.end;
    }
    if (!s.WaitForLine(IterationDone(2), from, 10)) return "";
    mark = s.size();
    return s.Since(p.at);
  }
  Child s;
  std::size_t mark = 0;
};

TEST_F(Analysis, MovesTakeBacksCommandsAndExit) {
  struct Turn {
    const char* typed;
    const char* prompt;             // shown when the search stops for it
    const char* then;               // what follows the prompt at once
    std::vector<std::string> game;  // the moves of the position analysed next
  };
  const Turn turns[] = {
      // A move is played and stands on its own line after the prompt.
      {"e4", "analyze.White(1): ", "e4\n", {"e4"}},
      {"e5", "analyze.Black(1): ", "e5\n", {"e4", "e5"}},
      {"Nf3", "analyze.White(2): ", "Nf3\n", {"e4", "e5", "Nf3"}},
      {"Nc6", "analyze.Black(2): ", "Nc6\n", {"e4", "e5", "Nf3", "Nc6"}},
      {"Bb5", "analyze.White(3): ", "Bb5\n", {"e4", "e5", "Nf3", "Nc6", "Bb5"}},
      // "back" takes one half-move back, "back 3" three, "b" is "back" too.
      {"back", "analyze.Black(3): ", "", {"e4", "e5", "Nf3", "Nc6"}},
      {"back 3", "analyze.White(3): ", "", {"e4"}},
      {"b", "analyze.Black(1): ", "", {}},
      // A word that is neither a move nor a command.
      {"xyz", "analyze.White(1): ", "illegal move.\n", {}},
      {"d4", "analyze.White(1): ", "d4\n", {"d4"}},
  };
  for (const Turn& turn : turns) {
    SCOPED_TRACE(turn.typed);
    std::size_t from = s.size();
    std::string shown = Type(turn.typed, turn.prompt, turn.then);
    ASSERT_FALSE(shown.empty()) << s.Since(from);
    // The search that follows analyses the new position for its side.
    std::vector<std::string> line = SecondIterationLine(shown);
    EXPECT_TRUE(Playable(turn.game, line)) << ::testing::PrintToString(line) << shown;
  }

  // A command runs at once; the search of the same position goes on.
  std::size_t sent = s.size();
  ASSERT_TRUE(s.Write("d\n"));
  Found rank2 = s.WaitFor("    2  | P | P | P |   | P | P | P | P |\n", sent, 10);
  ASSERT_TRUE(rank2) << s.Since(sent);  // 1. d4: the d-pawn has gone
  EXPECT_NE(s.Between(sent, rank2.at).find("    4  |   |   |   | P |   |   |   |   |\n"), npos)
      << s.Since(sent);
  s.Pause(0.3);
  EXPECT_EQ(s.Since(sent).find("analyze."), npos) << s.Since(sent);
  EXPECT_EQ(s.Since(sent).find(HEADER), npos) << s.Since(sent);

  // "exit" ends the analysis; the game goes on from the analysed position.
  sent = s.size();
  ASSERT_TRUE(s.Write("exit\n"));
  Found done = s.WaitFor("analyze.Black(1): analyze complete.\n", sent, 10);
  ASSERT_TRUE(done) << s.Since(sent);
  Found prompt = s.WaitFor("Black(1): ", done.end, 10);
  ASSERT_TRUE(prompt) << s.Since(sent);
  EXPECT_EQ(prompt.at, done.end) << s.Since(sent);
  s.Write("quit\n");
  EXPECT_EQ(s.Finish(), 0);
  EXPECT_EQ(s.File("game.001").substr(0, 10), "        d4");
}

TEST_F(Analysis, TheEndOfTheInputEndsIt) {
  s.CloseInput();
  Found done = s.WaitFor("analyze complete.\n", mark, 10);
  ASSERT_TRUE(done) << s.Since(mark);
  EXPECT_EQ(s.Finish(), 0);
  EXPECT_NE(s.Since(done.end).find("execution complete.\n"), npos) << s.Since(done.end);
}

}  // namespace
