// The pawn and king hash tables change nothing but speed: every node of a
// few move trees, and the positions of the test suites when they are at
// hand, evaluate the same with the tables warm, cold, absent and tiny.
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "moves/moves.h"
#include "support.h"

namespace {
using evaltest::EvaluationTest;

struct Root {
  std::string board;  // a board description line
  int depth;
};

// Evaluates position[ply] (a full evaluation and a lazy one with a narrow
// window), then every legal move below it down to `depth`.
void Walk(int ply, int side, int depth, std::vector<int>& out) {
  static_eval[ply] = 0;
  out.push_back(Evaluate(ply, side, -99999, 99999));
  static_eval[ply] = 0;
  out.push_back(Evaluate(ply, side, -50, 50));
  static_eval[ply] = 0;
  if (depth == 0) return;
  first[ply] = last[ply - 1];
  const BoardState& p = position[ply];
  last[ply] = GenerateMoves(ply, 99, side, ~(side ? p.w_occupied : p.b_occupied), 1, first[ply]);
  for (Move* m = first[ply]; m < last[ply]; m++) {
    MakeMove(ply, *m, side);
    const BoardState& after = position[ply + 1];
    if (Attacked(side ? after.white_king : after.black_king, ply + 1, !side)) continue;
    current_move[ply] = *m;
    Walk(ply + 1, !side, depth - 1, out);
  }
}

std::vector<int> EvaluateAll(const std::vector<Root>& roots) {
  std::vector<int> out;
  for (const Root& r : roots) {
    SetBoardFromText(r.board.c_str());
    position[1] = position[0];
    root_wtm = wtm;
    move_number = 1;
    PrepareEvaluation(wtm);
    last[0] = move_list;
    Walk(1, wtm, r.depth, out);
  }
  return out;
}

// Evaluations under each table configuration must agree value for value.
void ExpectCachesChangeNothing(const std::vector<Root>& roots) {
  ClearPawnHash();
  ClearKingHash();
  const std::vector<int> cold = EvaluateAll(roots);
  const std::vector<int> warm = EvaluateAll(roots);
  ASSERT_EQ(AllocatePawnHash(0), 1);
  ASSERT_EQ(AllocateKingHash(0), 1);
  const std::vector<int> absent = EvaluateAll(roots);
  ASSERT_EQ(AllocatePawnHash(1), 1);  // two entries: constant replacement
  ASSERT_EQ(AllocateKingHash(1), 1);
  const std::vector<int> tiny = EvaluateAll(roots);
  ASSERT_EQ(AllocatePawnHash(12), 1);
  ASSERT_EQ(AllocateKingHash(12), 1);
  ASSERT_EQ(cold.size(), absent.size());
  ASSERT_EQ(warm.size(), absent.size());
  ASSERT_EQ(tiny.size(), absent.size());
  int differences = 0;
  for (std::size_t i = 0; i < absent.size(); i++) {
    if (cold[i] != absent[i] || warm[i] != absent[i] || tiny[i] != absent[i]) {
      if (++differences <= 5)
        ADD_FAILURE() << "evaluation " << i << ": cold " << cold[i] << " warm " << warm[i] << " absent "
                      << absent[i] << " tiny " << tiny[i];
    }
  }
  EXPECT_EQ(differences, 0);
}

TEST_F(EvaluationTest, CachesChangeNothingInMoveTrees) {
  const std::vector<Root> roots = {
      {"rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq", 3},
      {"r3k2r/p1ppqpb1/bn2pnp1/3PN3/1p2P3/2N2Q1p/PPPBBPPP/R3K2R w KQkq", 2},
      {"8/2p5/3p4/KP5r/1R3p1k/8/4P1P1/8 w", 3},
      {"r3k2r/Pppp1ppp/1b3nbN/nP6/BBP1P3/q4N2/Pp1P2PP/R2Q1RK1 w kq", 2},
      {"rnbq1k1r/pp1Pbppp/2p5/8/2B5/8/PPP1NnPP/RNBQK2R w KQ", 2},
      {"r1bqk1nr/pppp1ppp/2n5/2b1p3/2B1P3/5N2/PPPP1PPP/RNBQK2R w KQkq", 2},
      {"8/8/1k6/8/2pP4/8/5K2/8 b", 4},
      {"8/8/8/4k3/8/8/8/1NB1K3 w", 3},
      {"4k3/8/8/8/8/8/8/4K2R w K", 3},
  };
  // The first tree has the published size: 1 + 20 + 400 + 8902 nodes.
  std::vector<int> first_tree = EvaluateAll({roots[0]});
  EXPECT_EQ(first_tree.size(), 2u * (1 + 20 + 400 + 8902));
  ExpectCachesChangeNothing(roots);
}

// The test-suite positions, one ply deep, when the data are at hand.
TEST_F(EvaluationTest, CachesChangeNothingInTestSuites) {
  std::string dir;
  if (const char* env = std::getenv("PELLIK_DATA"))
    dir = env;
  else
    dir = std::string(PELLIK_SOURCE_DIR) + "/../shared/data";
  std::vector<Root> roots;
  for (const char* name : {"epd/ECM.epd", "epd/STS1.epd", "epd/STS2.epd", "epd/STS5.epd", "epd/STS10.epd"}) {
    std::ifstream in(dir + "/" + name);
    std::string line;
    while (std::getline(in, line) && roots.size() < 800) {
      std::istringstream fields(line);
      std::string board, side, castling, enpassant;
      if (!(fields >> board >> side >> castling >> enpassant)) continue;
      std::string text = board + " " + side;
      if (castling != "-") text += " " + castling;
      if (enpassant != "-") text += " " + enpassant;
      roots.push_back({text, 1});
    }
  }
  if (roots.empty()) GTEST_SKIP() << "no test-suite files under " << dir;
  ExpectCachesChangeNothing(roots);
}
}  // namespace
