// Setting up positions: the starting array, derived fields, and the board
// description line with its error messages.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "board/board.h"
#include "common/game.h"
#include "common/input.h"
#include "common/output.h"
#include "moves/moves.h"
#include "search/search.h"

namespace {

// Checks how a position gets into position[0], either from the starting array or from a
// description line, and that its derived fields, hash keys and repetition history follow. The
// tests share global state (position[0], wtm, input_stream, verbosity_level), which the fixture
// sets up before and puts back after each test. SetBoardWith feeds a line through a temporary
// file, while the other tests hand the text straight to SetBoardFromText. ExpectSameRecord
// compares two records field by field, so a failure names the field that differs.
void ExpectSameRecord(const BoardState& a, const BoardState& b) {
  EXPECT_EQ(a.w_pawn, b.w_pawn);
  EXPECT_EQ(a.w_knight, b.w_knight);
  EXPECT_EQ(a.w_bishop, b.w_bishop);
  EXPECT_EQ(a.w_rook, b.w_rook);
  EXPECT_EQ(a.w_queen, b.w_queen);
  EXPECT_EQ(a.w_king, b.w_king);
  EXPECT_EQ(a.w_occupied, b.w_occupied);
  EXPECT_EQ(a.b_pawn, b.b_pawn);
  EXPECT_EQ(a.b_knight, b.b_knight);
  EXPECT_EQ(a.b_bishop, b.b_bishop);
  EXPECT_EQ(a.b_rook, b.b_rook);
  EXPECT_EQ(a.b_queen, b.b_queen);
  EXPECT_EQ(a.b_king, b.b_king);
  EXPECT_EQ(a.b_occupied, b.b_occupied);
  EXPECT_EQ(a.occupied_rl90, b.occupied_rl90);
  EXPECT_EQ(a.occupied_rl45, b.occupied_rl45);
  EXPECT_EQ(a.occupied_rr45, b.occupied_rr45);
  EXPECT_EQ(a.hash_key, b.hash_key);
  EXPECT_EQ(a.pawn_hash_key, b.pawn_hash_key);
  EXPECT_EQ(a.rooks_queens, b.rooks_queens);
  EXPECT_EQ(a.bishops_queens, b.bishops_queens);
  EXPECT_EQ(a.enpassant_target, b.enpassant_target);
  EXPECT_EQ(a.material_evaluation, b.material_evaluation);
  // The board is an array, and == would compare addresses instead of contents.
  EXPECT_EQ(0, std::memcmp(a.board, b.board, sizeof a.board));
  EXPECT_EQ(a.w_castle, b.w_castle);
  EXPECT_EQ(a.b_castle, b.b_castle);
  EXPECT_EQ(a.white_pieces, b.white_pieces);
  EXPECT_EQ(a.black_pieces, b.black_pieces);
  EXPECT_EQ(a.white_pawns, b.white_pawns);
  EXPECT_EQ(a.black_pawns, b.black_pawns);
  EXPECT_EQ(a.white_king, b.white_king);
  EXPECT_EQ(a.black_king, b.black_king);
  EXPECT_EQ(a.rule_50_moves, b.rule_50_moves);
}

class SetBoardTest : public ::testing::Test {
 protected:
  void SetUp() override {
    InitializeChessBoard(&position[0]);
    // The side to move is a global that is set separately from the board record, so each reset
    // needs both steps.
    wtm = 1;
    saved_verbosity = verbosity_level;
  }
  void TearDown() override {
    verbosity_level = saved_verbosity;
    input_stream = stdin;
    InitializeChessBoard(&position[0]);
    wtm = 1;
  }
  // Runs SetBoard on `line` as if typed after the command word, and returns
  // what it printed.
  std::string SetBoardWith(const std::string& line) {
    FILE* in = tmpfile();
    fputs(line.c_str(), in);
    // The second line is a sentinel: if SetBoard left part of its own line unread, or read too
    // far, the ReadInputLine call below would not return "next".
    fputs("\nnext\n", in);
    rewind(in);
    input_stream = in;
    testing::internal::CaptureStdout();
    SetBoard();
    std::string out = testing::internal::GetCapturedStdout();
    char rest[16];
    ReadInputLine(rest, sizeof rest);
    EXPECT_STREQ(rest, "next") << "the rest of the line must be consumed";
    fclose(in);
    // The temporary file is closed by now, so input_stream must not go on pointing to it.
    input_stream = stdin;
    return out;
  }
  int saved_verbosity = 9;
};

}  // namespace

