// Shared set-up for the search tests: tables of the program's default
// sizes, quiet output, no book, and helpers that search a position given
// as a board description.
#ifndef PELLIK_TESTS_SEARCH_SUPPORT_H
#define PELLIK_TESTS_SEARCH_SUPPORT_H

#include <gtest/gtest.h>

#include <cstring>

#include "board/board.h"
#include "book/book.h"
#include "common/game.h"
#include "common/output.h"
#include "evaluate/evaluate.h"
#include "moves/moves.h"
#include "search/search.h"

class SearchTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_EQ(AllocateTranspositionTables(14), 1);
    ASSERT_EQ(AllocatePawnHash(12), 1);
    ASSERT_EQ(AllocateKingHash(12), 1);
    verbosity_level = 0;
    log_file = nullptr;
    use_book = 0;
    search_move = 0;
    search_depth = 0;
    search_time_limit = 0;
    thinking = pondering = puzzling = 0;
    analyze_mode = 0;
    ics = 0;
    trace_level = 0;
    show_extensions = 0;
    default_draw_score = 0;
    tc_increment = 0;
    tc_time_remaining = 1800;
    tc_time_remaining_opponent = 1800;
    tc_moves_remaining = 60;
    tc_sudden_death = 0;
    tc_simple_average_time = 30;
    move_number = 30;
    whisper = kibitz = 0;
    easy_move = 0;
    search_failed_low = search_failed_high = 0;
    abort_search = time_abort = 0;
  }
  void TearDown() override {
    search_depth = 0;
    thinking = 0;
    verbosity_level = 9;
  }

  // Sets up the game position from a board description.
  static void Setup(const char* board) {
    if (SetBoardFromText(board)) ForgetSearchMemory();
    InitializeHashTables();
    pv[0].path_length = pv[0].path_depth = 0;
    position[1] = position[0];
  }

  // Searches the game position to a fixed depth, as the program does for
  // its own move; returns the value for the side to move.
  static int SearchTo(int depth) {
    search_depth = depth;
    thinking = 1;
    position[1] = position[0];
    int value = Iterate(wtm, 1);
    thinking = 0;
    return value;
  }

  // The move of side `side` written as `text`, in the game position.
  static Move Parse(const char* text, int side) { return InputMove(text, 0, side, 1); }

  // Whether `move` is a legal move for `side` in position[ply].
  static bool Legal(int ply, int side, Move move) {
    if (!move || !ValidMove(ply, side, move)) return false;
    BoardState saved = position[ply + 1];
    MakeMove(ply, move, side);
    const BoardState& after = position[ply + 1];
    bool legal = !Attacked(side ? after.white_king : after.black_king, ply + 1, !side);
    position[ply + 1] = saved;
    return legal;
  }
};

#endif  // PELLIK_TESTS_SEARCH_SUPPORT_H
