// The move pickers, the history table and the killer moves.
#include <algorithm>
#include <string>
#include <utility>
#include <vector>

#include "search/support.h"

namespace {

using Picked = std::vector<std::pair<Move, int>>;  // move and the phase that gave it

class OrderingTest : public SearchTest {
 protected:
  void SetUp() override {
    SearchTest::SetUp();
    std::memset(history_w, 0, sizeof history_w);
    std::memset(history_b, 0, sizeof history_b);
    std::memset(killer_move, 0, sizeof killer_move);
    std::memset(killer_move_count, 0, sizeof killer_move_count);
  }
  // Puts the game position at ply 2 of a search and prepares its picker.
  void AtPly2(const char* board) {
    Setup(board);
    root_wtm = wtm;
    position[2] = position[0];
    first[0] = last[0] = move_list;
    first[1] = last[1] = move_list;
    first[2] = last[2] = last[1] + 1;
    in_check[1] = in_check[2] = 0;
    hash_move[2] = 0;
    next_status[2].phase = phase_hash_move;
    next_status[2].generated = generated_nothing;
  }
  // Everything NextMove hands out at ply 2.
  Picked AllFromNextMove(int depth) {
    Picked picked;
    while (int phase = NextMove(depth, 2, wtm)) picked.push_back({current_move[2], phase});
    return picked;
  }
  Picked AllFromNextCapture(int depth) {
    next_status[2].phase = phase_hash_capture;
    next_status[2].generated = generated_nothing;
    Picked picked;
    while (int phase = NextCapture(2, wtm, depth)) picked.push_back({current_move[2], phase});
    return picked;
  }
  static int PhaseOf(const Picked& picked, Move move) {
    for (auto& [m, phase] : picked)
      if (m == move) return phase;
    return -1;
  }
  static int IndexOf(const Picked& picked, Move move) {
    for (std::size_t i = 0; i < picked.size(); i++)
      if (picked[i].first == move) return static_cast<int>(i);
    return -1;
  }
  // The pseudo-legal moves of the game position.
  static std::vector<Move> Generated(int side) {
    Move list[400];
    const BoardState& p = position[0];
    Move* end = GenerateMoves(0, 1, side, ~(side ? p.w_occupied : p.b_occupied), 1, list);
    return std::vector<Move>(list, end);
  }
};

TEST_F(OrderingTest, EveryMoveOnceAndTheTableMoveFirst) {
  // A middle game without promotions: every pseudo-legal move comes out
  // exactly once, the table move first even though it is also generated.
  AtPly2("r1bqkb1r/pppp1ppp/2n2n2/4p3/2B1P3/5N2/PPPP1PPP/RNBQK2R w KQkq");
  Move table = Parse("Ng5", 1);
  hash_move[2] = table;
  Picked picked = AllFromNextMove(3);
  ASSERT_FALSE(picked.empty());
  EXPECT_EQ(picked[0], std::make_pair(table, int{phase_hash_move}));
  std::vector<Move> got;
  for (auto& [m, phase] : picked) got.push_back(m);
  std::vector<Move> want = Generated(1);
  std::sort(got.begin(), got.end());
  std::sort(want.begin(), want.end());
  EXPECT_EQ(got, want);
}

TEST_F(OrderingTest, EqualCaptureKeysKeepGenerationOrder) {
  // Knights on b1 and g1 each take an undefended pawn (a3, h3): both keys
  // are 1000, so the knight generated first (b1) comes first.
  AtPly2("4k3/8/8/8/8/p6p/8/1N2K1N1 w");
  Picked picked = AllFromNextMove(3);
  ASSERT_GE(picked.size(), 2u);
  EXPECT_EQ(picked[0], std::make_pair(Parse("Nxa3", 1), int{phase_captures}));
  EXPECT_EQ(picked[1], std::make_pair(Parse("Nxh3", 1), int{phase_captures}));
}

TEST_F(OrderingTest, SortIsStableAndHighestFirst) {
  // Lists with many equal values, of every length up to a full capture
  // list: the sort must give what a stable sort gives, best first.
  std::uint32_t seed = 12345;
  auto next = [&seed] { return seed = seed * 1103515245u + 12345u; };
  for (int n = 0; n <= 40; n++) {
    for (int round = 0; round < 20; round++) {
      std::vector<std::pair<int, Move>> moves;
      for (int i = 0; i < n; i++)
        moves.push_back({static_cast<int>(next() >> 16) % 7 - 3, static_cast<Move>(i + 1)});
      std::vector<Move> list;
      std::vector<int> values;
      for (const auto& [value, move] : moves) {
        values.push_back(value);
        list.push_back(move);
      }
      std::stable_sort(moves.begin(), moves.end(),
                       [](const auto& a, const auto& b) { return a.first > b.first; });
      SortMovesByValue(list.data(), values.data(), n);
      for (int i = 0; i < n; i++) {
        ASSERT_EQ(list[i], moves[i].second) << "length " << n << " place " << i;
        ASSERT_EQ(values[i], moves[i].first) << "length " << n << " place " << i;
      }
    }
  }
}

// The quiet moves of the history phase come out best first, equals in
// generation order, as a look through the whole list at every call would
// give them; a change of the table on the way (a credit in a subtree)
// counts from the next call on.
TEST_F(OrderingTest, HistoryMovesFollowTheTableAsItIsAtEachCall) {
  const char* board = "r1bqkb1r/pppp1ppp/2n2n2/4p3/2B1P3/5N2/PPPP1PPP/RNBQK2R w KQkq";
  AtPly2(board);
  const std::vector<Move> quiet = [&] {
    std::vector<Move> moves;
    for (Move m : Generated(1))
      if (!Captured(m) && !Promote(m)) moves.push_back(m);
    return moves;
  }();
  ASSERT_GE(quiet.size(), 12u);
  // Values with many equals, none for every third move.
  for (std::size_t i = 0; i < quiet.size(); i++) history_w[quiet[i] & 4095] = i % 3 == 2 ? 0 : 10 * (i % 4);
  // What a look through the whole list at every call hands out, the table
  // changed after the third move: the moves with a positive value, ordered.
  auto expected_after = [&](const std::vector<Move>& taken) {
    Move best = 0;
    int best_value = 0;
    for (Move m : quiet) {
      if (std::find(taken.begin(), taken.end(), m) != taken.end()) continue;
      if (history_w[m & 4095] > best_value) {
        best_value = history_w[m & 4095];
        best = m;
      }
    }
    return best;
  };
  std::vector<Move> taken;
  int calls = 0;
  while (int phase = NextMove(3, 2, wtm)) {
    if (phase != phase_history) continue;
    EXPECT_EQ(current_move[2], expected_after(taken)) << "history move " << calls;
    taken.push_back(current_move[2]);
    if (++calls == 3) {
      // A credit in the subtree of the third move: a move of no value so
      // far becomes the best of all.
      history_w[quiet[2] & 4095] = 1000;
      history_updates[1]++;
    }
  }
  EXPECT_GT(calls, 6);
  EXPECT_NE(std::find(taken.begin(), taken.end(), quiet[2]), taken.end());
  EXPECT_EQ(taken[3], quiet[2]);
}

TEST_F(OrderingTest, CaptureOfTheDearerPieceComesFirst) {
  // The pawn on e4 can take a knight (d5) or a rook (f5).
  AtPly2("4k3/8/8/3n1r2/4P3/8/8/4K3 w");
  Picked picked = AllFromNextMove(3);
  ASSERT_GE(picked.size(), 2u);
  EXPECT_EQ(picked[0].first, Parse("exf5", 1));
  EXPECT_EQ(picked[1].first, Parse("exd5", 1));
}

TEST_F(OrderingTest, LosingCaptureComesAfterKillersAndHistory) {
  // Qxd5 loses the queen for a pawn (c6 defends d5).
  AtPly2("4k3/8/2p5/3p4/8/8/8/3QK3 w");
  Move losing = Parse("Qxd5", 1);
  Move killer = Parse("Qa4", 1);
  Move credited = Parse("Qh5", 1);
  killer_move[2][0] = killer;
  history_w[credited & 4095] = 50;
  Picked picked = AllFromNextMove(3);
  EXPECT_EQ(PhaseOf(picked, killer), phase_killers);
  EXPECT_EQ(PhaseOf(picked, credited), phase_history);
  EXPECT_EQ(PhaseOf(picked, losing), phase_remaining);
  EXPECT_LT(IndexOf(picked, killer), IndexOf(picked, credited));
  EXPECT_LT(IndexOf(picked, credited), IndexOf(picked, losing));
  // The quiescence picker never offers it.
  Picked captures = AllFromNextCapture(0);
  EXPECT_EQ(IndexOf(captures, losing), -1);
}

TEST_F(OrderingTest, QuiescencePickerOffersOnlyCapturesThatKeepMaterial) {
  AtPly2("4k3/8/2p5/3p4/8/8/6r1/3QK1R1 w");
  Picked captures = AllFromNextCapture(0);
  ASSERT_EQ(captures.size(), 1u);
  EXPECT_EQ(captures[0], std::make_pair(Parse("Rxg2", 1), int{phase_captures}));
}

TEST_F(OrderingTest, QuiescencePickerDropsAQuietTableMove) {
  AtPly2("4k3/8/2p5/3p4/8/8/6r1/3QK1R1 w");
  hash_move[2] = Parse("Qa4", 1);
  Picked captures = AllFromNextCapture(0);
  EXPECT_EQ(hash_move[2], 0u);
  EXPECT_EQ(IndexOf(captures, Parse("Qa4", 1)), -1);
}

TEST_F(OrderingTest, NoChecksInQuiescenceWhenSwitchedOff) {
  // White gave check with its previous move; with the checks switched off
  // only captures follow.
  AtPly2("4k3/8/8/8/8/8/8/R3K3 w");
  in_check[1] = 1;
  quiescence_checks = 0;
  EXPECT_TRUE(AllFromNextCapture(-2).empty());
  quiescence_checks = 2;
}

TEST_F(OrderingTest, KillersAreTestedBeforeTheyAreHandedOut) {
  AtPly2("4k3/8/8/8/8/8/3P4/3QK3 w");
  killer_move[2][0] = MakeMoveWord(D1, D2, queen);  // d2 holds a pawn
  killer_move[2][1] = Parse("Qh5", 1);
  Picked picked = AllFromNextMove(3);
  EXPECT_EQ(IndexOf(picked, MakeMoveWord(D1, D2, queen)), -1);
  EXPECT_EQ(PhaseOf(picked, Parse("Qh5", 1)), phase_killers);
}

TEST_F(OrderingTest, BadTableMoveIsReportedAndSkipped) {
  AtPly2("4k3/8/8/8/8/8/3P4/3QK3 w");
  hash_move[2] = MakeMoveWord(D1, D2, queen);
  verbosity_level = 1;
  testing::internal::CaptureStdout();
  Picked picked = AllFromNextMove(3);
  std::string out = testing::internal::GetCapturedStdout();
  EXPECT_NE(out.find("bad move from hash table, ply=2\n"), std::string::npos);
  EXPECT_EQ(IndexOf(picked, MakeMoveWord(D1, D2, queen)), -1);
  EXPECT_FALSE(picked.empty());
}

TEST_F(OrderingTest, ImpossiblePhaseEndsTheList) {
  AtPly2("4k3/8/8/8/8/8/3P4/3QK3 w");
  next_status[2].phase = phase_check_decision;  // a phase of the quiescence picker
  testing::internal::CaptureStdout();
  EXPECT_EQ(NextMove(3, 2, 1), 0);
  std::string out = testing::internal::GetCapturedStdout();
  EXPECT_EQ(out, "oops!  next_status.phase is bad! [normal 7]\n");
}

TEST_F(OrderingTest, DoubleCheckHasNoInterpositionSquares) {
  // Rook e8 and knight d3 both check the king on e1.
  AtPly2("4r1k1/8/8/8/8/3n4/8/4K3 w");
  in_check[2] = 1;
  Picked picked = AllFromNextMove(3);
  EXPECT_EQ(next_status[2].target, 0u);
  ASSERT_FALSE(picked.empty());
  for (auto& [m, phase] : picked) EXPECT_EQ(Piece(m), king);
}

TEST_F(OrderingTest, SingleSliderCheckInterposesBetweenOnly) {
  AtPly2("4r1k1/8/8/8/8/8/R7/4K3 w");
  BitBoard between = 0;
  for (int s : {E2, E3, E4, E5, E6, E7}) between |= set_mask[s];
  EXPECT_EQ(NextEvasionInterposeSquares(2, 1, 1, directions[E8][E1], E1, E8), between);
  in_check[2] = 1;
  Picked picked = AllFromNextMove(3);
  EXPECT_EQ(next_status[2].target, between);
  EXPECT_NE(IndexOf(picked, Parse("Re2", 1)), -1);
  for (auto& [m, phase] : picked) {
    if (Piece(m) != king) {
      EXPECT_TRUE(between & set_mask[To(m)]) << OutputMove(&m, 2, 1);
    }
  }
}

TEST_F(OrderingTest, HistoryBestCreditsQuietMovesOnly) {
  Move quiet = MakeMoveWord(G1, F3, knight);
  Move capture = MakeMoveWord(F3, E5, knight, pawn);
  pv[3].path[3] = capture;
  pv[3].path_length = 3;
  HistoryBest(3, 3, 1);
  EXPECT_EQ(history_w[capture & 4095], 0);
  EXPECT_EQ(killer_move[3][1], 0u);
  pv[3].path[3] = quiet;
  HistoryBest(3, 3, 1);
  EXPECT_EQ(history_w[quiet & 4095], 21);
  EXPECT_EQ(killer_move[3][1], quiet);
  current_move[3] = quiet;
  HistoryRefutation(3, -1, 0);
  EXPECT_EQ(history_b[quiet & 4095], 7);
}

TEST_F(OrderingTest, KillerInSlotOneOvertakesSlotZero) {
  Move a = MakeMoveWord(G1, F3, knight), b = MakeMoveWord(B1, C3, knight);
  current_move[4] = a;
  HistoryRefutation(4, 1, 1);  // a enters slot 1 with count 1
  killer_move[4][0] = killer_move[4][1];
  killer_move_count[4][0] = killer_move_count[4][1];
  killer_move[4][1] = 0;
  killer_move_count[4][1] = 0;
  current_move[4] = b;
  HistoryRefutation(4, 1, 1);  // b in slot 1 with count 1, a in slot 0 with 1
  EXPECT_EQ(killer_move[4][0], a);
  EXPECT_EQ(killer_move[4][1], b);
  HistoryRefutation(4, 1, 1);  // b reaches 2 > 1 and changes places
  EXPECT_EQ(killer_move[4][0], b);
  EXPECT_EQ(killer_move_count[4][0], 2);
  EXPECT_EQ(killer_move[4][1], a);
  EXPECT_EQ(killer_move_count[4][1], 1);
  current_move[4] = b;
  HistoryRefutation(4, 1, 1);
  EXPECT_EQ(killer_move_count[4][0], 3);
}

TEST_F(OrderingTest, RootStopsAfterAFirstMoveThatFailedLow) {
  Setup("r1bqkb1r/pppp1ppp/2n2n2/4p3/2B1P3/5N2/PPPP1PPP/RNBQK2R w KQkq");
  root_wtm = 1;
  first[0] = last[0] = move_list;
  RootMoveList(1);
  std::memset(searched_this_root_move, 0, sizeof searched_this_root_move);
  next_status[1].phase = phase_root;
  ASSERT_EQ(NextMove(1, 1, 1), phase_root);
  EXPECT_EQ(current_move[1], first[1][0]);
  root_value = root_alpha = -50;
  search_failed_high = 0;
  EXPECT_EQ(NextMove(1, 1, 1), 0);
  // After a fail high the remaining moves still come.
  search_failed_high = 1;
  EXPECT_EQ(NextMove(1, 1, 1), phase_root);
  EXPECT_EQ(current_move[1], first[1][1]);
}

TEST_F(OrderingTest, SearchMoveRestrictsTheRoot) {
  Setup("rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq");
  search_move = Parse("a3", 1);
  SearchTo(3);
  search_move = 0;
  ASSERT_GE(pv[1].path_length, 1);
  EXPECT_EQ(pv[1].path[1], Parse("a3", 1));
}

TEST_F(OrderingTest, PreviousPrincipalMoveLeadsTheRootList) {
  Setup("rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq");
  pv[0].path[1] = Parse("h3", 1);
  pv[0].path_length = 1;
  first[0] = last[0] = move_list;
  root_wtm = 1;
  PrepareEvaluation(1);
  RootMoveList(1);
  EXPECT_EQ(last[1] - first[1], 20);
  EXPECT_EQ(first[1][0], Parse("h3", 1));
  pv[0].path_length = 0;
}

TEST_F(OrderingTest, RootListDropsIllegalMoves) {
  // The pinned knight on e2 has no legal move.
  Setup("4r1k1/8/8/8/8/8/4N3/4K3 w");
  first[0] = last[0] = move_list;
  root_wtm = 1;
  PrepareEvaluation(1);
  RootMoveList(1);
  for (Move* m = first[1]; m < last[1]; m++) EXPECT_TRUE(Legal(1, 1, *m)) << OutputMove(m, 1, 1);
  EXPECT_EQ(last[1] - first[1], 4);  // Kd1, Kd2, Kf1, Kf2
}

}  // namespace
