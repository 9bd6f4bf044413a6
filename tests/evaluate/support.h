// Shared set-up for the evaluation tests: positions are written as board
// description lines and made the root of a search, the way the iterative
// deepening driver prepares one.
#ifndef PELLIK_TESTS_EVALUATE_SUPPORT_H
#define PELLIK_TESTS_EVALUATE_SUPPORT_H

#include <gtest/gtest.h>

#include <string>

#include "board/board.h"
#include "common/cases.h"
#include "common/game.h"
#include "common/output.h"
#include "evaluate/evaluate.h"
#include "search/search.h"

namespace evaltest {

// Makes the described position the game position and the root (ply 1) of a
// search for its side to move, with empty caches and no moves on the path.
inline void SetRoot(const char* text) {
  SetBoardFromText(text);
  position[1] = position[0];
  root_wtm = wtm;
  move_number = 1;
  for (int& v : static_eval) v = 0;
  for (Move& m : current_move) m = 0;
  ClearPawnHash();
  ClearKingHash();
  PrepareEvaluation(wtm);
}

// Places a position at a ply of the current path (the root stays as it is).
inline void SetPly(int ply, const char* text, Move played) {
  BoardState root = position[0];
  int side = wtm;
  SetBoardFromText(text);
  position[ply] = position[0];
  position[0] = root;
  wtm = side;
  current_move[ply - 1] = played;
  static_eval[ply] = 0;
}

// The pawn evaluation of position[ply] with its four file sets.
struct Pawns {
  int score, b_passed, w_passed, b_weak, w_weak;
};
inline Pawns EvaluatePawnsAt(int ply) {
  Pawns r{};
  r.score = EvaluatePawns(ply, &r.b_passed, &r.w_passed, &r.b_weak, &r.w_weak);
  return r;
}

// Tests run with quiet output and with both evaluation caches present.
class EvaluationTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    if (!pawn_hash_table) AllocatePawnHash(12);
    if (!king_hash_table) AllocateKingHash(12);
  }
  void SetUp() override {
    saved_verbosity_ = verbosity_level;
    verbosity_level = 0;
  }
  void TearDown() override { verbosity_level = saved_verbosity_; }

 private:
  int saved_verbosity_ = 0;
};

}  // namespace evaltest

#endif  // PELLIK_TESTS_EVALUATE_SUPPORT_H
