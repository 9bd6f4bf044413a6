// The test-suite runner: judging the searched move against the solution
// line, and the summary.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "book/book.h"
#include "commands/support.h"
#include "common/output.h"
#include "driver/tools.h"
#include "search/search.h"

namespace {

class SuiteTest : public SearchCommandTest {
 protected:
  void SetUp() override {
    SearchCommandTest::SetUp();
    verbosity_level = 0;  // the runner's own lines are level 0; the search is quiet
  }
};

// Mate in one by Qxf7 (the scholar's mate) and by Ra8 (a back-rank mate):
// any search finds them.
constexpr const char* scholar = "r1bqkb1r/pppp1ppp/2n2n2/4p2Q/2B1P3/8/PPPP1PPP/RNB1K1NR w KQkq";
constexpr const char* back_rank = "6k1/5ppp/8/8/8/8/5PPP/R5K1 w";

// Runs a suite given as text; the runner closes the stream itself.
std::string RunSuite(const std::string& suite) {
  CommandInput in(suite);
  in.release();
  std::string out = Output([] { Test(); });
  EXPECT_EQ(input_stream, stdin);
  return out;
}

std::string Summary(int right, int wrong) {
  int total = right + wrong;
  char text[512];
  std::snprintf(text, sizeof text,
                "\n\n\ntest results summary:\n\n"
                "total positions searched..........%10d\n"
                "number right......................%10d\n"
                "number wrong......................%10d\n"
                "percentage right..................%10d\n"
                "percentage wrong..................%10d\n",
                total, right, wrong, total ? right * 100 / total : 0, total ? wrong * 100 / total : 0);
  return text;
}

constexpr const char* correct = "----------------------> solution correct.\n";
constexpr const char* incorrect = "----------------------> solution incorrect.\n";

TEST_F(SuiteTest, FindAndAvoidMarkers) {
  struct Case {
    const char* position;
    const char* solution;
    const char* echo;
    bool solved;
  };
  const Case cases[] = {
      {scholar, "Nf3 Qxf7!", "solution 1. Nf3 2. Qxf7! \n", true},
      {scholar, "Qxf7", "solution 1. Qxf7 \n", true},
      {scholar, "Qxf7?", "solution 1. Qxf7? \n", false},
      {scholar, "Nf3 Bb5?", "solution 1. Nf3 2. Bb5? \n", true},
      // The last marker on the line decides: these are moves to find.
      {scholar, "Nf3? Qxf7!", "solution 1. Nf3? 2. Qxf7! \n", true},
      {scholar, "Qxf7! Nf3?", "solution 1. Qxf7! 2. Nf3? \n", false},
      {back_rank, "Ra8", "solution 1. Ra8 \n", true},
      {back_rank, "Ra7 Rb1", "solution 1. Ra7 2. Rb1 \n", false},
  };
  for (const Case& c : cases) {
    std::string out =
        RunSuite(std::string("setboard ") + c.position + "\nsolution " + c.solution + "\nend\n");
    EXPECT_NE(out.find(c.echo), std::string::npos) << c.solution << "\n" << out;
    EXPECT_NE(out.find(c.solved ? correct : incorrect), std::string::npos) << c.solution;
    EXPECT_NE(out.find(c.solved ? Summary(1, 0) : Summary(0, 1)), std::string::npos) << c.solution;
  }
}

TEST_F(SuiteTest, AnUnreadableSolutionFails) {
  // No move is kept: a position to find is failed, one to avoid solved.
  std::string out = RunSuite(std::string("setboard ") + scholar + "\nsolution Qxa8\nend\n");
  EXPECT_NE(out.find("solution 1. Qxa8 "), std::string::npos);
  EXPECT_NE(out.find(incorrect), std::string::npos);
  EXPECT_NE(out.find(Summary(0, 1)), std::string::npos);
  out = RunSuite(std::string("setboard ") + scholar + "\nsolution Qxa8?\nend\n");
  EXPECT_NE(out.find(correct), std::string::npos);
}

TEST_F(SuiteTest, TwoPositionsAndTheSummary) {
  std::string out = RunSuite(std::string("title first one\n") + "setboard " + scholar + "\nsolution Qxf7\n" +
                             "remarks between records are skipped\n" + "title second\nsetboard " + back_rank +
                             "\nsolution Rb1!\nend\n");
  // The heading is the rest of the title line, blank included, in a box.
  std::string rule(55, '=');
  std::string box = rule + "\n!   first one" + std::string(40, ' ') + " !\n" + rule + "\n";
  EXPECT_NE(out.find(box), std::string::npos) << out;
  EXPECT_NE(out.find(Summary(1, 1)), std::string::npos) << out;
  EXPECT_NE(out.find("percentage right..................        50\n"
                     "percentage wrong..................        50\n"),
            std::string::npos);
  std::string::size_type depth = out.find("average search depth..............");
  ASSERT_NE(depth, std::string::npos);
  double average = std::atof(out.c_str() + depth + 34);
  EXPECT_GE(average, 1.0);
  EXPECT_LE(average, 2.0);  // sd 2
  std::string::size_type nodes = out.find("total nodes searched..............");
  ASSERT_NE(nodes, std::string::npos);
  EXPECT_GT(std::atol(out.c_str() + nodes + 34), 1);
}

TEST_F(SuiteTest, ASuiteWithoutPositionsPrintsZeros) {
  std::string out = RunSuite("title nothing to solve\nend\n");
  EXPECT_NE(out.find(Summary(0, 0) + "total nodes searched..............         0\n"
                                     "average search depth..............       0.0\n"),
            std::string::npos)
      << out;
}

TEST_F(SuiteTest, ASuiteWithoutEndIsSummarised) {
  std::string out = RunSuite(std::string("setboard ") + back_rank + "\nsolution Ra8");
  EXPECT_NE(out.find(correct), std::string::npos);
  EXPECT_NE(out.find(Summary(1, 0)), std::string::npos);
}

TEST_F(SuiteTest, SolutionWordsEndWithTheirLine) {
  // "solution" alone on its line, or with blanks after the last move, must
  // not take the next line's words as moves.
  std::string out = RunSuite(std::string("setboard ") + back_rank + "\nsolution\nRa8\nend\n");
  EXPECT_NE(out.find("solution \n"), std::string::npos) << out;
  EXPECT_NE(out.find(incorrect), std::string::npos);
  out = RunSuite(std::string("setboard ") + back_rank + "\nsolution Ra8   \nsolution Ra8\nend\n");
  EXPECT_NE(out.find("solution 1. Ra8 \n"), std::string::npos);
  EXPECT_NE(out.find(Summary(2, 0)), std::string::npos) << out;
}

TEST_F(SuiteTest, ALongSolutionLineIsCut) {
  std::string line = "solution";
  for (int i = 0; i < 40; i++) line += " Rb1";
  line += " Ra8 " + std::string(200, 'Q');
  std::string out = RunSuite(std::string("setboard ") + back_rank + "\n" + line + "\nend\n");
  EXPECT_NE(out.find("40. Rb1 41. Ra8 "), std::string::npos);
  // Ra8 came after the list was full, so only moves that are not it count.
  EXPECT_NE(out.find(incorrect), std::string::npos);
}

TEST_F(SuiteTest, AnOverlongTitleIsCut) {
  std::string title = " " + std::string(79, 't');
  std::string out = RunSuite("title" + title + std::string(300, 'u') + "\nend\n");
  EXPECT_NE(out.find("!  " + title + " !\n"), std::string::npos) << out;
  EXPECT_EQ(out.find("tu"), std::string::npos);
}

TEST_F(SuiteTest, TheLargeBookIsClosed) {
  book_file = std::tmpfile();
  RunSuite("end\n");
  EXPECT_EQ(book_file, nullptr);
}

}  // namespace
