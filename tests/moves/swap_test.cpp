// Static exchange on the cases of its description.
#include <gtest/gtest.h>

#include "moves/support.h"

namespace {

using moves_test::SetUpPosition;

// Results are from the mover's side and count a pawn as 1000. A queen taking a defended pawn wins
// 1000 and loses 11000, which gives -10000. The bishop taking on f6 with the queen behind it wins
// 3500, loses 3500 to the g-pawn and regains 1000 when the queen retakes, which gives 1000.
TEST(Swap, ExchangesOnOneSquare) {
  struct Case {
    const char* setup;
    int source, target, result;
    const char* what;
  } cases[] = {
      {"4k3/8/8/3r4/8/2N5/8/4K3 w", C3, D5, 5500, "an undefended rook"},
      {"4k3/8/2p5/3p4/8/8/8/3QK3 w", D1, D5, -10000, "queen takes a pawn defended by a pawn"},
      {"3rk3/8/8/3p4/8/8/3R4/3RK3 w", D2, D5, 1000, "the rook behind makes the recapture safe"},
      {"4k3/8/8/2p5/8/8/4N3/4K3 w", E2, D4, -3500, "knight to a square a pawn attacks"},
      {"4k3/8/8/2p5/8/8/3P4/4K3 w", D2, D4, 0, "a push no own piece covers scores 0"},
      {"4k3/8/8/8/8/2b5/3p4/4K3 w", E1, D2, 1000 - 100000, "the king takes a defended pawn"},
      {"4k3/6p1/5n2/8/8/8/1B6/Q3K3 w", B2, F6, 1000, "the queen behind the bishop joins in"},
      {"4k3/6p1/5n2/8/8/8/1B6/4K3 w", B2, F6, 0, "without the queen the knight is only traded"},
      {"3qk3/8/8/8/3P4/8/8/3RK3 b", D8, D4, -10000, "Black's queen takes a defended pawn"},
      {"4k3/8/8/3p4/4P3/8/8/4K3 w", E4, D5, 1000, "pawn takes pawn"},
      {"4k3/8/4p3/3p4/4P3/8/8/4K3 w", E4, D5, 0, "pawn takes a defended pawn"},
  };
  for (const Case& c : cases) {
    const int side = SetUpPosition(c.setup);
    EXPECT_EQ(Swap(0, c.source, c.target, side), c.result) << c.setup << ": " << c.what;
  }
}

// No source square is passed, so EnPrise picks the first attacker itself. That first capture is
// not weighed against declining it: a lone queen taking a defended knight scores 3500 - 11000 =
// -7500, not 0. With no attacker at all the result is 0.
TEST(EnPrise, LeastValuableAttackerFirst) {
  struct Case {
    const char* setup;
    int square, side, result;
    const char* what;
  } cases[] = {
      {"4k3/8/8/3r4/8/2N5/8/4K3 w", D5, 1, 5500, "an undefended rook"},
      {"4k3/8/8/3r4/8/8/8/4K3 w", D5, 1, 0, "nothing attacks it"},
      {"4k3/8/2p5/3p4/8/8/8/3QK3 w", D5, 1, -10000, "the queen must take"},
      {"4k3/8/2p5/3p4/4P3/8/8/3QK3 w", D5, 1, 1000, "the pawn takes first, the queen recaptures"},
      {"4k3/8/4p3/3n4/8/1B6/Q7/4K3 w", D5, 1, 1000, "bishop for knight, then the queen behind wins the pawn"},
      {"4k3/8/4p3/3n4/8/8/Q7/4K3 w", D5, 1, -7500, "the queen alone must take a defended knight"},
  };
  for (const Case& c : cases) {
    // The returned side to move is dropped because each case names the capturing side itself.
    SetUpPosition(c.setup);
    EXPECT_EQ(EnPrise(0, c.square, c.side), c.result) << c.setup << ": " << c.what;
  }
}

TEST(SwapXray, AddsTheSliderBehind) {
  SetUpPosition("4k3/6p1/5n2/8/8/8/1B6/Q3K3 w");
  // Attackers of both colours are in the set, but the queen on a1 is not, since the bishop on b2
  // stands between her and f6.
  const BitBoard attackers = AttacksTo(F6, 0);
  EXPECT_EQ(attackers, set_mask[B2] | set_mask[G7]);
  // The caller clears the piece that has captured; SwapXray adds the slider uncovered behind it
  // and keeps the other attackers, here the pawn on g7.
  EXPECT_EQ(SwapXray(0, attackers & clear_mask[B2], B2, F6), set_mask[A1] | set_mask[G7]);
  // A piece not on a line with the target uncovers nothing.
  SetUpPosition("4k3/8/5n2/8/4N3/8/8/Q3K3 w");
  EXPECT_EQ(SwapXray(0, 0, E4, F6), 0u);
  // Sliders of either colour, but only of the kind that moves along the line.
  SetUpPosition("4k3/8/8/3p4/8/3R3K/3B4/3r4 w");
  // The bishop is the first piece behind d3, so the black rook on d1 stays hidden until the next
  // setup removes the bishop.
  EXPECT_EQ(SwapXray(0, 0, D3, D5), 0u) << "the bishop on d2 blocks and does not move along files";
  SetUpPosition("4k3/8/8/3p4/8/3R3K/8/3r4 w");
  EXPECT_EQ(SwapXray(0, 0, D3, D5), set_mask[D1]) << "a black rook behind the white one";
}

}  // namespace
