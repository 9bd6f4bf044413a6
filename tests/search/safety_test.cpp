// Searching never plays an illegal move and never runs past its arrays:
// long checking sequences, boards full of queens, very long lines, games
// past the fifty-move count, and positions that cannot arise in a game.
#include <string>

#include "search/support.h"

namespace {

class SafetyTest : public SearchTest {
 protected:
  // Searches for `seconds` (a fixed time), or else to `depth`, and returns
  // the move.
  Move Think(int depth, int seconds) {
    search_depth = seconds ? 0 : depth;
    search_time_limit = seconds;
    thinking = 1;
    position[1] = position[0];
    pv[0].path_length = pv[0].path_depth = 0;
    Iterate(wtm, 1);
    thinking = 0;
    search_time_limit = 0;
    search_depth = 0;
    return pv[1].path_length > 0 ? pv[1].path[1] : 0;
  }
  // Plays `plies` moves of the program against itself from the game position.
  void SelfPlay(int plies, int depth) {
    for (int i = 0; i < plies; i++) {
      Move move = Think(depth, 0);
      if (!move) return;  // mate or stalemate
      ASSERT_TRUE(Legal(0, wtm, move)) << "ply " << i << " " << OutputMove(&move, 0, wtm);
      MakeMoveRoot(move, wtm);
      wtm = !wtm;
      ASSERT_LE(repetition_head, REPETITION_GAME_ROOM);
    }
  }
};

TEST_F(SafetyTest, SelfPlayMovesAreLegal) {
  Setup("r3k2r/p1ppqpb1/bn2pnp1/3PN3/1p2P3/2N2Q1p/PPPBBPPP/R3K2R w KQkq");
  SelfPlay(16, 3);
  Setup("8/2p5/3p4/KP5r/1R3p1k/8/4P1P1/8 w");
  SelfPlay(16, 4);
}

TEST_F(SafetyTest, LongCheckingSequences) {
  // Queens of both sides with checks everywhere: the check extensions run
  // up to twice the iteration depth.
  const char* boards[] = {
      "3q4/8/8/2k5/8/8/5QK1/8 w",
      "8/8/8/3k4/8/8/1q6/K1Q5 b",
      "6k1/6p1/5q2/8/8/5Q2/6P1/6K1 w",
  };
  for (const char* board : boards) {
    Setup(board);
    Move move = Think(0, 1);
    ASSERT_NE(move, 0u) << board;
    EXPECT_TRUE(Legal(0, wtm, move)) << board;
    EXPECT_LT(max_search_depth, MAX_PLY);
  }
}

TEST_F(SafetyTest, BoardsFullOfQueens) {
  const char* boards[] = {
      // The position with 218 legal moves for White.
      "R6R/3Q4/1Q4Q1/4Q3/2Q4Q/Q4Q2/pp1Q4/kBNN1KB1 w",
      // A dozen queens, six a side.
      "qqq1k1qq/8/q7/8/7Q/8/8/QQ2K1QQ w",
      "qqq1k1qq/8/q7/8/7Q/8/8/QQ2K1QQ b",
      // Fourteen white queens, as many as set-up takes (sixteen are refused).
      "6nk/6pp/8/8/QQQQQQQQ/8/QQQQQQ2/K7 w",
  };
  for (const char* board : boards) {
    Setup(board);
    Move list[MOVE_LIST_SIZE];
    const BoardState& p = position[0];
    int count =
        static_cast<int>(GenerateMoves(0, 1, wtm, ~(wtm ? p.w_occupied : p.b_occupied), 1, list) - list);
    EXPECT_GE(count, 70) << board;
    Move move = Think(0, 1);
    ASSERT_NE(move, 0u) << board;
    EXPECT_TRUE(Legal(0, wtm, move)) << board;
    EXPECT_LE(last[1] - first[1], ROOT_LIST_SIZE);
  }
}

TEST_F(SafetyTest, SideNotToMoveInCheckIsNeverCaptured) {
  // White to move while the black king stands in check: the king is not
  // taken; the program plays a move and the game goes on.
  const char* boards[] = {
      "4k3/8/8/8/8/8/4R3/4K3 w",
      "4k3/3P4/8/8/8/8/8/4K3 w",
      "R3k3/8/8/8/8/8/8/4K2r b",
  };
  for (const char* board : boards) {
    Setup(board);
    Move move = Think(5, 0);
    ASSERT_NE(move, 0u) << board;
    EXPECT_NE(Captured(move), king) << board;
    EXPECT_TRUE(Legal(0, wtm, move)) << board;
  }
}

TEST_F(SafetyTest, GamePastTheFiftyMoveCount) {
  // Two hundred and forty plies of knight moves without a capture or a pawn
  // move, searching after each of the last ones: the repetition list keeps
  // room for the search path.
  Setup("4k3/4p3/8/8/8/8/4P3/1N2K1n1 w");
  const char* cycle[] = {"Nc3", "Nh3", "Nb1", "Ng1"};
  int side = 1;
  for (int ply = 0; ply < 240; ply++) {
    Move move = Parse(cycle[ply % 4], side);
    ASSERT_NE(move, 0u);
    MakeMoveRoot(move, side);
    side = !side;
    ASSERT_LE(repetition_head, REPETITION_GAME_ROOM);
  }
  wtm = side;
  EXPECT_EQ(RepetitionDraw(), 2);
  Move move = Think(6, 0);
  ASSERT_NE(move, 0u);
  EXPECT_TRUE(Legal(0, wtm, move));
  // Every move but a pawn move is a draw by the fifty-move rule.
  if (Piece(move) != pawn) {
    EXPECT_EQ(last_search_value, DrawScore());
  }
  EXPECT_EQ(repetition_head, REPETITION_GAME_ROOM);
}

TEST_F(SafetyTest, VeryLongLineFitsTheWhisperText) {
  // A principal variation as long as the records allow, every move written
  // in full (knights shuffling with long spellings), whispered.
  Setup("n3k2n/8/8/8/8/8/8/N3K2N w");
  const char* cycle[] = {"Nb3", "Nb6", "Na1", "Na8"};
  pv[1].path_length = 0;
  int side = 1;
  for (int i = 1; i <= MAX_PV_LENGTH; i++) {
    Move move = InputMove(cycle[(i - 1) % 4], i, side, 1);
    ASSERT_NE(move, 0u) << i;
    pv[1].path[i] = move;
    pv[1].path_length = i;
    position[i + 1] = position[i];
    MakeMove(i, move, side);
    side = !side;
  }
  position[1] = position[0];
  first[1] = move_list;
  last[1] = move_list + 1;
  move_list[0] = pv[1].path[1];
  current_move[1] = pv[1].path[1];
  root_wtm = 1;
  whisper = 1;
  booking = 1;  // the text then starts with "(book)"
  abort_search = 0;
  nodes_searched = noise_level + 1;
  verbosity_level = 0;
  show_extensions = 1;
  SearchOutput(0, 0, 100);
  booking = 0;
  whisper = 0;
  show_extensions = 0;
  std::string text(whisper_text);
  EXPECT_LT(text.size(), sizeof whisper_text);
  EXPECT_EQ(text.rfind("(book)", 0), 0u);
  int moves = 0;
  for (char c : text) moves += c == ' ';
  EXPECT_EQ(moves, MAX_PV_LENGTH);
}

TEST_F(SafetyTest, PreviousLineOfAnyLengthIsReplayed) {
  // pv[0] as the driver leaves it after a long search: the first iteration
  // follows it without running past the records.
  Setup("n3k2n/8/8/8/8/8/8/N3K2N w");
  const char* cycle[] = {"Nb3", "Nb6", "Na1", "Na8"};
  int side = 1;
  for (int i = 1; i <= MAX_PV_LENGTH; i++) {
    position[i] = i == 1 ? position[0] : position[i];
    Move move = InputMove(cycle[(i - 1) % 4], i, side, 1);
    ASSERT_NE(move, 0u);
    pv[0].path[i] = move;
    MakeMove(i, move, side);
    side = !side;
  }
  pv[0].path_length = MAX_PV_LENGTH;
  pv[0].path_depth = 3;
  search_depth = 5;
  thinking = 1;
  position[1] = position[0];
  Iterate(wtm, 1);
  thinking = 0;
  search_depth = 0;
  ASSERT_GE(pv[1].path_length, 1);
  EXPECT_TRUE(Legal(0, wtm, pv[1].path[1]));
  EXPECT_LE(pv[1].path_length, MAX_PV_LENGTH);
}

}  // namespace
