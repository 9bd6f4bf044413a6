// "test" over a small suite file: each position is searched to the depth
// set, judged against its solution, and the run is summed up.
#include <gtest/gtest.h>

#include <string>

#include "common/child.h"
#include "pipe/reports.h"

namespace {

constexpr std::size_t npos = std::string::npos;

// Three positions whose best moves are plain facts: a rook takes a loose
// queen (found), the same capture listed as a move to avoid (so the search,
// which plays it, fails), and a mate on the back rank (found).
const char* const SUITE =
    "title rook takes the queen\n"
    "setboard 4k3/8/8/3q4/8/8/8/3RK3 w\n"
    "solution Rxd5\n"
    "\n"
    "a remark between the positions, skipped word by word\n"
    "title the capture marked as a move to avoid\n"
    "setboard 4k3/8/8/3q4/8/8/8/3RK3 w\n"
    "solution Rxd5?\n"
    "title mate on the back rank\n"
    "setboard 6k1/5ppp/8/8/8/8/8/R5K1 w\n"
    "solution Ra8\n"
    "end\n";

TEST(Suite, RightWrongAndTheAverageDepth) {
  Child s(Arguments({"ponder=off", "sd=4"}), {{"suite.txt", SUITE}});
  ASSERT_TRUE(s.running());
  ASSERT_TRUE(s.WaitFor("White(1): ", 0));
  std::size_t sent = s.size();
  s.Write("test suite.txt\n");
  Found last = s.WaitForLine(Beginning("average search depth"), sent, 60);
  ASSERT_TRUE(last) << s.Since(sent);
  const std::string out = s.Between(sent, last.end);

  // Each title boxed: the rest of its line, from the blank after the word,
  // in a field of 50.
  const std::string rule = "=======================================================\n";
  EXPECT_NE(out.find(rule + "!   rook takes the queen                              !\n" + rule), npos) << out;
  EXPECT_NE(out.find(rule + "!   mate on the back rank                             !\n" + rule), npos) << out;
  // Each solution listed, each verdict in turn.
  std::size_t one = out.find("solution 1. Rxd5 \n");
  std::size_t two = out.find("solution 1. Rxd5? \n", one);
  std::size_t three = out.find("solution 1. Ra8 \n", two);
  ASSERT_NE(one, npos) << out;
  ASSERT_NE(two, npos) << out;
  ASSERT_NE(three, npos) << out;
  const std::string right = "----------------------> solution correct.\n";
  const std::string wrong = "----------------------> solution incorrect.\n";
  EXPECT_NE(out.substr(one, two - one).find(right), npos) << out;
  EXPECT_NE(out.substr(two, three - two).find(wrong), npos) << out;
  EXPECT_NE(out.substr(three).find(right), npos) << out;
  EXPECT_EQ(Count(out, right), 2);
  EXPECT_EQ(Count(out, wrong), 1);
  // Each search ran from an empty table and iteration 1.
  EXPECT_EQ(Count(out, std::string(HEADER) + "1)\n"), 3) << out;

  // The summary.  The first two searches stop at the set depth, 4; the mate
  // ends the third after its first iteration, so the average is 9 / 3.
  std::size_t summary = out.find("\n\n\ntest results summary:\n\n");
  ASSERT_NE(summary, npos) << out;
  const std::string totals = out.substr(summary);
  EXPECT_NE(totals.find("total positions searched..........         3\n"
                        "number right......................         2\n"
                        "number wrong......................         1\n"
                        "percentage right..................        66\n"
                        "percentage wrong..................        33\n"
                        "total nodes searched.............."),
            npos)
      << totals;
  EXPECT_NE(totals.find("average search depth..............       3.0\n"), npos) << totals;
  Found nodes = s.WaitForLine(Beginning("total nodes searched"), sent);
  ASSERT_TRUE(nodes);
  EXPECT_GT(std::stol(Words(nodes.groups[0]).back()), 0) << nodes.groups[0];

  // Commands come from the keyboard again, in the last position of the suite.
  Found prompt = s.WaitFor("White(1): ", last.end, 10);
  ASSERT_TRUE(prompt) << s.Since(last.end);
  s.Write("quit\n");
  EXPECT_EQ(s.Finish(), 0);
}

}  // namespace