TEST_F(SetBoardTest, InitialPositionFacts) {
  const BoardState& p = position[0];
  EXPECT_EQ(p.board[A1], rook);
  EXPECT_EQ(p.board[D1], queen);
  EXPECT_EQ(p.board[E1], king);
  EXPECT_EQ(p.board[E8], -king);
  EXPECT_EQ(p.white_king, E1);
  EXPECT_EQ(p.black_king, E8);
  EXPECT_EQ(p.white_pieces, 31);
  EXPECT_EQ(p.black_pieces, 31);
  EXPECT_EQ(p.white_pawns, 8);
  EXPECT_EQ(p.black_pawns, 8);
  EXPECT_EQ(p.material_evaluation, 0);
  // Bit 1 is castling on the king's side and bit 2 on the queen's side, so 3 means both. In a
  // later test "Kq" gives 1 for White and 2 for Black.
  EXPECT_EQ(p.w_castle, 3);
  EXPECT_EQ(p.b_castle, 3);
  EXPECT_EQ(FirstOne(p.w_rook), A1);
  EXPECT_EQ(LastOne(p.w_rook), H1);
  EXPECT_EQ(PositionConsistent(p, 1), 1);
}

TEST_F(SetBoardTest, DescriptionOfTheStartEqualsTheStartingArray) {
  BoardState start;
  InitializeChessBoard(&start);
  SetBoardFromText("rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq");
  ExpectSameRecord(position[0], start);
  EXPECT_EQ(wtm, 1);
  // The head is 0 with White to move and 1 with Black to move, as the next test shows.
  EXPECT_EQ(repetition_head, 0);
}

TEST_F(SetBoardTest, EmptyBoardAndEnPassantSquare) {
  SetBoardFromText("8/8/8/8/8/8/8/8 w");
  EXPECT_EQ(Occupied(position[0]), BitBoard{0});
  EXPECT_EQ(position[0].w_castle, 0);
  EXPECT_EQ(position[0].b_castle, 0);

  SetBoardFromText("rnbqkbnr/pppppppp/8/8/4P3/8/PPPP1PPP/RNBQKBNR b KQkq e3");
  EXPECT_EQ(position[0].enpassant_target, set_mask[E3]);
  EXPECT_EQ(wtm, 0);
  EXPECT_EQ(repetition_head, 1);
  BoardState without = position[0];
  without.enpassant_target = 0;
  // Recomputes the key of the copy after its target is cleared, so the two keys may differ only by
  // the number for e3.
  SetChessBitBoards(&without);
  EXPECT_EQ(position[0].hash_key, without.hash_key ^ enpassant_random[E3]);

  // The same position without the last field must clear the target left by the call before.
  SetBoardFromText("rnbqkbnr/pppppppp/8/8/4P3/8/PPPP1PPP/RNBQKBNR b KQkq");
  EXPECT_EQ(position[0].enpassant_target, BitBoard{0});
}

TEST_F(SetBoardTest, OverfullRankLeavesThePositionUnchanged) {
  BoardState before = position[0];
  // The ranks add up to 9 pawns, 4 + 1 + 4 = 9 and 7 + 1 + 2 = 10 squares. The last text also has
  // only two ranks, yet the overfull rank is what gets reported.
  for (const char* text : {"ppppppppp/8/8/8/8/8/8/8 w", "4k4/8/8/8/8/8/8/4K3 w", "7p2/8 w"}) {
    testing::internal::CaptureStdout();
    SetBoardFromText(text);
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "more than 8 squares on one rank\n") << text;
    ExpectSameRecord(position[0], before);
    EXPECT_EQ(wtm, 1);
  }
}

