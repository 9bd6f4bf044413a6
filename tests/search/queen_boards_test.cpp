// Boards of a dozen queens and more, whose material alone is worth more
// than a mate: a search to a fixed depth must still end, with a legal move
// (the mating one where there is a mate in one), and so must the analysis
// of such records.  The program runs as a child, so that a search that
// never ends is killed and reported instead of stopping the test suite.
#include <cctype>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include "common/cases.h"
#include "common/child.h"
#include "search/support.h"

namespace {

struct Case {
  const char* name;
  const char* board;  // the placement and the side to move
  bool mate_in_one;   // the side to move mates in one (as Stockfish 15.1 finds)
};
void PrintTo(const Case& c, std::ostream* os) { *os << Quoted(c.board); }

const Case CASES[] = {
    // Eleven queens against two pawns.
    {"eleven queens", "7k/6pp/8/8/8/QQQ5/QQQQQQQQ/K7 w", true},
    // The position with 218 legal moves for White.
    {"nine queens and the rest", "R6R/3Q4/1Q4Q1/4Q3/2Q4Q/Q4Q2/pp1Q4/kBNN1KB1 w", true},
    // Fourteen queens against four and two pawns, either side to move; with
    // Black to move White mates in four, beyond the deepest search here.
    {"fourteen against four", "k7/pp1qqqq1/8/8/8/8/QQQQQQQQ/QQQQQQK1 w", true},
    {"fourteen against four the other side to move", "k7/pp1qqqq1/8/8/8/8/QQQQQQQQ/QQQQQQK1 b", false},
    // Pawns on both sides, eleven queens on one.
    {"eleven queens and pawns", "k7/pp6/8/8/8/P7/1QQQQQQQ/QQQQK3 w", true},
    {"eleven queens and pawns the other side to move", "k7/pp6/8/8/8/P7/1QQQQQQQ/QQQQK3 b", false},
};

// The board with the colours changed round and turned top to bottom, the
// other side to move: the same position for the other colour.
std::string Mirrored(const std::string& board) {
  std::istringstream in(board);
  std::string placement, side;
  in >> placement >> side;
  std::vector<std::string> ranks;
  std::istringstream rows(placement);
  for (std::string rank; std::getline(rows, rank, '/');) ranks.push_back(rank);
  std::string turned;
  for (auto rank = ranks.rbegin(); rank != ranks.rend(); ++rank) {
    if (!turned.empty()) turned += '/';
    for (unsigned char c : *rank)
      turned += static_cast<char>(std::isupper(c) ? std::tolower(c) : std::toupper(c));
  }
  return turned + (side == "w" ? " b" : " w");
}

constexpr int DEPTHS = 4;
constexpr int SECONDS = 120;  // far beyond what any of these searches needs

class QueenRecords : public SearchTest {
 protected:
  // Whether `text` is a legal move on `board`.
  static bool LegalOn(const std::string& board, const std::string& text) {
    Setup(board.c_str());
    return Legal(0, wtm, Parse(text.c_str(), wtm));
  }
};

class QueenBoards : public QueenRecords, public ::testing::WithParamInterface<Case> {};

TEST_P(QueenBoards, EverySearchToAFixedDepthEndsWithALegalMove) {
  // The program's move on a line of its own.
  static const std::regex move_line("(White|Black)\\(\\d+\\): (\\S+) $");
  const LineTest is_move = [](const std::string& line, std::vector<std::string>& parts) {
    std::smatch m;
    if (!std::regex_search(line, m, move_line)) return false;
    parts.push_back(m[2]);
    return true;
  };
  for (const std::string& board : {std::string(GetParam().board), Mirrored(GetParam().board)}) {
    Child child(std::vector<std::string>{}, {}, Launch{ErrorOutput::discarded});
    ASSERT_TRUE(child.Write("ansi off\nponder off\n"));
    std::size_t from = 0;
    // One search at a time: lines typed during a search would reach it.
    for (int depth = 1; depth <= DEPTHS; depth++) {
      ASSERT_TRUE(child.Write("sd " + std::to_string(depth) + "\nsetboard " + board + "\ngo\n"));
      Found move = child.WaitForLine(is_move, from, SECONDS);
      ASSERT_TRUE(move) << board << " depth " << depth << ": no move\n" << child.Since(from).substr(0, 4000);
      Found done = child.WaitFor("time used:", move.end, SECONDS);
      ASSERT_TRUE(done) << board << " depth " << depth << "\n" << child.Since(from);
      EXPECT_TRUE(LegalOn(board, move.groups[1])) << board << " depth " << depth << ": " << move.groups[1];
      // A mate is announced on the line after the move.
      if (GetParam().mate_in_one) {
        EXPECT_NE(child.Between(move.end, done.at).find("checkmate"), std::string::npos)
            << board << " depth " << depth << ": " << move.groups[1];
      }
      from = done.end;
    }
    ASSERT_TRUE(child.WriteLine("quit"));
    EXPECT_EQ(child.Finish(SECONDS), 0) << board;
  }
}

// The analysis of a file of such records: each gets its principal
// variation, beginning with a legal move, and a mate in one its value.
TEST_F(QueenRecords, AnalysisOfEachEnds) {
  std::vector<std::string> boards;
  std::vector<bool> mate_in_one;
  for (const Case& c : CASES) {
    boards.push_back(c.board);
    boards.push_back(Mirrored(c.board));
    mate_in_one.insert(mate_in_one.end(), 2, c.mate_in_one);
  }
  std::string records;
  for (const std::string& board : boards) records += board + " - -\n";
  TempFolder folder;
  folder.Write("in.epd", records);
  ProgramRun run;
  run.input = "ponder off\nsd 3\nepdpfga in.epd out.epd\nquit\n";
  run.errors = ErrorOutput::discarded;
  run.seconds = SECONDS;
  Outcome outcome = RunProgram(folder.path(), run);
  ASSERT_EQ(outcome.status, 0) << "did not end\n" << outcome.output.substr(0, 4000);
  std::istringstream out(folder.Read("out.epd"));
  std::vector<std::string> lines;
  for (std::string line; std::getline(out, line);) lines.push_back(line);
  ASSERT_EQ(lines.size(), boards.size()) << folder.Read("out.epd");
  static const std::regex pv(" pv ([^ ;]+)[^;]*;");
  static const std::regex ce(" ce (-?\\d+);");
  for (std::size_t i = 0; i < boards.size(); i++) {
    std::smatch first, value;
    ASSERT_TRUE(std::regex_search(lines[i], first, pv)) << lines[i];
    EXPECT_TRUE(LegalOn(boards[i], first[1])) << lines[i];
    ASSERT_TRUE(std::regex_search(lines[i], value, ce)) << lines[i];
    // A mate in one move is worth 32768 - 2.
    if (mate_in_one[i]) {
      EXPECT_EQ(value[1], "32766") << lines[i];
    }
  }
}

INSTANTIATE_TEST_SUITE_P(Search, QueenBoards, ::testing::ValuesIn(CASES), CaseName());

}  // namespace
