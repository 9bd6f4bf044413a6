// "annotate" over a recorded game: the record is replayed from the start,
// and before each move of the chosen side within the chosen range a search
// of the position is printed; the replay ends with the record or the range.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "common/child.h"
#include "pipe/referee.h"
#include "pipe/reports.h"

namespace {

constexpr std::size_t npos = std::string::npos;

// The record: five half-moves, so it ends with a move of White.
const std::vector<std::string> GAME = {"e4", "e5", "Nf3", "Nc6", "Bb5"};

std::string ReplayLine(std::size_t half_move) {
  return std::string(half_move % 2 ? "Black(" : "White(") + std::to_string(half_move / 2 + 1) +
         "): " + GAME[half_move] + "\n";
}

class Annotation : public ::testing::Test {
 protected:
  Annotation() : s(Arguments({"ponder=off", "sd=2"}), {{"opening.txt", "1. e4 e5 2. Nf3 Nc6 3. Bb5\n"}}) {}
  void SetUp() override {
    ASSERT_TRUE(s.running());
    ASSERT_TRUE(s.WaitFor("White(1): ", 0));
    s.Write("read opening.txt\n");
    Found read = s.WaitFor("e4 e5 Nf3 Nc6 Bb5 \n", 0, 10);
    ASSERT_TRUE(read) << s.output();
    ASSERT_TRUE(s.WaitFor("Black(3): ", read.end, 10)) << s.output();
  }
  // Runs an annotate command and returns its output up to the next prompt
  // of the main loop, `prompt`.
  std::string Annotate(const std::string& command, const std::string& prompt) {
    std::size_t sent = s.size();
    s.Write(command + "\n");
    // The replay's own lines begin like prompts but end with the move and a
    // line end; the main loop's prompt is the last thing written.
    for (;;) {
      Found p = s.WaitFor(prompt, sent, 30);
      if (!p) return "annotation did not finish:\n" + s.Since(sent);
      s.Pause(0.2);
      if (s.size() == p.end) return s.Between(sent, p.at);
      sent = p.end;
    }
  }
  // Checks that exactly the half-moves in `searched` were preceded by a
  // search, that the record was replayed from the start up to `replayed`
  // half-moves, and that every search analysed its own position.
  void Expect(const std::string& out, const std::vector<std::size_t>& searched, std::size_t replayed) {
    std::size_t from = 0;
    Referee board;
    for (std::size_t k = 0; k < replayed; k++) {
      std::size_t at = out.find(ReplayLine(k), from);
      ASSERT_NE(at, npos) << "half-move " << k << ":\n" << out;
      const std::string before = out.substr(from, at - from);
      bool wanted = std::find(searched.begin(), searched.end(), k) != searched.end();
      EXPECT_EQ(Count(before, HEADER), wanted ? 1 : 0) << "half-move " << k << ":\n" << before;
      if (wanted) {
        std::string best = LastBestMove(before);
        EXPECT_TRUE(board.Legal(best)) << "half-move " << k << ": " << best;
      }
      board.Play(GAME[k]);
      from = at + ReplayLine(k).size();
    }
    // Nothing more: no search and no replay beyond the end.
    EXPECT_EQ(out.find(HEADER, from), npos) << out.substr(from);
    EXPECT_EQ(out.find("): ", from), npos) << out.substr(from);
    EXPECT_EQ(out.find("aborting"), npos) << out;
    EXPECT_EQ(out.find("illegal move"), npos) << out;
  }
  Child s;
};

TEST_F(Annotation, BothSidesToTheEndOfTheRecord) {
  // The range runs to the current move, 3, of which Black's half is not yet
  // played: the annotation ends quietly with White's third move.
  std::string out = Annotate("annotate bw", "Black(3): ");
  Expect(out, {0, 1, 2, 3, 4}, 5);
}

TEST_F(Annotation, BlackFromTheSecondMove) {
  std::string out = Annotate("annotate b 2", "Black(3): ");
  Expect(out, {3}, 5);
}

TEST_F(Annotation, WhiteInARangeEndsAtItsLastMove) {
  // Moves 1 to 2: the replay stops after Black's second move, and the game
  // stands there afterwards.
  std::string out = Annotate("annotate w 1-2", "White(3): ");
  Expect(out, {0, 2}, 4);
  // The game goes on from there: 3. Bc4 is legal, and answered.
  std::size_t sent = s.size();
  s.Write("Bc4\n");
  EXPECT_TRUE(s.WaitForLine(ProgramMove(0, 3), sent, 30)) << s.Since(sent);
}

}  // namespace