TEST_F(SetBoardTest, BadSideMeansBlackToMove) {
  testing::internal::CaptureStdout();
  SetBoardFromText("4k3/8/8/8/8/8/8/4K3 x");
  EXPECT_EQ(testing::internal::GetCapturedStdout(), "side to move is bad\n");
  EXPECT_EQ(wtm, 0);
  // Unlike an overfull rank, a bad side letter does not keep the old position: the pieces are
  // placed all the same.
  EXPECT_EQ(position[0].board[E1], king);
}

TEST_F(SetBoardTest, StrayCharactersAreReportedOnceEach) {
  // A "-" inside the castling letters is stray; a "-" standing alone is the
  // "none" of Forsyth-Edwards notation, and the two counters are its own.
  testing::internal::CaptureStdout();
  SetBoardFromText("r3k2r/8/8/8/8/8/8/R3K2R w KQ-kq - 0 1");
  EXPECT_EQ(testing::internal::GetCapturedStdout(), "position ok, color/castle/enpassant is bad.\n");
  EXPECT_EQ(position[0].w_castle, 3);
  EXPECT_EQ(position[0].b_castle, 3);
  EXPECT_EQ(PositionConsistent(position[0], 1), 1);
  for (const char* stray :
       {"4k3/8/8/8/8/8/8/4K3 w --", "4k3/8/8/8/8/8/8/4K3 w -K", "4k3/8/8/8/8/8/8/4K3 w K-"}) {
    testing::internal::CaptureStdout();
    SetBoardFromText(stray);
    EXPECT_NE(testing::internal::GetCapturedStdout(), "") << stray;
  }
}

// The two numbers that end a full Forsyth-Edwards description are read, not
// reported; a third number, or digits run into other characters, are stray.
TEST_F(SetBoardTest, TheCountersOfAFullDescriptionAreRead) {
  struct Case {
    const char* text;
    int halfmoves, move_number;
    int complaints;
  };
  const Case cases[] = {
      {"4k3/8/8/8/8/8/8/4K3 w - - 0 1", 0, 1, 0},
      {"4k3/8/8/8/8/8/8/4K3 b - - 37 112", 37, 112, 0},
      {"4k3/8/8/8/8/8/8/4K3 w - - 130 67", 130, 67, 0},
      {"4k3/8/8/8/8/8/8/4K3 w - - 5", 5, -1, 0},
      {"4k3/8/8/8/8/8/8/4K3 w", -1, -1, 0},
      {"4k3/8/8/8/8/8/8/4K3 w - - 1 2 3", 1, 2, 1},
      {"4k3/8/8/8/8/8/8/4K3 w - - 1x 2", 2, -1, 2},
  };
  for (const Case& c : cases) {
    BoardCounters counters;
    testing::internal::CaptureStdout();
    EXPECT_EQ(SetBoardFromText(c.text, &counters), 1) << c.text;
    std::string said = testing::internal::GetCapturedStdout();
    int complaints = 0;
    for (std::size_t at = said.find("is bad."); at != std::string::npos; at = said.find("is bad.", at + 1))
      complaints++;
    EXPECT_EQ(complaints, c.complaints) << c.text << ": " << said;
    EXPECT_EQ(counters.halfmoves, c.halfmoves) << c.text;
    EXPECT_EQ(counters.move_number, c.move_number) << c.text;
    // Set-up itself starts the fifty-move count afresh; the caller decides.
    EXPECT_EQ(position[0].rule_50_moves, 0) << c.text;
  }
}

