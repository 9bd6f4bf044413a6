// Choosing a book move: the books in order, the flag and result filters, the
// candidate sets, the weighted and the searched choice, and the reports.
#include <map>
#include <regex>

#include "book_support.h"
#include "common/game.h"
#include "driver/start.h"
#include "evaluate/evaluate.h"
#include "search/search.h"

namespace {

using booktest::BookTest;
using booktest::BuildBook;
using booktest::Games;

class SelectTest : public BookTest {
 protected:
  void SetUp() override {
    BookTest::SetUp();
    AllocateHashTables();
    saved_move_number_ = move_number;
    saved_last_move_in_book_ = last_move_in_book;
    saved_show_book_ = show_book;
    saved_search_depth_ = search_depth;
    last_move_in_book = 0;
  }
  void TearDown() override {
    move_number = saved_move_number_;
    last_move_in_book = saved_last_move_in_book_;
    show_book = saved_show_book_;
    search_depth = saved_search_depth_;
    BookTest::TearDown();
  }
  // Builds both books: each text may be empty (no such book then).
  void Books(const std::string& small, const std::string& large) {
    if (!small.empty()) BuildBook("books.bin", small);
    if (!large.empty()) BuildBook("book.bin", large);
  }
  // The game position after `moves`, with its root move list, as Iterate
  // prepares it before asking the book.
  void Root(const std::string& moves, int number) {
    int mover = 0;
    ASSERT_TRUE(booktest::PlayLine(moves, 1, &mover)) << moves;
    side_ = moves.empty() ? 1 : !mover;
    move_number = number;
    repetition_head = 0;
    repetition_list[0] = position[1].hash_key;
    pv[0].path_length = pv[0].path_depth = 0;
    PrepareEvaluation(side_);
    first[0] = last[0] = move_list;
    RootMoveList(side_);
  }
  // Asks the book once; the move chosen as text, or "" for none.
  std::string Ask() {
    pv[1].path_length = 0;
    if (!Book(side_, 1)) return "";
    if (pv[1].path_length < 1) return "<no line>";
    return OutputMove(&pv[1].path[1], 1, side_);
  }
  std::string AskPrinted(std::string* printed) {
    fflush(stdout);
    ::testing::internal::CaptureStdout();
    std::string move = Ask();
    fflush(stdout);
    *printed = ::testing::internal::GetCapturedStdout();
    return move;
  }
  std::map<std::string, int> Tally(int trials) {
    std::map<std::string, int> seen;
    for (int i = 0; i < trials; i++) seen[Ask()]++;
    return seen;
  }
  int side_ = 1;
  int saved_move_number_ = 1, saved_last_move_in_book_ = 0, saved_show_book_ = 0, saved_search_depth_ = 0;
};

const std::string FOUR_FIRST_MOVES = "[a]\n1. e4\n[b]\n1. d4\n[c]\n1. c4\n[d]\n1. Nf3\n";

TEST_F(SelectTest, RandomFourChoosesEveryCandidate) {
  Books(FOUR_FIRST_MOVES, "");
  book_random = 4;
  Root("", 1);
  std::map<std::string, int> seen = Tally(400);
  EXPECT_EQ(seen.size(), 4u);
  for (const char* move : {"e4", "d4", "c4", "Nf3"}) EXPECT_GT(seen[move], 30) << move;
}

TEST_F(SelectTest, RandomFourReportsEveryCountAsOneHundred) {
  Books("[a]\n1. e4!!\n", "");
  book_random = 4;
  verbosity_level = 9;
  Root("", 1);
  std::string printed;
  EXPECT_EQ(AskPrinted(&printed), "e4");
  EXPECT_NE(printed.find("              book moves(e4)\n"), std::string::npos) << printed;
  EXPECT_NE(printed.find("               book   0.0s    100%    e4!! [played 100 times]\n"),
            std::string::npos)
      << printed;
}

TEST_F(SelectTest, AlwaysAndNeverFlagsDecide) {
  Books("[a]\n1. e4\n[b]\n1. d4!!\n[c]\n1. c4\n[d]\n1. b3??\n", "");
  Root("", 1);
  EXPECT_EQ(Tally(60), (std::map<std::string, int>{{"d4", 60}}));
  BookTest::CloseBooks();
  Books("[a]\n1. e4\n[b]\n1. d4\n[d]\n1. b3??\n", "");
  std::map<std::string, int> seen = Tally(200);
  EXPECT_EQ(seen.count("b3"), 0u);
  EXPECT_GT(seen["e4"], 0);
  EXPECT_GT(seen["d4"], 0);
  // A book whose only move must never be played has nothing to offer.
  BookTest::CloseBooks();
  Books("[d]\n1. b3??\n", "");
  EXPECT_EQ(Ask(), "");
}

// With "book mask accept !!" only moves flagged "!!" or without any flag
// survive; the development category then picks among the unflagged ones.
TEST_F(SelectTest, AcceptMaskAlwaysOnlyDropsOtherFlaggedMoves) {
  Books("", Games(3, "[a 1-0]", "1. e4") + Games(3, "[b]", "1. d4"));
  book_accept_mask = BookMask("!!");
  book_reject_mask = 3;
  Root("", 1);
  EXPECT_EQ(Tally(30), (std::map<std::string, int>{{"d4", 30}}));
}

TEST_F(SelectTest, MovesKnownOnlyFromLostGamesAreNeverPlayed) {
  Books("", Games(10, "[lost 0-1]", "1. a3") + Games(3, "[won 1-0]", "1. e4") +
                Games(20, "[drawn 1/2-1/2]", "1. h3"));
  Root("", 1);
  EXPECT_EQ(Tally(60), (std::map<std::string, int>{{"e4", 60}}));
  // Black: moves from games White won are avoided.
  BookTest::CloseBooks();
  Books("", Games(10, "[w 1-0]", "1. e4 e5") + Games(3, "[b 0-1]", "1. e4 c5"));
  Root("e4", 1);
  EXPECT_EQ(Tally(60), (std::map<std::string, int>{{"c5", 60}}));
  // In the small book every game counts as won by both sides: nothing is
  // filtered out by results.
  BookTest::CloseBooks();
  Books("[lost 0-1]\n1. a3\n", "");
  Root("", 1);
  EXPECT_EQ(Ask(), "a3");
}

// A move without flags must have been played in more than 5 % of the games;
// 0.05 is held in single precision, slightly above 0.05, so exactly 5 %
// fails.
TEST_F(SelectTest, MinimumShareOfGamesIsSlightlyAboveFivePercent) {
  const char* const moves[] = {"e4", "d4", "c4", "Nf3", "g3", "b3", "f4",  "Nc3", "e3", "d3",
                               "c3", "b4", "g4", "h3",  "h4", "a4", "Na3", "Nh3", "f3", "a3"};
  std::string twenty, nineteen;
  for (int i = 0; i < 20; i++) {
    std::string game = Games(2, "[g]", std::string("1. ") + moves[i]);
    twenty += game;
    if (i < 19) nineteen += game;
  }
  Books("", twenty);
  Root("", 1);
  EXPECT_EQ(Ask(), "");
  BookTest::CloseBooks();
  Books("", nineteen);
  EXPECT_NE(Ask(), "");
  book_min_percent_played = 0.10f;
  EXPECT_EQ(Ask(), "");
}

TEST_F(SelectTest, RarelyPlayedMovesAreNotChosen) {
  // The most played move is below the absolute lower bound: no book move.
  Books("", "[a]\n1. e4\n[b]\n1. d4\n");
  Root("", 1);
  EXPECT_EQ(Ask(), "");
  BookTest::CloseBooks();
  // Below ten times the lower bound only moves played at least twice remain.
  Books("", Games(5, "[a]", "1. e4") + Games(1, "[b]", "1. d4"));
  EXPECT_EQ(Tally(50), (std::map<std::string, int>{{"e4", 50}}));
}

TEST_F(SelectTest, SmallBookFirstThenLargeBook) {
  Books("[a]\n1. c4\n", Games(5, "[a]", "1. e4 e5"));
  Root("", 1);
  EXPECT_EQ(Ask(), "c4");
  // After 1.e4 the small book knows nothing; the large book answers.
  Root("e4", 1);
  EXPECT_EQ(Tally(20), (std::map<std::string, int>{{"e5", 20}}));
}

TEST_F(SelectTest, OutOfBookPositionsAndOldLinesGiveNoMove) {
  Books("[a]\n1. e4 e5 2. Nf3 Nc6 3. Bb5 a6 4. Ba4\n", "");
  // The root position itself must be in a book once the game is under way.
  Root("d4 d5", 2);
  EXPECT_EQ(Ask(), "");
  Root("e4 e5", 2);
  EXPECT_EQ(Ask(), "Nf3");
  // More than three moves since the last book move: the book is not asked.
  Root("e4 e5 Nf3 Nc6 Bb5 a6", 4);
  last_move_in_book = 0;
  EXPECT_EQ(Ask(), "");
  last_move_in_book = 1;
  EXPECT_EQ(Ask(), "Ba4");
}

// Captures and castling change the cluster of a position; they are found in
// their own clusters.
TEST_F(SelectTest, CapturesAndCastlingAreBookMovesToo) {
  Books("[a]\n1. e4 d5 2. exd5 Qxd5\n[b]\n1. e4 e5 2. Nf3 Nc6 3. Bc4 Nf6 4. O-O\n", "");
  Root("e4 d5", 2);
  EXPECT_EQ(Ask(), "exd5");
  Root("e4 d5 exd5", 2);
  EXPECT_EQ(Ask(), "Qxd5");
  Root("e4 e5 Nf3 Nc6 Bc4 Nf6", 4);
  last_move_in_book = 3;
  EXPECT_EQ(Ask(), "o-o");
}

TEST_F(SelectTest, ShowBookListsEveryMoveFound) {
  Books("", Games(3, "[a 1-0]", "1. e4") + Games(2, "[b 1-0]", "1. d4!"));
  show_book = 1;
  verbosity_level = 9;
  book_random = 4;
  Root("", 1);
  std::string printed;
  std::string move = AskPrinted(&printed);
  EXPECT_EQ(move, "d4") << printed;  // the "!" move is the only candidate
  const std::regex e4_line(R"( 60% +-?[0-9]+\.[0-9]{3}     e4   \[played 3 times\]\n)");
  const std::regex d4_line(R"( 40% +-?[0-9]+\.[0-9]{3}     d4!  \[played 2 times\]\n)");
  EXPECT_TRUE(std::regex_search(printed, e4_line)) << printed;
  EXPECT_TRUE(std::regex_search(printed, d4_line)) << printed;
  EXPECT_NE(printed.find("              book moves(d4)\n"), std::string::npos) << printed;
  // Each line shows the positional score of the move's own position, from
  // the mover's side: a fresh evaluation less the material.
  for (const char* text : {"e4", "d4"}) {
    Move m = InputMove(text, 1, 1, 1);
    MakeMove(1, m, 1);
    static_eval[2] = 0;
    int score = Evaluate(2, 1, -999999, 999999) - position[2].material_evaluation;
    std::string shown =
        std::string(DisplayEvaluation(score)) + " " + std::string(6 - strlen(text), ' ') + text;
    EXPECT_NE(printed.find(shown), std::string::npos) << shown << "\n" << printed;
  }
}

// "book random 0" in the large book searches the candidates that were played
// at least a quarter as often as the first.
TEST_F(SelectTest, RandomZeroSearchesTheBestSupportedCandidates) {
  Books("", Games(8, "[a]", "1. e4") + Games(8, "[b]", "1. d4") + Games(3, "[c]", "1. c4") +
                Games(1, "[d]", "1. Nf3"));
  book_random = 0;
  search_depth = 2;
  verbosity_level = 9;
  Root("", 1);
  std::string printed;
  std::string move = AskPrinted(&printed);
  EXPECT_TRUE(move == "e4" || move == "d4" || move == "c4") << move;
  // Nf3, played once against eight times, is not considered.
  const std::regex considered(R"(              moves considered \((e4|d4), (e4|d4)(, c4)?\)\n)");
  EXPECT_TRUE(std::regex_search(printed, considered)) << printed;
  EXPECT_EQ(booking, 0);
}

TEST_F(SelectTest, ADamagedBookIsReportedOnceAndPlayedWithout) {
  Books("[a]\n1. e4 e5 2. Nf3\n", "");
  booktest::WriteFile("book.bin", std::string(5000, 'x'));
  book_file = fopen("book.bin", "rb");
  ASSERT_NE(book_file, nullptr);
  // Past move one the root position is looked up in book.bin first.
  Root("e4 e5", 2);
  std::string printed;
  EXPECT_EQ(AskPrinted(&printed), "Nf3");
  EXPECT_EQ(book_file, nullptr);
  EXPECT_NE(printed.find("book file [book.bin] is damaged (truncated index); playing without it.\n"),
            std::string::npos)
      << printed;
  EXPECT_EQ(AskPrinted(&printed), "Nf3");
  EXPECT_EQ(printed.find("damaged"), std::string::npos) << printed;
}

}  // namespace
