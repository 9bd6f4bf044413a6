// The toolkit's move generator against published perft counts, and the
// flags it gives moves (check, mate, stalemate, legality).
#include <cstdlib>

#include "common/cases.h"
#include "epd_support.h"

namespace {

using epdtest::Canonical;
using epdtest::EpdTest;
using epdtest::SetPosition;

// These strings serve both as input and as the expected text once a walk is over, so they must be
// spelled exactly as EPDGenBasicCurrent writes a position: four fields, no move counters, and a
// dash for an empty field.
constexpr const char* INITIAL = "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq -";
constexpr const char* KIWIPETE = "r3k2r/p1ppqpb1/bn2pnp1/3PN3/1p2P3/2N2Q1p/PPPBBPPP/R3K2R w KQkq -";
constexpr const char* POSITION3 = "8/2p5/3p4/KP5r/1R3p1k/8/4P1P1/8 w - -";
constexpr const char* POSITION4 = "r3k2r/Pppp1ppp/1b3nbN/nP6/BBP1P3/q4N2/Pp1P2PP/R2Q1RK1 w kq -";
constexpr const char* POSITION5 = "rnbq1k1r/pp1Pbppp/2p5/8/2B5/8/PPP1NnPP/RNBQK2R w KQ -";

struct PerftCase {
  const char* name;
  const char* position;
  int depth;
  std::int64_t leaves;
};
// GoogleTest finds this through argument-dependent lookup, so it has to stay in the namespace of
// PerftCase. Without it a failing case would be shown as raw bytes.
void PrintTo(const PerftCase& c, std::ostream* os) {
  *os << Quoted(c.position) << " to depth " << c.depth << ": " << c.leaves << " leaves";
}

// Published leaf counts (Chess Programming Wiki, "Perft Results").
// clang-format off
const PerftCase PERFT[] = {
    {"initial", INITIAL, 1, 20},       {"initial", INITIAL, 2, 400},
    {"initial", INITIAL, 3, 8902},     {"initial", INITIAL, 4, 197281},
    {"kiwipete", KIWIPETE, 1, 48},     {"kiwipete", KIWIPETE, 2, 2039},
    {"kiwipete", KIWIPETE, 3, 97862},  {"kiwipete", KIWIPETE, 4, 4085603},
    {"position3", POSITION3, 1, 14},   {"position3", POSITION3, 2, 191},
    {"position3", POSITION3, 3, 2812}, {"position3", POSITION3, 4, 43238},
    {"position4", POSITION4, 1, 6},    {"position4", POSITION4, 2, 264},
    {"position4", POSITION4, 3, 9467}, {"position4", POSITION4, 4, 422333},
    {"position5", POSITION5, 1, 44},   {"position5", POSITION5, 2, 1486},
    {"position5", POSITION5, 3, 62379}, {"position5", POSITION5, 4, 2103487},
};
// clang-format on

// Counts above this many leaves take seconds in a debug build; they run
// when PELLIK_SLOW_TESTS is set.
constexpr std::int64_t QUICK_LIMIT = 500000;

class Perft : public EpdTest, public ::testing::WithParamInterface<PerftCase> {};

// Enumerates all move sequences of the given depth and compares the number of leaves. A wrong
// count tells that the generator or the undoing of moves is at fault, but not where; the breakdown
// by kind of move further down narrows it.
TEST_P(Perft, EnumerateMatchesThePublishedCount) {
  const PerftCase& c = GetParam();
  // With the present table this skips two cases, kiwipete and position5 at depth 4; position4 at
  // depth 4 has 422333 leaves and stays below the limit.
  if (c.leaves > QUICK_LIMIT && std::getenv("PELLIK_SLOW_TESTS") == nullptr)
    GTEST_SKIP() << "slow; set PELLIK_SLOW_TESTS=1 to run";
  ASSERT_TRUE(SetPosition(c.position));
  EXPECT_EQ(EPDEnumerate(c.depth), c.leaves);
  // The walk must have taken back each move it made; a leftover ply would upset later calls, which
  // work on the same global state.
  EXPECT_EQ(epd::ply, 0);
  EXPECT_EQ(EPDGenBasicCurrent(), c.position);  // the position is back as it was
}

INSTANTIATE_TEST_SUITE_P(Published, Perft, ::testing::ValuesIn(PERFT),
                         [](const ::testing::TestParamInfo<PerftCase>& p) {
                           // GoogleTest wants unique names of letters, digits and underscores. The
                           // name alone repeats for each depth, so the depth is added, as in
                           // initial_depth3.
                           return std::string(p.param.name) + "_depth" + std::to_string(p.param.depth);
                         });

// Leaf statistics of a walk: what the moves of the last ply are.
struct Leaves {
  // The kinds overlap: an en-passant capture counts as a capture too, and a capturing promotion
  // that gives check adds to three counters. The sum of the kinds therefore need not equal nodes.
  std::int64_t nodes = 0, captures = 0, en_passant = 0, castles = 0, promotions = 0;
  std::int64_t checks = 0, mates = 0;
};

// Adds the moves of the last ply below the current position to leaves. At depth 1 the moves are
// judged by their fields and flags without being played; above that each is played, walked and
// taken back. The depth must be at least 1, since a walk started at 0 would never meet the case
// that ends it.
void Walk(int depth, Leaves& leaves) {
  EPDGenMoves();
  const int count = EPDFetchMoveCount();
  for (int i = 0; i < count; i++) {
    EpdMove* m = EPDFetchMove(i);
    if (depth == 1) {
      leaves.nodes++;
      // An en-passant capture lands on an empty square, so tocp does not show it and the special
      // code is tested as well.
      if (m->tocp != epd::cp_v0 || m->scmv == epd::scmv_epc) leaves.captures++;
      if (m->scmv == epd::scmv_epc) leaves.en_passant++;
      if (m->scmv == epd::scmv_ccs || m->scmv == epd::scmv_cqs) leaves.castles++;
      // Relies on the promotion codes being the last ones in their enumeration, starting with
      // scmv_ppn.
      if (m->scmv >= epd::scmv_ppn) leaves.promotions++;
      if (m->flags & epd::mf_chk) leaves.checks++;
      if (m->flags & epd::mf_chmt) leaves.mates++;
    } else {
      EPDExecute(m);
      Walk(depth - 1, leaves);
      // The loop goes on fetching by index from the list made before the recursion, so taking the
      // move back must also leave this ply's list current again.
      EPDRetractUpdate();
    }
  }
}

struct LeafCase {
  const char* position;
  int depth;
  Leaves expected;
};

TEST_F(EpdTest, FlagsOfTheLastPlyMatchThePublishedBreakdown) {
  // nodes, captures, en passant, castles, promotions, checks, mates
  const LeafCase cases[] = {
      {INITIAL, 3, {8902, 34, 0, 0, 0, 12, 0}},
      {INITIAL, 4, {197281, 1576, 0, 0, 0, 469, 8}},
      {KIWIPETE, 1, {48, 8, 0, 2, 0, 0, 0}},
      {KIWIPETE, 2, {2039, 351, 1, 91, 0, 3, 0}},
      {KIWIPETE, 3, {97862, 17102, 45, 3162, 0, 993, 1}},
      {POSITION3, 2, {191, 14, 0, 0, 0, 10, 0}},
      {POSITION3, 3, {2812, 209, 2, 0, 0, 267, 0}},
      {POSITION3, 4, {43238, 3348, 123, 0, 0, 1680, 17}},
  };
  for (const LeafCase& c : cases) {
    ASSERT_TRUE(SetPosition(c.position));
    // Walk adds to what it is given, so each case starts from fresh zeros.
    Leaves got;
    Walk(c.depth, got);
    SCOPED_TRACE(std::string(c.position) + " depth " + std::to_string(c.depth));
    EXPECT_EQ(got.nodes, c.expected.nodes);
    EXPECT_EQ(got.captures, c.expected.captures);
    EXPECT_EQ(got.en_passant, c.expected.en_passant);
    EXPECT_EQ(got.castles, c.expected.castles);
    EXPECT_EQ(got.promotions, c.expected.promotions);
    EXPECT_EQ(got.checks, c.expected.checks);
    EXPECT_EQ(got.mates, c.expected.mates);
  }
}

TEST_F(EpdTest, StartUpListsTheTwentyInitialMoves) {
  // No position is set first: the fixture alone must leave the initial position with its moves
  // already generated. Depth 0 counts the position itself, hence 1.
  EXPECT_EQ(EPDFetchMoveCount(), 20);
  EXPECT_EQ(EPDEnumerate(0), 1);
  EXPECT_EQ(EPDEnumerate(2), 400);
  EXPECT_EQ(EPDEnumerate(3), 8902);
}

TEST_F(EpdTest, TwoStepAdvanceSetsTheEnPassantSquare) {
  // No black pawn stands beside e4 or d5, yet the squares passed over count.
  ASSERT_TRUE(SetPosition("4k3/8/8/8/8/8/4P3/4K3 w - -"));
  EPDExecuteUpdate(Canonical("e4"));
  // Squares are numbered along the ranks from a1 = 0, so e3 is 2 * 8 + 4 = 20.
  EXPECT_EQ(EPDFetchEPSQ(), 20);
  EXPECT_EQ(EPDGenBasicCurrent(), "4k3/8/8/8/4P3/8/8/4K3 b - e3");
  EPDGenMoves();
  EPDExecuteUpdate(Canonical("Kd7"));
  // A move that is no two-step advance clears the square, and -1 stands for none.
  EXPECT_EQ(EPDFetchEPSQ(), -1);
  EPDRetractAll();
  EXPECT_EQ(EPDGenBasicCurrent(), "4k3/8/8/8/8/8/4P3/4K3 w - -");
}

// Castling or a king move costs White both rights, and a rook leaving its corner costs one. A rook
// that captures a rook in the opposite corner costs each side one: after Rxh8+ only Q and q are
// left. Taking the move back must restore the rights as well as the pieces.
TEST_F(EpdTest, ExecutionUpdatesCastlingRights) {
  struct Case {
    const char* san;
    const char* after;
  };
  const Case cases[] = {
      {"O-O", "r3k2r/8/8/8/8/8/8/R4RK1 b kq -"},  {"O-O-O", "r3k2r/8/8/8/8/8/8/2KR3R b kq -"},
      {"Kf1", "r3k2r/8/8/8/8/8/8/R4K1R b kq -"},  {"Rb1", "r3k2r/8/8/8/8/8/8/1R2K2R b Kkq -"},
      {"Rxh8+", "r3k2R/8/8/8/8/8/8/R3K3 b Qq -"}, {"Rxa8+", "R3k2r/8/8/8/8/8/8/4K2R b Kk -"},
  };
  const char* start = "r3k2r/8/8/8/8/8/8/R3K2R w KQkq -";
  for (const Case& c : cases) {
    ASSERT_TRUE(SetPosition(start));
    EpdMove* m = Canonical(c.san);
    ASSERT_NE(m, nullptr) << c.san;
    EPDExecuteUpdate(m);
    EXPECT_EQ(EPDGenBasicCurrent(), c.after) << c.san;
    EPDRetractAll();
    EXPECT_EQ(EPDGenBasicCurrent(), start) << c.san;
  }
}

// The right, the king and rook at home, empty squares between them and an unattacked path for the
// king are all needed. The path is what counts: an attack on b1 does not stop queen-side castling,
// because the king never crosses that square.
TEST_F(EpdTest, CastlingNeedsSafeSquaresAndRightsThatTheBoardBacks) {
  struct Case {
    const char* position;
    bool king_side;
    bool queen_side;
  };
  // clang-format off
  const Case cases[] = {
      {"r3k2r/8/8/8/8/8/8/R3K2R w KQkq -", true, true},
      {"r3k2r/8/8/8/8/8/8/R3K2R w kq -", false, false},     // no rights
      {"r3k2r/8/8/8/8/8/8/R3K2R w K -", true, false},
      {"4k3/8/8/8/8/8/8/R3K2R w KQ -", true, true},
      {"4k3/8/8/8/8/8/8/R3K1NR w KQ -", false, true},       // g1 occupied
      {"4k3/8/8/8/8/8/8/RN2K2R w KQ -", true, false},       // b1 occupied
      {"4k3/8/8/8/8/8/5r2/R3K2R w KQ -", false, true},      // f1 attacked
      {"4k3/8/8/8/8/8/1r6/R3K2R w KQ -", true, true},       // only b1 attacked
      {"4k3/8/8/8/8/8/2r5/R3K2R w KQ -", true, false},      // c1 attacked
      {"4k3/8/8/8/8/8/4r3/R3K2R w KQ -", false, false},     // in check
      {"4k3/8/8/8/8/8/8/R4K1R w KQ -", false, false},       // king not on e1
      {"4k3/8/8/8/8/8/8/4K3 w KQ -", false, false},         // no rooks
  };
  // clang-format on
  for (const Case& c : cases) {
    ASSERT_TRUE(SetPosition(c.position));
    // Canonical gives null for a move that is not in the list, so the comparison tells whether
    // castling was generated.
    EXPECT_EQ(Canonical("O-O") != nullptr, c.king_side) << c.position;
    EXPECT_EQ(Canonical("O-O-O") != nullptr, c.queen_side) << c.position;
  }
}

TEST_F(EpdTest, EnPassantNeedsThePawnThatJustPassed) {
  // A genuine en-passant capture, then target squares no pawn has passed.
  ASSERT_TRUE(SetPosition("4k3/8/8/3pP3/8/8/8/4K3 w - d6"));
  EpdMove* ep = Canonical("exd6");
  ASSERT_NE(ep, nullptr);
  EXPECT_EQ(ep->scmv, epd::scmv_epc);
  EPDExecuteUpdate(ep);
  // The captured pawn vanishes from d5, not from the target square d6, and the en-passant field is
  // cleared.
  EXPECT_EQ(EPDGenBasicCurrent(), "4k3/8/3P4/8/8/8/8/4K3 b - -");
  EPDRetractAll();
  EXPECT_EQ(EPDGenBasicCurrent(), "4k3/8/8/3pP3/8/8/8/4K3 w - d6");
  for (const char* position :
       {"4k3/8/8/4P3/8/8/8/4K3 w - d6", "4k3/8/3n4/3pP3/8/8/8/4K3 w - d6", "4k3/8/8/3NP3/8/8/8/4K3 w - d6"}) {
    // In turn: d5 is empty, d6 itself is occupied, and d5 holds a white knight instead of a black
    // pawn. The named square alone must not produce a capture.
    ASSERT_TRUE(SetPosition(position));
    for (int i = 0; i < EPDFetchMoveCount(); i++) EXPECT_NE(EPDFetchMove(i)->scmv, epd::scmv_epc) << position;
  }
}

TEST_F(EpdTest, MateAndStalemateFlags) {
  ASSERT_TRUE(SetPosition("k7/8/1K6/8/8/8/8/2Q5 w - -"));
  EpdMove* mate = Canonical("Qc8#");
  ASSERT_NE(mate, nullptr);
  // A mating move carries the check flag together with the mate flag.
  EXPECT_EQ(mate->flags & (epd::mf_chk | epd::mf_chmt), epd::mf_chk | epd::mf_chmt);
  EpdMove* stalemate = Canonical("Qc7");
  ASSERT_NE(stalemate, nullptr);
  EXPECT_EQ(stalemate->flags & 0x10C, 0x108);
  EpdMove* check = Canonical("Qc6+");
  ASSERT_NE(check, nullptr);
  // After Qc6+ the king can still go to b8, so this is a check and neither mate nor a draw.
  EXPECT_EQ(check->flags & (epd::mf_chmt | epd::mf_draw), 0);
}

TEST_F(EpdTest, IllegalMovesAreRemoved) {
  // The pinned knight may not move; the king may not step into check.
  ASSERT_TRUE(SetPosition("4r2k/8/8/8/8/8/4N3/4K3 w - -"));
  // The knight on e2 shields the king on e1 from the rook on e8, and none of its moves stays on
  // the file.
  for (const std::string& san : epdtest::LegalSans()) EXPECT_NE(san[0], 'N') << san;
  EXPECT_EQ(EPDFetchMoveCount(), 4);  // Kd1 Kd2 Kf1 Kf2
  EXPECT_EQ(Canonical("Ke2"), nullptr);
}

TEST_F(EpdTest, PositionsWithoutTheOtherKingOrWithOddPawns) {
  // Pawns on their own first rank or on the last rank do not break the
  // generator; a missing king is never in check.
  const char* positions[] = {"P6k/8/8/8/8/8/8/K6p w - -", "P6k/8/8/8/8/8/8/K6p b - -",
                             "8/8/8/8/8/8/8/RNBQ4 w - -", "8/8/8/8/8/8/8/rnbq4 b - -"};
  for (const char* position : positions) {
    ASSERT_TRUE(SetPosition(position));
    // There is no published count for these positions. Two runs must agree, which also shows that
    // the first one left nothing changed behind it.
    EXPECT_EQ(EPDEnumerate(3), EPDEnumerate(3)) << position;
    EXPECT_EQ(EPDGenBasicCurrent(), position);
  }
  ASSERT_TRUE(SetPosition("8/8/8/8/8/8/8/RNBQ4 w - -"));
  EXPECT_GT(EPDFetchMoveCount(), 0);
}

TEST_F(EpdTest, SetMoveFlagsCopiesTheListsFlags) {
  ASSERT_TRUE(SetPosition("k7/8/1K6/8/8/8/8/2Q5 w - -"));
  // The fields are flags, from, to, moving piece, captured piece and special code; c1 is square 2
  // and c8 is 7 * 8 + 2 = 58. The flags start at 0, so the mate flag can only come from the
  // matching move in the list.
  EpdMove m = {0, 2, 58, epd::cp_wq, epd::cp_v0, epd::scmv_reg};  // Qc1-c8
  EPDSetMoveFlags(&m);
  EXPECT_TRUE(m.flags & epd::mf_chmt);
  // Qc1-d1 is a legal move here, but this one claims to capture a queen on an empty square. It
  // must not match, so comparing the two squares alone would not be enough.
  EpdMove bogus = {0x55, 2, 3, epd::cp_wq, epd::cp_wq, epd::scmv_reg};
  EPDSetMoveFlags(&bogus);
  EXPECT_EQ(bogus.flags, 0x55);  // not in the list: unchanged
}

}  // namespace
