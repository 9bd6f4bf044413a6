// The consistency check finds planted faults and stops the program.
#include <gtest/gtest.h>

#include <string>

#include "board/board.h"
#include "common/output.h"

namespace {
// Plants faults in a sound position and checks what the consistency check reports. Findings
// captures the output of PositionConsistent at verbosity 9, restores the old level, and expects a
// return of 1 exactly when nothing was printed. The death test covers ValidatePosition, which ends
// the process.
std::string Findings(const BoardState& p) {
  int saved = verbosity_level;
  verbosity_level = 9;
  testing::internal::CaptureStdout();
  int ok = PositionConsistent(p, 0);
  std::string out = testing::internal::GetCapturedStdout();
  verbosity_level = saved;
  EXPECT_EQ(ok, out.empty() ? 1 : 0);
  return out;
}
}  // namespace

TEST(Validate, ConsistentPositionsPrintNothing) {
  BoardState p;
  InitializeChessBoard(&p);
  EXPECT_EQ(Findings(p), "");
}

TEST(Validate, MissingPawnBitIsReported) {
  BoardState p;
  InitializeChessBoard(&p);
  // Only the pawn bitboard changes, so it now disagrees with several stored fields; "good" is the
  // value recounted from the bitboards, "bad" the stored one.
  p.w_pawn &= clear_mask[E2];
  std::string out = Findings(p);
  EXPECT_NE(out.find("ERROR white occupied squares is bad!\n"), std::string::npos);
  EXPECT_NE(out.find("ERROR  material_evaluation is wrong, good=-1000, bad=0\n"), std::string::npos);
  EXPECT_NE(out.find("ERROR  white_pawns is wrong, good=7, bad=8\n"), std::string::npos);
  EXPECT_NE(out.find("ERROR!  w_pawn/board[12] don't agree!\n"), std::string::npos);
}

TEST(Validate, WrongKeyAloneGivesOneLine) {
  BoardState p;
  InitializeChessBoard(&p);
  p.hash_key ^= 1;
  EXPECT_EQ(Findings(p), "ERROR!  hash_key is bad.\n");
  // The same XOR again restores the key, leaving the pawn key as the only fault.
  p.hash_key ^= 1;
  p.pawn_hash_key ^= 2;
  EXPECT_EQ(Findings(p), "ERROR!  pawn_hash_key is bad.\n");
}

TEST(Validate, KingSquareAndStrayCode) {
  BoardState p;
  InitializeChessBoard(&p);
  p.white_king = E2;
  EXPECT_EQ(Findings(p), "ERROR!  white_king is 12, should be 4\n");
  InitializeChessBoard(&p);
  p.board[E4] = 4;  // not a piece code
  std::string out = Findings(p);
  EXPECT_NE(out.find("ERROR!  board[28]=4, should be 0\n"), std::string::npos);
}

TEST(ValidateDeathTest, StopsWithStatusOne) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  InitializeChessBoard(&position[3]);
  position[3].w_pawn &= clear_mask[E2];
  EXPECT_EXIT(ValidatePosition(3), testing::ExitedWithCode(1), "");
  // The exit happened in a child process, so position[3] here still holds the planted fault.
  InitializeChessBoard(&position[3]);
  ValidatePosition(3);  // a sound position returns normally
}