TEST_F(SetBoardTest, ALoneDashMeansNoCastlingOrNoEnPassant) {
  struct Case {
    const char* text;
    // An enpassant of -1 means that no target is expected; otherwise it is the square number.
    int w_castle, b_castle, enpassant;
  };
  const Case cases[] = {
      {"4k3/8/8/8/8/8/8/4K3 w - -", 0, 0, -1},      {"4k3/8/8/8/8/8/8/4K3 b -", 0, 0, -1},
      {"r3k2r/8/8/8/8/8/8/R3K2R w Kq -", 1, 2, -1}, {"4k3/8/8/3pP3/8/8/8/4K3 w - d6", 0, 0, D6},
      {"4k3/8/8/8/8/8/8/4K3 w\t-\t-", 0, 0, -1},
  };
  for (const Case& c : cases) {
    testing::internal::CaptureStdout();
    SetBoardFromText(c.text);
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "") << c.text;
    EXPECT_EQ(position[0].w_castle, c.w_castle) << c.text;
    EXPECT_EQ(position[0].b_castle, c.b_castle) << c.text;
    EXPECT_EQ(position[0].enpassant_target, c.enpassant < 0 ? 0 : set_mask[c.enpassant]) << c.text;
  }
}

TEST_F(SetBoardTest, ReadsOneLineAndEchoesItWhenNotTyped) {
  std::string out = SetBoardWith("8/8/8/8/8/8/8/K6k w");
  EXPECT_EQ(out, "8/8/8/8/8/8/8/K6k w\n");
  EXPECT_EQ(position[0].white_king, A1);
  EXPECT_EQ(position[0].black_king, H1);
}

TEST_F(SetBoardTest, OverlongAndEmptyLinesStayInsideTheBuffer) {
  // Only the first 79 characters of a line are read; the rest is dropped.
  std::string line = "8/8/8/8/8/8/8/K6k w " + std::string(5000, 'K');
  // The description up to the blank after "w" takes 20 characters, so 59 of the 5000 letters are
  // read. Repeating K sets the same bit again, which leaves w_castle at 1 although the king stands
  // on a1: the letters are not checked against the pieces. SetBoardWith also checks that the
  // unread remainder is dropped.
  std::string out = SetBoardWith(line);
  EXPECT_EQ(out.substr(0, 79), line.substr(0, 79));
  EXPECT_EQ(position[0].w_castle, 1);
  EXPECT_EQ(position[0].white_king, A1);

  // Starting from a full board makes the empty one below proof that the blank line cleared it.
  InitializeChessBoard(&position[0]);
  out = SetBoardWith("");
  EXPECT_NE(out.find("side to move is bad"), std::string::npos);
  EXPECT_EQ(Occupied(position[0]), BitBoard{0});
}

// The game position heads the repetition history, so the starting position
// counts among the positions a repetition is measured against.
TEST_F(SetBoardTest, TheGamePositionHeadsTheRepetitionHistory) {
  SetBoardFromText("4k3/8/8/8/8/8/8/4K3 b");
  EXPECT_EQ(repetition_head, 1);
  EXPECT_EQ(repetition_list[1], position[0].hash_key);

  InitializeChessBoard(&position[0]);
  wtm = 1;
  // Initializing the game position resets the history as well: the head returns to 0 and slot 0
  // holds the key of the start.
  EXPECT_EQ(repetition_head, 0);
  EXPECT_EQ(repetition_list[0], position[0].hash_key);
  // Nf3 Nf6 Ng1 Ng8 twice: the starting position stands for the third time.
  const Move shuffle[4] = {MakeMoveWord(G1, F3, knight), MakeMoveWord(G8, F6, knight),
                           MakeMoveWord(F3, G1, knight), MakeMoveWord(F6, G8, knight)};
  for (int round = 0; round < 2; round++)
    for (int i = 0; i < 4; i++) {
      // Runs before each move, so it also sees the start's second occurrence, after four moves,
      // which is not yet a draw. Only after all eight does the check below find the third.
      EXPECT_EQ(RepetitionDraw(), 0) << "round " << round << " move " << i;
      MakeMoveRoot(shuffle[i], wtm);
      wtm = !wtm;
    }
  EXPECT_EQ(RepetitionDraw(), 1);
}
