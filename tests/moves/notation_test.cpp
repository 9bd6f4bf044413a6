// Reading and writing moves.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "common/output.h"
#include "moves/support.h"

namespace {

using moves_test::Describe;
using moves_test::LegalMoves;
using moves_test::SetUpPosition;
using moves_test::StandardPositions;
using moves_test::WalkTree;

// Set-up text with the board, the side to move and the castling rights. A field that does not
// apply is left out rather than written as a dash.
constexpr const char* INITIAL = "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq";

// InputMove with its printed complaint, if any.
struct Read {
  // Zero when the text was refused, whether as illegal or as ambiguous; only the printed text
  // tells the two apart.
  Move move;
  std::string said;
};
// Captures standard output around one call. GoogleTest allows one capture at a time, so the text
// must be collected before anything else starts a capture. Side is 1 for White and 0 for Black,
// and ply 0 is the game position.
Read ReadMove(const char* text, int side, int silent = 0, int ply = 0) {
  testing::internal::CaptureStdout();
  const Move m = InputMove(text, ply, side, silent);
  return {m, testing::internal::GetCapturedStdout()};
}
// The same for the coordinate reader, but always at ply 0; the tree walk below needs other plies
// and does its own capture.
Read ReadICS(const char* text, int side, int silent = 0) {
  testing::internal::CaptureStdout();
  const Move m = InputMoveICS(text, 0, side, silent);
  return {m, testing::internal::GetCapturedStdout()};
}

// The verbosity level and the board are globals shared with the other tests in the program, so
// each test starts at a fixed level and hands back the old level and the initial position.
class Notation : public testing::Test {
 protected:
  void SetUp() override {
    saved_verbosity_ = verbosity_level;
    verbosity_level = 9;
  }
  void TearDown() override {
    verbosity_level = saved_verbosity_;
    SetUpPosition(INITIAL);
  }
  int saved_verbosity_ = 9;
};

// Lower-case piece letters, dashes and needless origin squares are all accepted. Check and mate
// signs are not verified: "e4+" and "Nf3#" give neither check nor mate here and still read as the
// plain move.
TEST_F(Notation, ManySpellingsOfOneMove) {
  SetUpPosition(INITIAL);
  struct Case {
    const char* text;
    // The whole move word is compared: origin, target, moving piece, captured piece and promotion
    // piece. A reader that found the right squares but filled in a wrong piece would fail.
    Move move;
  } cases[] = {
      {"e4", MakeMoveWord(E2, E4, pawn)},       {"e2e4", MakeMoveWord(E2, E4, pawn)},
      {"e2-e4", MakeMoveWord(E2, E4, pawn)},    {"Pe4", MakeMoveWord(E2, E4, pawn)},
      {"e4+", MakeMoveWord(E2, E4, pawn)},      {"Nf3", MakeMoveWord(G1, F3, knight)},
      {"Ng1f3", MakeMoveWord(G1, F3, knight)},  {"N1f3", MakeMoveWord(G1, F3, knight)},
      {"Ngf3", MakeMoveWord(G1, F3, knight)},   {"nf3", MakeMoveWord(G1, F3, knight)},
      {"Ng1-f3", MakeMoveWord(G1, F3, knight)}, {"Nf3#", MakeMoveWord(G1, F3, knight)},
      {"g1f3", MakeMoveWord(G1, F3, knight)},   {"Nh3", MakeMoveWord(G1, H3, knight)},
      {"b3", MakeMoveWord(B2, B3, pawn)},       {"b4", MakeMoveWord(B2, B4, pawn)},
  };
  for (const Case& c : cases) {
    const Read r = ReadMove(c.text, 1);
    EXPECT_EQ(r.move, c.move) << c.text;
    EXPECT_EQ(r.said, "") << c.text;
  }
}

// Both kinds of refusal return 0, so the printed complaint is checked as well.
TEST_F(Notation, IllegalAndAmbiguousTexts) {
  SetUpPosition(INITIAL);
  // Far longer than any real move, to show that length alone leads to an ordinary refusal.
  const std::string overlong(600, 'e');
  // The list mixes blocked moves, lone signs, squares off the board and captures of nothing, such
  // as "Nxf3" on an empty f3. "E4" fails although "e4" is legal, so an upper-case letter is not
  // taken for a file.
  const char* illegal[] = {"Nd2", "e5",   "Ke2",  "O-O",  "o-o-o", "",    "+",
                           "=",   "x",    "#",    "=Q",   "4",     "Nf9", "Zf3",
                           "N3",  "e2e5", "i2i4", "Nxf3", "exd3",  "E4",  overlong.c_str()};
  for (const char* text : illegal) {
    const Read r = ReadMove(text, 1);
    EXPECT_EQ(r.move, 0u) << text;
    EXPECT_EQ(r.said, "illegal move.\n") << text;
    // Silent readers print nothing.
    EXPECT_EQ(ReadMove(text, 1, 1).said, "") << text;
  }
  // Two knights reach d2.
  SetUpPosition("4k3/8/8/8/8/5N2/8/1N2K3 w");
  Read r = ReadMove("Nd2", 1);
  EXPECT_EQ(r.move, 0u);
  EXPECT_EQ(r.said, "move is ambiguous.\n");
  // The origin file settles it here, as b differs from f; "N3d2" below does the same with the
  // origin rank.
  EXPECT_EQ(ReadMove("Nbd2", 1).move, MakeMoveWord(B1, D2, knight));
  EXPECT_EQ(ReadMove("Nfd2", 1).move, MakeMoveWord(F3, D2, knight));
  EXPECT_EQ(ReadMove("N3d2", 1).move, MakeMoveWord(F3, D2, knight));
  // Without a rank, Nbd2, Nfd2 and Nfd4 all fit.
  EXPECT_EQ(ReadMove("Nd", 1).said, "move is ambiguous.\n") << "a file alone";
}

// A leading lower-case b may mean the b-file or a bishop. The pawn wins when it has a fitting
// move, and the bishop is tried when it has none; a capital B is the bishop even where the pawn
// could capture too.
TEST_F(Notation, BishopOrBPawn) {
  // The pawn on b2 and the bishop on e1 can both take on c3.
  SetUpPosition("4k3/8/8/8/8/2n5/1P6/4B1K1 w");
  EXPECT_EQ(ReadMove("bxc3", 1).move, MakeMoveWord(B2, C3, pawn, knight));
  EXPECT_EQ(ReadMove("Bxc3", 1).move, MakeMoveWord(E1, C3, bishop, knight));
  EXPECT_EQ(ReadMove("bc3", 1).move, MakeMoveWord(B2, C3, pawn, knight));
  EXPECT_EQ(ReadMove("bc", 1).move, MakeMoveWord(B2, C3, pawn, knight)) << "b-pawn towards the c-file";
  // «bb5» is the bishop.
  SetUpPosition("4k3/8/8/8/8/8/3B4/4K3 w");
  EXPECT_EQ(ReadMove("bb4", 1).move, MakeMoveWord(D2, B4, bishop));
  EXPECT_EQ(ReadMove("bd3", 1).move, 0u) << "no such bishop move";
}

TEST_F(Notation, CastlingTexts) {
  SetUpPosition("r3k2r/8/8/8/8/8/8/R3K2R w KQkq");
  // Castling is stored as the king's two-square move, which is why "Kg1" and "e1g1" must give the
  // same word as "O-O".
  const Move short_castle = MakeMoveWord(E1, G1, king), long_castle = MakeMoveWord(E1, C1, king);
  for (const char* text : {"o-o", "o-o+", "O-O", "O-O+", "0-0", "0-0+", "Kg1", "e1g1"})
    EXPECT_EQ(ReadMove(text, 1).move, short_castle) << text;
  for (const char* text : {"o-o-o", "o-o-o+", "O-O-O", "O-O-O+", "0-0-0", "0-0-0+", "Kc1", "e1c1"})
    EXPECT_EQ(ReadMove(text, 1).move, long_castle) << text;
  // The text is the same for both colours; the side argument decides that the king starts from e8.
  SetUpPosition("r3k2r/8/8/8/8/8/8/R3K2R b KQkq");
  EXPECT_EQ(ReadMove("O-O", 0).move, MakeMoveWord(E8, G8, king));
  EXPECT_EQ(ReadMove("O-O-O", 0).move, MakeMoveWord(E8, C8, king));
  EXPECT_EQ(ReadICS("o-o", 0).move, MakeMoveWord(E8, G8, king));
  EXPECT_EQ(ReadICS("O-O-O", 0).move, MakeMoveWord(E8, C8, king));
}

TEST_F(Notation, Promotions) {
  SetUpPosition("1n5k/4P3/8/8/8/8/8/4K3 w");
  EXPECT_EQ(ReadMove("e8=Q", 1).move, MakeMoveWord(E7, E8, pawn, 0, queen));
  EXPECT_EQ(ReadMove("e8=n", 1).move, MakeMoveWord(E7, E8, pawn, 0, knight));
  // Four promotions fit the bare square, so the reader asks for a choice instead of assuming a
  // queen.
  EXPECT_EQ(ReadMove("e8", 1).said, "move is ambiguous.\n");
  EXPECT_EQ(ReadMove("e8=K", 1).said, "illegal move.\n");
  EXPECT_EQ(ReadMove("e8=X", 1).said, "illegal move.\n");
  EXPECT_EQ(ReadMove("e8=", 1).said, "illegal move.\n");
  const Read ics = ReadICS("e7e8", 1);
  EXPECT_EQ(ics.move, 0u);
  EXPECT_EQ(ics.said, "move is ambiguous.\n");
  // The coordinate form takes the promotion letter directly after the squares, without an equals
  // sign and in either case.
  EXPECT_EQ(ReadICS("e7e8q", 1).move, MakeMoveWord(E7, E8, pawn, 0, queen));
  EXPECT_EQ(ReadICS("e7e8R", 1).move, MakeMoveWord(E7, E8, pawn, 0, rook));
  EXPECT_EQ(ReadICS("e7e8x", 1).said, "illegal move.\n");
  EXPECT_EQ(ReadICS("e7", 1).said, "illegal move.\n");
  EXPECT_EQ(ReadICS("", 1).said, "illegal move.\n");
  EXPECT_EQ(ReadICS("e7e8q", 1, 1).said, "");
}

// Checks the exact spelling, which is narrower than what the reader accepts: castling comes out as
// "o-o", and an origin is added only where another piece of the same kind could reach the square.
// R1a3 needs the rank because both rooks stand on the a-file. Qa1b2+ needs the full square, since
// a3 shares the file and c1 the rank.
TEST_F(Notation, WritingMoves) {
  struct Case {
    const char* setup;
    Move move;
    const char* text;
  } cases[] = {
      {INITIAL, MakeMoveWord(E2, E4, pawn), "e4"},
      {INITIAL, MakeMoveWord(G1, F3, knight), "Nf3"},
      {INITIAL, 0, "null"},
      {"7k/4P3/8/8/8/8/8/4K3 w", MakeMoveWord(E7, E8, pawn, 0, queen), "e8=Q+"},
      {"7k/4P3/8/8/8/8/8/4K3 w", MakeMoveWord(E7, E8, pawn, 0, knight), "e8=N"},
      {"r3k2r/8/8/8/8/8/8/R3K2R w KQkq", MakeMoveWord(E1, G1, king), "o-o"},
      {"r3k2r/8/8/8/8/8/8/R3K2R w KQkq", MakeMoveWord(E1, C1, king), "o-o-o"},
      {"r3k2r/8/8/8/8/8/8/R3K2R b KQkq", MakeMoveWord(E8, C8, king), "o-o-o"},
      {"4k3/8/8/8/8/5N2/8/1N2K3 w", MakeMoveWord(B1, D2, knight), "Nbd2"},
      {"4k3/8/8/R7/8/8/8/R3K3 w", MakeMoveWord(A1, A3, rook), "R1a3"},
      {"7k/8/8/8/8/Q7/8/Q1Q1K3 w", MakeMoveWord(A1, B2, queen), "Qa1b2+"},
      {"4k3/8/8/3p4/4P3/8/8/4K3 w", MakeMoveWord(E4, D5, pawn, pawn), "exd5"},
      {"4k3/8/8/8/8/2n5/1P6/4B1K1 w", MakeMoveWord(B2, C3, pawn, knight), "bxc3"},
      {"4k3/8/8/8/8/2n5/1P6/4B1K1 w", MakeMoveWord(E1, C3, bishop, knight), "Bxc3"},
      {"rnbqkbnr/pp2pppp/8/2ppP3/8/8/PPPP1PPP/RNBQKBNR w KQkq d6", MakeMoveWord(E5, D6, pawn, pawn), "exd6"},
      {"4k3/8/8/8/8/8/8/4K2R w", MakeMoveWord(H1, H8, rook), "Rh8+"},
      {"4k3/8/8/8/8/8/4n3/4K3 w", MakeMoveWord(E1, E2, king, knight), "Kxe2"},
  };
  for (const Case& c : cases) {
    // The side to move comes from the set-up text, so the black castling case is written for
    // Black.
    const int side = SetUpPosition(c.setup);
    EXPECT_STREQ(OutputMove(&c.move, 0, side), c.text) << c.setup;
  }
}

// No position is set up, because coordinates come from the move word alone. Captures leave no
// mark: b2 takes a1 with promotion is just "b2a1N".
TEST_F(Notation, CoordinatesWritten) {
  const Move promotion = MakeMoveWord(E7, E8, pawn, 0, queen), castle = MakeMoveWord(E1, G1, king), none = 0;
  const Move under = MakeMoveWord(B2, A1, pawn, rook, knight);
  EXPECT_STREQ(OutputMoveICS(&promotion), "e7e8Q");
  EXPECT_STREQ(OutputMoveICS(&castle), "e1g1");
  EXPECT_STREQ(OutputMoveICS(&under), "b2a1N");
  EXPECT_STREQ(OutputMoveICS(&none), "null");
}

// Every legal move of many positions, written and read back, in both
// notations; the game and search records (plies 0 to 64) stay untouched.
TEST_F(Notation, EveryLegalMoveReadsBackToItself) {
  int moves = 0;
  for (const auto& standard : StandardPositions()) {
    const int side = SetUpPosition(standard.setup);
    // The walk starts from a copy at ply 1, so record 0 keeps the game position while the tree is
    // played out.
    position[1] = position[0];
    WalkTree(1, 1, side, [&](int ply, int mover) {
      // After the first failure the remaining nodes are skipped, so one fault does not flood the
      // report.
      if (testing::Test::HasFailure()) return;
      // One static buffer is enough, as a visit ends before the walk goes deeper.
      static BoardState saved[MAX_PLY];
      std::memcpy(saved, position, sizeof saved);
      for (Move m : LegalMoves(ply, mover)) {
        // LegalMoves has overwritten the record after this ply, so each move starts again from the
        // saved records.
        std::memcpy(position, saved, sizeof saved);
        const std::string text = OutputMove(&m, ply, mover);
        const Read r = ReadMove(text.c_str(), mover, 0, ply);
        EXPECT_EQ(r.move, m) << standard.name << ": " << text << " for " << Describe(m);
        EXPECT_EQ(r.said, "") << text;
        const std::string coordinates = OutputMoveICS(&m);
        testing::internal::CaptureStdout();
        const Move back = InputMoveICS(coordinates.c_str(), ply, mover, 0);
        EXPECT_EQ(testing::internal::GetCapturedStdout(), "") << coordinates;
        EXPECT_EQ(back, m) << standard.name << ": " << coordinates;
        moves++;
      }
      std::memcpy(position, saved, sizeof saved);
      // Reading and writing used only the scratch records 65 and 66.
      const Move any = LegalMoves(ply, mover).empty() ? 0 : LegalMoves(ply, mover)[0];
      // The snapshot is taken again after LegalMoves, whose own writes to the next record would
      // otherwise count as a difference. A node without legal moves tries the null move instead.
      std::memcpy(saved, position, sizeof saved);
      OutputMove(&any, ply, mover);
      InputMove("e4", ply, mover, 1);
      EXPECT_EQ(std::memcmp(saved, position, sizeof saved), 0) << standard.name;
    });
  }
  // Guards against a walk that visits next to nothing. The leaf counts of depths 1 and 2 over the
  // six positions add up to 6637.
  EXPECT_GT(moves, 5000);
}

}  // namespace
