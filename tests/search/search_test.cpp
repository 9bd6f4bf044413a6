// The full-width search and the quiescence search at single nodes: null
// move, extensions, mates and draws found inside the tree.
#include "search/support.h"

namespace {

class NodeTest : public SearchTest {
 protected:
  // Makes `board` the position at `ply` of a search whose iteration depth is
  // `iteration`; the plies above hold no moves.
  void At(int ply, const char* board, int iteration) {
    Setup(board);
    root_wtm = ply % 2 ? wtm : !wtm;
    PrepareEvaluation(root_wtm);
    iteration_depth = iteration;
    repetition_head = 0;
    first[0] = last[0] = move_list;
    for (int p = 1; p < ply; p++) {
      first[p] = last[p] = move_list + p;
      current_move[p] = 0;
      in_check[p] = 0;
      extended_reason[p] = 0;
      position[p] = position[0];
      position[p].hash_key ^= static_cast<std::uint64_t>(p) << 32;  // no repetitions
    }
    position[ply] = position[0];
    nodes_searched = 0;
    next_time_check = 1 << 30;
    null_moves_tried = check_extensions_done = recapture_extensions_done = 0;
    evaluations = 0;
  }
};

TEST_F(NodeTest, NoNullMoveWithOnlyKingAndPawns) {
  At(2, "4k3/pppp4/8/8/8/8/PPPP4/4K3 w", 4);
  Search(-100, 100, 1, 4, 2, 1, node_cut);
  EXPECT_EQ(null_moves_tried, 0);
  At(2, "4k3/pppp4/8/8/8/8/PPPP4/1N2K3 w", 4);
  Search(-100, 100, 1, 4, 2, 1, node_cut);
  EXPECT_GT(null_moves_tried, 0);
}

TEST_F(NodeTest, NoNullMoveAfterACapture) {
  // At depth 1 the children are quiescence nodes, which never try a null
  // move: any null move counted is this node's.
  At(2, "4k3/pppp4/8/8/8/8/PPPP4/1N2K3 w", 1);
  current_move[1] = MakeMoveWord(D5, D4, pawn, knight);
  Search(-100, 100, 1, 1, 2, 1, node_cut);
  EXPECT_EQ(null_moves_tried, 0);
}

TEST_F(NodeTest, NoNullMoveOnThePrincipalVariation) {
  At(2, "4k3/pppp4/8/8/8/8/PPPP4/1N2K3 w", 1);
  Search(-100, 100, 1, 1, 2, 1, node_pv);
  EXPECT_EQ(null_moves_tried, 0);
  At(2, "4k3/pppp4/8/8/8/8/PPPP4/1N2K3 w", 1);
  Search(-100, 100, 1, 1, 2, 1, node_cut);
  EXPECT_EQ(null_moves_tried, 1);
}

TEST_F(NodeTest, SideInCheckIsExtendedWithinTwiceTheIterationDepth) {
  // Black to move at ply 3 is in check from the rook on e1.
  At(3, "4k3/8/8/8/8/8/8/4RK2 b", 3);
  Search(-100, 100, 0, 1, 3, 1, node_cut);
  EXPECT_TRUE(in_check[3]);
  EXPECT_TRUE(extended_reason[3] & extended_check);
  EXPECT_EQ(check_extensions_done, 1);
  // ply + depth = 4 > 2 x 1: not extended.
  At(3, "4k3/8/8/8/8/8/8/4RK2 b", 1);
  Search(-100, 100, 0, 1, 3, 1, node_cut);
  EXPECT_TRUE(in_check[3]);
  EXPECT_FALSE(extended_reason[3] & extended_check);
  EXPECT_EQ(check_extensions_done, 0);
}

TEST_F(NodeTest, RecaptureRestoringTheBalanceIsExtended) {
  // White's bishop has just taken the knight on d5 (position at ply 1 is
  // before that capture); the pawn on e6 takes back.
  At(1, "4k3/8/4p3/3n4/8/1B6/8/4K3 w", 2);
  position[1] = position[0];
  Move bxd5 = Parse("Bxd5", 1);
  ASSERT_NE(bxd5, 0u);
  current_move[1] = bxd5;
  MakeMove(1, bxd5, 1);
  first[1] = last[1] = move_list;
  Search(-100000, 100000, 0, 1, 2, 1, node_cut);
  EXPECT_EQ(recapture_extensions_done, 1);
  // A second recapture right after an extended one is not extended again.
  At(1, "4k3/8/4p3/3n4/8/1B6/8/4K3 w", 2);
  position[1] = position[0];
  current_move[1] = bxd5;
  extended_reason[1] = extended_recapture;
  MakeMove(1, bxd5, 1);
  first[1] = last[1] = move_list;
  Search(-100000, 100000, 0, 1, 2, 1, node_cut);
  EXPECT_EQ(recapture_extensions_done, 0);
}

TEST_F(NodeTest, CheckmateAtPlyThree) {
  At(3, "k7/1Q6/1K6/8/8/8/8/8 b", 3);
  EXPECT_EQ(Search(-MATE, MATE, 0, 2, 3, 1, node_cut), 3 - MATE);
  EXPECT_EQ(pv[2].path_length, 2);
}

TEST_F(NodeTest, StalemateInsideTheTreeIsClampedIntoTheWindow) {
  At(3, "k7/8/1Q6/8/8/8/8/7K b", 3);
  // Black at ply 3 is the root side; the draw is worth DrawScore() to it.
  int draw = root_wtm == 0 ? DrawScore() : -DrawScore();
  EXPECT_EQ(Search(-MATE, MATE, 0, 2, 3, 1, node_cut), draw);
  EXPECT_EQ(Search(draw + 10, draw + 20, 0, 2, 3, 1, node_cut), draw + 10);
}

TEST_F(NodeTest, QuiesceReturnsBetaWithoutEvaluatingAQueenUp) {
  At(2, "4k3/8/8/8/8/8/8/3QK3 w", 1);
  EXPECT_EQ(Quiesce(-30000, -20000, 1, 0, 2), -20000);
  EXPECT_EQ(evaluations, 0);
}

TEST_F(NodeTest, QuiesceFullFindsMateAtTheFirstQuiescencePly) {
  At(3, "k7/1Q6/1K6/8/8/8/8/8 b", 2);
  trace_level = 3;
  testing::internal::CaptureStdout();
  int value = Quiesce(-MATE, MATE, 0, 0, 3);
  std::string out = testing::internal::GetCapturedStdout();
  trace_level = 0;
  EXPECT_EQ(value, 3 - MATE);
  EXPECT_NE(out.find("QuiesceFull() checkmate!  ply=3\n"), std::string::npos);
}

TEST_F(NodeTest, CheckIsNotSeenDeepInTheQuiescenceSearch) {
  // At depth -2 with no check of the same side two plies before, the side
  // in check stands pat (it would be mated).
  At(3, "k7/1Q6/1K6/8/8/8/8/8 b", 2);
  in_check[1] = 0;
  int value = Quiesce(-MATE, MATE, 0, -2, 3);
  EXPECT_GT(value, -MATE_BOUND);
}

TEST_F(NodeTest, RepetitionInQuiesceFullIsNotBounded) {
  At(4, "k7/8/8/8/8/8/1r6/K7 w", 2);
  position[4].rule_50_moves = 10;
  position[2] = position[4];  // the same position two plies up
  repetition_list[1] = position[4].hash_key;
  in_check[4] = 1;
  int draw = 1 == root_wtm ? DrawScore() : -DrawScore();
  EXPECT_EQ(QuiesceFull(draw + 500, draw + 600, 1, 0, 4), draw);
}

TEST_F(NodeTest, DeepestPlyIsALeaf) {
  // A node at the last ply the records hold does not search below itself.
  At(MAX_PLY - 2, "r1bqkb1r/pppp1ppp/2n2n2/4p3/2B1P3/5N2/PPPP1PPP/RNBQK2R w KQkq", 30);
  max_search_depth = 0;
  int value = Search(-MATE, MATE, 1, 10, MAX_PLY - 2, 1, node_cut);
  EXPECT_GT(value, -MATE_BOUND);
  EXPECT_LE(max_search_depth, MAX_PLY - 1);
}

TEST_F(NodeTest, FullMoveListMakesALeaf) {
  At(40, "r1bqkb1r/pppp1ppp/2n2n2/4p3/2B1P3/5N2/PPPP1PPP/RNBQK2R w KQkq", 30);
  first[39] = last[39] = move_list + MOVE_LIST_SIZE - 50;
  int value = Search(-MATE, MATE, 1, 5, 40, 1, node_cut);
  EXPECT_EQ(nodes_searched, 1);
  EXPECT_GT(value, -MATE_BOUND);
}

}  // namespace
