// SAN output in the canonical and variant styles, and the flexible reader.
#include <set>

#include "epd_support.h"

namespace {

using epdtest::Canonical;
using epdtest::EpdTest;
using epdtest::LegalSans;
using epdtest::San;
using epdtest::SanStyled;
using epdtest::SetPosition;

constexpr const char* INITIAL = "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq -";
constexpr const char* CASTLES = "r3k2r/8/8/8/8/8/8/R3K2R w KQkq -";
// The black pawn on d5 can be taken by the pawn on e5, which lands on the empty square d6.
constexpr const char* EN_PASSANT = "4k3/8/8/3pP3/8/8/8/4K3 w - d6";
// The pawn can push to d8 or capture on e8. A knight on e8 attacks the king on g7 but a queen
// there does not, hence "dxe8=N+" beside "dxe8=Q".
constexpr const char* PROMOTION = "4r3/3P2k1/8/8/8/8/8/K7 w - -";
constexpr const char* SCHOLAR = "r1bqkb1r/pppp1ppp/2n2n2/4p2Q/2B1P3/8/PPPP1PPP/RNB1K1NR w KQkq -";
// With the d-pawn on d5, the diagonal from b5 to e8 is open and the bishop gives check.
constexpr const char* BISHOP_CHECK = "rnbqkbnr/ppp2ppp/8/3pp3/4P3/8/PPPP1PPP/RNBQKBNR w KQkq -";
// Both knights reach d2 from different files, so the file letter is enough: Nbd2 and Nfd2.
constexpr const char* TWO_KNIGHTS = "4k3/8/8/8/8/5N2/8/1N2K3 w - -";
// Both rooks stand on the e-file, so only the rank can tell them apart: R1e2 and R3e2.
constexpr const char* TWO_ROOKS = "k7/8/8/8/8/4R3/8/K3R3 w - -";
// The queens on e4, h4 and h1 all attack e1. The file settles e4 and the rank settles h1, but h4
// shares its file with h1 and its rank with e4, so it needs the whole square: Qh4xe1+.
constexpr const char* THREE_QUEENS = "K7/8/8/8/4Q2Q/8/8/k3r2Q w - -";
// After Qc7 the king on a8 is not in check but has no square left: the queen covers a7, b7 and b8.
constexpr const char* STALEMATE = "k7/8/1K6/8/8/8/8/2Q5 w - -";

// Canonical SAN: every example, found among the legal moves of its position.
TEST_F(EpdTest, CanonicalSanOfTheExamples) {
  struct Case {
    const char* position;
    std::vector<const char*> sans;
  };
  const Case cases[] = {
      {INITIAL, {"e4", "e3", "Nf3", "Na3"}},
      {"4k3/8/8/3p4/4P3/8/8/4K3 w - -", {"exd5", "e5"}},
      {EN_PASSANT, {"exd6", "e6"}},
      {"k7/4P3/8/8/8/8/8/4K3 w - -", {"e8=Q+", "e8=R+", "e8=B", "e8=N"}},
      {PROMOTION, {"dxe8=N+", "dxe8=Q", "d8=Q", "d8=N"}},
      {TWO_KNIGHTS, {"Nbd2", "Nfd2", "Nc3", "Nd4"}},
      {TWO_ROOKS, {"R1e2", "R3e2", "Rd1", "Rd3"}},
      {THREE_QUEENS, {"Qh4xe1+", "Qexe1+", "Q1xe1+", "Q1h2", "Q4h2", "Qhh7", "Qee7"}},
      {"4k3/8/8/8/8/8/5p2/4K3 w - -", {"Kxf2"}},
      {CASTLES, {"O-O", "O-O-O", "Rxa8+", "Rb1"}},
      {SCHOLAR, {"Qxf7#", "Qxh7", "Qxe5+"}},
      {BISHOP_CHECK, {"Bb5+", "exd5"}},
  };
  for (const Case& c : cases) {
    ASSERT_TRUE(SetPosition(c.position));
    const std::vector<std::string> sans = LegalSans();
    const std::set<std::string> legal(sans.begin(), sans.end());
    // The set drops repeated texts, so equal sizes prove that no two legal moves share a spelling.
    EXPECT_EQ(legal.size(), sans.size()) << "duplicate SAN in " << c.position;
    for (const char* san : c.sans) EXPECT_TRUE(legal.count(san)) << san << " in " << c.position;
  }
  ASSERT_TRUE(SetPosition(TWO_KNIGHTS));
  // An ambiguous text must match no move at all rather than the first knight found.
  EXPECT_EQ(Canonical("Nd2"), nullptr);
}

TEST_F(EpdTest, StyleSlotsChangeTheSpelling) {
  struct Case {
    const char* position;
    const char* san;  // the move, canonically
    // Pairs of slot number and value. Slots combine: 10 and 11 at 1 add the origin square and 9
    // adds the hyphen, so Nf3 becomes Ng1-f3. At 2 they write the full origin only where the move
    // needs one anyway: Nf3 stays as it is, but Nbd2 becomes Nb1d2.
    std::vector<std::pair<int, int>> slots;
    const char* spelled;
  };
  const Case cases[] = {
      {"4k3/8/8/3p4/4P3/8/8/4K3 w - -", "exd5", {{0, 1}}, "ed5"},
      {"4k3/8/8/3p4/4P3/8/8/4K3 w - -", "exd5", {{0, 2}}, "e:d5"},
      {"4k3/8/8/3p4/4P3/8/8/4K3 w - -", "exd5", {{0, 3}}, "e*d5"},
      {"4k3/8/8/3p4/4P3/8/8/4K3 w - -", "exd5", {{0, 4}}, "e-d5"},
      {"4k3/8/8/3p4/4P3/8/8/4K3 w - -", "exd5", {{5, 1}}, "exd"},
      {"4k3/8/8/3p4/4P3/8/8/4K3 w - -", "exd5", {{0, 1}, {5, 1}}, "ed"},
      {"4k3/8/8/3p4/4P3/8/8/4K3 w - -", "exd5", {{11, 1}}, "e4xd5"},
      {INITIAL, "Nf3", {{1, 1}}, "nf3"},
      {INITIAL, "Nf3", {{10, 1}, {11, 1}}, "Ng1f3"},
      {INITIAL, "Nf3", {{10, 1}, {11, 1}, {9, 1}}, "Ng1-f3"},
      {INITIAL, "Nf3", {{10, 2}, {11, 2}}, "Nf3"},
      {INITIAL, "e4", {{11, 1}, {9, 1}, {10, 1}}, "e2-e4"},
      {INITIAL, "e4", {{11, 1}, {10, 1}}, "e2e4"},
      {BISHOP_CHECK, "Bb5+", {{2, 1}}, "Bb5"},
      {BISHOP_CHECK, "Bb5+", {{2, 2}}, "Bb5ch"},
      {CASTLES, "O-O", {{3, 1}}, "0-0"},
      {CASTLES, "O-O-O", {{3, 2}}, "OOO"},
      {CASTLES, "O-O-O", {{3, 3}}, "000"},
      {CASTLES, "O-O", {{3, 4}}, "Kg1"},
      {CASTLES, "O-O", {{3, 4}, {10, 1}, {11, 1}}, "Ke1g1"},
      {EN_PASSANT, "exd6", {{7, 1}}, "exd6ep"},
      {"k7/4P3/8/8/8/8/8/4K3 w - -", "e8=Q+", {{4, 1}}, "e8Q+"},
      {"k7/4P3/8/8/8/8/8/4K3 w - -", "e8=Q+", {{4, 2}, {2, 1}}, "e8/Q"},
      {"k7/4P3/8/8/8/8/8/4K3 w - -", "e8=Q+", {{4, 3}, {1, 1}}, "e8(q)+"},
      {SCHOLAR, "Qxf7#", {{6, 1}}, "Qxf7"},
      {SCHOLAR, "Qxf7#", {{6, 2}}, "Qxf7+"},
      {SCHOLAR, "Qxf7#", {{6, 3}}, "Qxf7++"},
      {STALEMATE, "Qc7", {{8, 1}}, "Qc7="},
      {STALEMATE, "Qc7", {{8, 0}}, "Qc7"},
      {TWO_ROOKS, "R1e2", {{10, 2}}, "Re1e2"},
      {TWO_ROOKS, "R1e2", {{10, 1}, {9, 1}}, "Re1-e2"},
      {TWO_KNIGHTS, "Nbd2", {{11, 2}}, "Nb1d2"},
  };
  for (const Case& c : cases) {
    ASSERT_TRUE(SetPosition(c.position));
    const EpdMove* m = Canonical(c.san);
    ASSERT_NE(m, nullptr) << c.san;
    // All slots start at zero, the canonical spelling, so each case shows the effect of just the
    // slots it lists.
    EpdStyle style{};
    for (auto [slot, value] : c.slots) style[slot] = static_cast<std::int16_t>(value);
    EXPECT_EQ(SanStyled(m, style), c.spelled) << c.san;
  }
}

TEST_F(EpdTest, IllegalMovesAreMarked) {
  // Built by hand from e2 (12) to e4 (28 = 3 * 8 + 4). The star comes from the flag alone, since
  // the same move is legal in the initial array.
  EpdMove m = {epd::mf_ill, 12, 28, epd::cp_wp, epd::cp_v0, epd::scmv_reg};
  EXPECT_EQ(San(&m), "*e4");
}

TEST_F(EpdTest, FlexibleReadingOfVariantSpellings) {
  struct Case {
    const char* position;
    const char* text;
    const char* canonical;  // the move it must give, or "" for none
  };
  // Rules behind the rows: check and mate signs may be missing or wrong; a text that fits several
  // moves gives none, so "e7e8" fails for lack of a promotion piece and "Ree2" because both rooks
  // are on the e-file; capture signs may be left out, as in "Qh4e1".
  const Case cases[] = {
      {INITIAL, "e2-e4", "e4"},
      {INITIAL, "e2e4", "e4"},
      {INITIAL, "E4", "e4"},
      {INITIAL, "Ng1f3", "Nf3"},
      {INITIAL, "nf3", "Nf3"},
      {INITIAL, "NF3", "Nf3"},
      {INITIAL, "Ng1-f3", "Nf3"},
      {INITIAL, "g1f3", "Nf3"},  // coordinates
      {INITIAL, "b1-c3", "Nc3"},
      {INITIAL, "Nf3+", "Nf3"},  // a check that is not there
      {INITIAL, "e4#", "e4"},
      {INITIAL, "Nd2", ""},
      {INITIAL, "Ke2", ""},
      {INITIAL, "e5", ""},
      {INITIAL, "", ""},
      {INITIAL, "O-O", ""},
      {INITIAL, "junk", ""},
      {INITIAL, "e2e4e5", ""},
      {CASTLES, "0-0", "O-O"},
      {CASTLES, "00", "O-O"},
      {CASTLES, "OO", "O-O"},
      {CASTLES, "o-o-o", "O-O-O"},
      {CASTLES, "000", "O-O-O"},
      {CASTLES, "e1g1", "O-O"},
      {CASTLES, "Ke1c1", "O-O-O"},
      {EN_PASSANT, "exd6ep", "exd6"},
      {EN_PASSANT, "ed6", "exd6"},
      {EN_PASSANT, "ed", "exd6"},
      {EN_PASSANT, "e5d6", "exd6"},
      {"k7/4P3/8/8/8/8/8/4K3 w - -", "e8Q", "e8=Q+"},
      {"k7/4P3/8/8/8/8/8/4K3 w - -", "e8(Q)", "e8=Q+"},
      {"k7/4P3/8/8/8/8/8/4K3 w - -", "e8/N", "e8=N"},
      {"k7/4P3/8/8/8/8/8/4K3 w - -", "e7e8r", "e8=R+"},
      {"k7/4P3/8/8/8/8/8/4K3 w - -", "e7e8=b", "e8=B"},
      {"k7/4P3/8/8/8/8/8/4K3 w - -", "e7e8", ""},
      {PROMOTION, "dxe8N", "dxe8=N+"},
      {PROMOTION, "de8=N+", "dxe8=N+"},
      {SCHOLAR, "Qxf7++", "Qxf7#"},
      {SCHOLAR, "Qxf7", "Qxf7#"},
      {SCHOLAR, "Qxf7+", "Qxf7#"},
      {SCHOLAR, "Qh5xf7", "Qxf7#"},
      {BISHOP_CHECK, "Bb5ch", "Bb5+"},
      {BISHOP_CHECK, "Bb5", "Bb5+"},
      {BISHOP_CHECK, "bb5", "Bb5+"},
      {TWO_KNIGHTS, "Nd2", ""},
      {TWO_KNIGHTS, "Nbd2", "Nbd2"},
      {TWO_KNIGHTS, "N1d2", ""},  // the rank does not tell these knights apart
      {TWO_KNIGHTS, "Nb1d2", "Nbd2"},
      {TWO_KNIGHTS, "f3d2", "Nfd2"},
      {TWO_ROOKS, "Re2", ""},
      {TWO_ROOKS, "Ree2", ""},
      {TWO_ROOKS, "R3e2", "R3e2"},
      {TWO_ROOKS, "Re3e2", "R3e2"},
      {THREE_QUEENS, "Qxe1", ""},
      {THREE_QUEENS, "Qhxe1", ""},
      {THREE_QUEENS, "Qh4e1", "Qh4xe1+"},
      {THREE_QUEENS, "qh4:e1", "Qh4xe1+"},
      {STALEMATE, "Qc7=", "Qc7"},
      // A pawn and a bishop share "bxc3" in lower case: the pawn's spelling
      // is canonical and wins.
      {"4k3/8/8/8/8/2n5/1P1B4/4K3 w - -", "bxc3", "bxc3"},
      {"4k3/8/8/8/8/2n5/1P1B4/4K3 w - -", "Bxc3", "Bxc3"},
  };
  for (const Case& c : cases) {
    ASSERT_TRUE(SetPosition(c.position));
    // The second argument selects the reader: 0 is flexible, 1 accepts canonical SAN only.
    const EpdMove* m = EPDSANDecodeAux(c.text, 0);
    if (*c.canonical == '\0') {
      // The message is evaluated only when the check fails, and then m is not null, so San gets a
      // real move.
      EXPECT_EQ(m, nullptr) << c.text << " in " << c.position << " gave " << San(m);
    } else {
      // This has to stop the test on failure, because the next check passes m to San.
      ASSERT_NE(m, nullptr) << c.text << " in " << c.position;
      EXPECT_EQ(San(m), c.canonical) << c.text << " in " << c.position;
    }
  }
}

TEST_F(EpdTest, StrictReadingAcceptsOnlyCanonicalSan) {
  ASSERT_TRUE(SetPosition(INITIAL));
  ASSERT_NE(EPDSANDecodeAux("Nf3", 1), nullptr);
  // This text and the two after it are all accepted by the flexible reader in the table above;
  // only the strict flag turns them away.
  EXPECT_EQ(EPDSANDecodeAux("nf3", 1), nullptr);
  EXPECT_EQ(EPDSANDecodeAux("Ng1f3", 1), nullptr);
  EXPECT_EQ(EPDSANDecodeAux("e2e4", 1), nullptr);
}

// Every legal move of every position reached in a short walk reads back
// through the flexible reader to itself, canonically and in lower case.
void CheckRoundTrips(const char* start, int depth, int& checked) {
  // The caller must have generated the move list of the current position. The texts in sans follow
  // the order of that list, so index i names the same move in both.
  const int count = EPDFetchMoveCount();
  const std::vector<std::string> sans = LegalSans();
  for (int i = 0; i < count; i++) {
    EpdMove* m = EPDFetchMove(i);
    // Pointers are compared, not contents: the reader must return the very entry of the current
    // list.
    EXPECT_EQ(EPDSANDecodeAux(sans[i].c_str(), 0), m) << sans[i] << " from " << start;
    EXPECT_EQ(EPDSANDecodeAux(sans[i].c_str(), 1), m) << sans[i] << " from " << start;
    checked++;
  }
  // Depth 0 still checks the moves of its own position but goes no deeper, so a start at depth 2
  // covers three levels.
  if (depth == 0) return;
  // From 20 moves this takes numbers 0, 7 and 14, which keeps the walk small.
  for (int i = 0; i < count; i += 7) {  // a sample of the replies
    EPDExecute(EPDFetchMove(i));
    EPDGenMoves();
    CheckRoundTrips(start, depth - 1, checked);
    // Must undo exactly one move, so that count and EPDFetchMove(i) refer to this level's list
    // again on the next pass.
    EPDRetractUpdate();
  }
}

TEST_F(EpdTest, EveryCanonicalSanReadsBackToItsMove) {
  const char* positions[] = {
      INITIAL,
      CASTLES,
      EN_PASSANT,
      PROMOTION,
      SCHOLAR,
      TWO_KNIGHTS,
      TWO_ROOKS,
      THREE_QUEENS,
      "r3k2r/p1ppqpb1/bn2pnp1/3PN3/1p2P3/2N2Q1p/PPPBBPPP/R3K2R w KQkq -",
      "8/2p5/3p4/KP5r/1R3p1k/8/4P1P1/8 w - -",
      "r3k2r/Pppp1ppp/1b3nbN/nP6/BBP1P3/q4N2/Pp1P2PP/R2Q1RK1 w kq -",
      "rnbq1k1r/pp1Pbppp/2p5/8/2B5/8/PPP1NnPP/RNBQK2R w KQ -",
      "1N1N4/8/N3N3/8/8/8/k7/4K3 w - -",  // four knights on d7's doorstep
      "Q6Q/8/8/8/8/8/8/Q1k1K2Q b - -",
  };
  int checked = 0;
  for (const char* position : positions) {
    ASSERT_TRUE(SetPosition(position));
    CheckRoundTrips(position, 2, checked);
  }
  // The total runs over all positions; the floor catches a walk that ends early or lists too few
  // moves.
  EXPECT_GT(checked, 3000);
}

TEST_F(EpdTest, AmbiguityFlagsFollowTheOtherPieces) {
  // Knights on b1, b5 and f3: b5 and f3 meet on d4, b1 and f3 on d2, and
  // b1 and b5 (one file) on a3 and c3.
  ASSERT_TRUE(SetPosition("4k3/8/8/1N6/8/5N2/8/1N2K3 w - -"));
  const std::vector<std::string> sans = LegalSans();
  const std::set<std::string> legal(sans.begin(), sans.end());
  // Only pieces that reach the same square count. The knight on b5 shares the b-file but cannot go
  // to d2, so Nbd2 needs no rank, while on c3 the two b-file knights need N1 and N5.
  for (const char* san : {"Nbd2", "Nfd2", "Nbd4", "Nfd4", "N1c3", "N5c3", "N1a3", "N5a3", "Nd6+", "Ne5"})
    EXPECT_TRUE(legal.count(san)) << san;
}

}  // namespace
